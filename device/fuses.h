// The chip's fuse bytes as serial programming reaches them: which bytes and bits each part has,
// reading and writing them, and the fuses whose change would end serial programming.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "device/part.h"
#include "link/link.h"

namespace lptprog {

// Low, high and extended, in that order; a part has the first FuseLayout::bytes of them. A fuse
// bit reads 0 when it is programmed.
constexpr std::size_t MAX_FUSE_BYTES = 3;
using FuseBytes = std::array<std::uint8_t, MAX_FUSE_BYTES>;

// Where one fuse sits; a mask of 0 where the part has no such fuse.
struct FuseBit {
    std::size_t byte;
    std::uint8_t mask;
};

struct FuseLayout {
    // How many of the low, high and extended bytes the part has; 0 for none.
    std::size_t bytes;
    // The bits that each byte has. The others read 1 and are not compared after a write.
    FuseBytes bits;
    // Serial programming enable: serial programming cannot change it.
    FuseBit spien;
    // Programmed: RESET is an I/O pin, so the chip can no longer be reset into serial programming.
    FuseBit rstdisbl;
    // Programmed: RESET is the debugWIRE line.
    FuseBit dwen;
    // Programmed: a chip erase leaves the EEPROM as it is.
    FuseBit eesave;
};

const FuseLayout& fuse_layout(FuseFamily family);

// "low", "high" or "extended".
const char* fuse_byte_name(std::size_t byte);

bool fuse_programmed(const FuseBytes& values, FuseBit fuse);

// Reads the bytes that the part has; every bit that the part does not have reads 1.
FuseBytes read_fuses(Link& link, const Part& part);

// Writes the bytes that the part has, each followed by the part's fuse write time. On the AT90S
// parts only the bits that serial programming reaches go out (no SPIEN; on the AT90S8535 only
// FSTRT). The chip must be in programming mode.
void write_fuses(Link& link, const Part& part, const FuseBytes& values);

// Whether a byte read back holds what was written, in the bits the byte has.
bool fuse_byte_took(const FuseLayout& layout, std::size_t byte, std::uint8_t written,
                    std::uint8_t read);

// A fuse whose new value would end this interface's access to the chip.
enum class Lockout {
    RSTDISBL,
    DWEN,
    SPIEN,
};

// The lockouts that writing `wanted` over `now` would cause: RSTDISBL or DWEN programmed, or
// SPIEN changed; none when it is safe to write.
std::vector<Lockout> lockouts(const FuseLayout& layout, const FuseBytes& now,
                              const FuseBytes& wanted);

}  // namespace lptprog

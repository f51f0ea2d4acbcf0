// Fuzz target: the Intel HEX reader of lptprog-conv and the programmer on arbitrary text, and the
// round trip of what it accepted through the writer and back.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "device/part.h"
#include "fuzz/fuzz_support.h"
#include "image/byte_image.h"
#include "image/intel_hex.h"
#include "image/memory_kind.h"

using namespace lptprog;

// The first byte picks the memory (bit 0: EEPROM), whether EEPROM data at avr-gcc's link
// address is taken, as the programmer takes it (bit 1), and the part (bit 2: the ATmega1284P,
// whose flash reaches beyond 64 KiB; else the default part); the rest is the file's text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    static const Part& largest = *find_part_named("ATmega1284P");
    const DeviceMemory memory =
        device_memory((data[0] & 0x01) != 0 ? MemoryKind::FILE_EEPROM : MemoryKind::FILE_PROGRAM,
                      (data[0] & 0x04) != 0 ? largest : default_part());
    const EepromLinkAddress link_address =
        (data[0] & 0x02) != 0 ? EepromLinkAddress::TAKEN : EepromLinkAddress::REFUSED;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    const HexReadResult read = read_intel_hex(text, memory, link_address);
    fuzz::check(read.image.size() == memory.bytes(), "the image has one entry per byte");
    if (read.error) {
        fuzz::check(read.error->line >= 1, "a refusal names a line");
        fuzz::check(!read.error->reason.empty(), "a refusal says why");
        return 0;
    }
    const HexReadResult again =
        read_intel_hex(write_intel_hex(read.image), memory, EepromLinkAddress::REFUSED);
    fuzz::check(!again.error, "written HEX reads back");
    fuzz::check(again.image == read.image, "written HEX reads back the same bytes");
    if (link_address == EepromLinkAddress::REFUSED) {
        const HexReadResult taken = read_intel_hex(text, memory, EepromLinkAddress::TAKEN);
        fuzz::check(!taken.error && taken.image == read.image,
                    "what the converter takes, the programmer takes the same");
    }
    return 0;
}

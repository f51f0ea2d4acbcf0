#include "sim/fuses.h"

namespace bench {

bool fuse_programmed(const Chip& chip, FuseBit fuse)
{
    return fuse.mask != 0 && (chip.fuses[fuse.byte] & fuse.mask) == 0;
}

bool serial_programming_enabled(const Chip& chip)
{
    const FuseLayout& fuses = chip.part().fuses;
    if (fuses.spien.mask != 0 && !fuse_programmed(chip, fuses.spien)) return false;
    if (fuse_programmed(chip, fuses.rstdisbl)) return false;
    // debugWIRE only starts with the lock bits unprogrammed.
    return !fuse_programmed(chip, fuses.dwen) || (chip.lock_bits & (LOCK_LB1 | LOCK_LB2)) != 0;
}

std::uint64_t fuse_clock_hz(const Chip& chip, std::uint64_t xtal_hz)
{
    const ClockFuses& clock = chip.part().clock;
    const std::uint8_t low = chip.fuses[FUSE_LOW];
    const std::uint8_t cksel = low & clock.cksel_mask;
    std::uint64_t hz = xtal_hz;
    for (const KnownClock& known : clock.known) {
        if (clock.cksel_mask != 0 && known.hz != 0 && known.cksel == cksel) hz = known.hz;
    }
    const bool divided = clock.ckdiv8_mask != 0 && (low & clock.ckdiv8_mask) == 0;
    return divided ? hz / 8 : hz;
}

void write_fuse_byte(Chip& chip, std::size_t byte, std::uint8_t value)
{
    const FuseLayout& fuses = chip.part().fuses;
    std::uint8_t writable = fuses.bytes[byte].bits;
    if (fuses.spien.byte == byte) writable &= static_cast<std::uint8_t>(~fuses.spien.mask);
    chip.fuses[byte] =
        static_cast<std::uint8_t>((chip.fuses[byte] & ~writable) | (value & writable));
}

void program_lock_bits(Chip& chip, std::uint8_t value)
{
    chip.lock_bits |= static_cast<std::uint8_t>(~value & chip.part().fuses.lock_bits);
}

std::uint8_t lock_byte(const Chip& chip)
{
    return static_cast<std::uint8_t>(~chip.lock_bits);
}

}  // namespace bench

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

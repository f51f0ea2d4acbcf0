// The fuse and lock rules the parts share: what serial programming may change, and when a chip
// no longer lets itself be reset into programming mode.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sim/chip.h"
#include "sim/part.h"

namespace bench {

bool fuse_programmed(const Chip& chip, FuseBit fuse);

// False when the fuses took serial programming away: SPIEN unprogrammed, RSTDISBL programmed,
// or DWEN programmed with no lock bit programmed (debugWIRE is then on).
bool serial_programming_enabled(const Chip& chip);

// The frequency the chip runs at, as its fuses choose it: a clock of its own or the watch
// crystal, or xtal_hz where they choose what drives XTAL1 (and on the AT90S parts, which have
// no clock fuses); divided by 8 where CKDIV8 is programmed.
std::uint64_t fuse_clock_hz(const Chip& chip, std::uint64_t xtal_hz);

// A fuse write: the bits the byte has take value's, except SPIEN, which serial programming
// cannot change; bits the byte does not have stay 1.
void write_fuse_byte(Chip& chip, std::size_t byte, std::uint8_t value);

// Programs the lock bits that are 0 in value and that the part has; none is ever unprogrammed.
void program_lock_bits(Chip& chip, std::uint8_t value);

// The lock byte as read: 0 = programmed, bits the part does not have read 1.
std::uint8_t lock_byte(const Chip& chip);

}  // namespace bench

// Programming mode: the RESET pulse and the Programming Enable handshake, and the chip erase
// that leaves the mode and enters it again.
#pragma once

#include <cstdint>

#include "link/link.h"

namespace lptprog {

// The instruction that reads device-code byte i: `0x30 0x00 i 0x00`, the byte in the answer's
// fourth place.
constexpr std::uint8_t READ_DEVICE_CODE = 0x30;

// Reads the three device-code bytes, with no delay between them: a read needs no time.
DeviceCodes read_device_codes(Link& link);

// Locates the cable on first need, then puts the chip into programming mode, sets
// link.chip_enabled and reads the device codes into link.device_codes (every entry reads them,
// so that they always describe the chip that is there); nothing is sent when it is set already.
// After an attempt without the echo, with link.enters_without_echo set, the codes are read before
// the next attempt: a chip they name as one that gives no echo is in programming mode.
// False when no cable was found (find_cable has said so) or the chip did not echo ("Chip can not be
// enabled..." printed, RESET asserted): the caller ends the program.
[[nodiscard]] bool enable_programming(Link& link);

// Erases flash, EEPROM and lock bits, then enters programming mode afresh; false as
// enable_programming. RESET is released no sooner than erase_us after the instruction, the
// chip's erase time on the port's clock, however short the delay units are.
[[nodiscard]] bool chip_erase(Link& link, std::uint32_t erase_us);

}  // namespace lptprog

// The chip's lock bits: protecting program memory and EEPROM against writing, or against writing
// and reading back, from the options or from the menu's lock-bit dialogue.
#pragma once

#include <cstdint>

namespace lptprog {

// Second byte of the Write Lock Bits instruction; a lock bit is programmed by a 0 bit.
// Bit 1 cleared programs LB1: writes are refused.
constexpr std::uint8_t LOCK_WRITE = 0xFD;
// Bits 1 and 2 cleared program LB1 and LB2: writes are refused and reads return no data.
constexpr std::uint8_t LOCK_WRITE_AND_READ = 0xF9;

// Sends the Write Lock Bits instruction with `lock_byte` and waits for the chip to take it.
void send_lock_bits(std::uint8_t lock_byte);

// Asks on the console which protection to set, asks for confirmation, then sends at most one
// lock-bit instruction. Returns without sending anything when the console input ends.
void write_lock_bits();

}  // namespace lptprog

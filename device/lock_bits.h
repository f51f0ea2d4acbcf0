// The chip's lock bits: protecting program memory and EEPROM against writing, or against writing
// and reading back.
#pragma once

#include <cstdint>

#include "link/link.h"

namespace lptprog {

// Second byte of the Write Lock Bits instruction; a lock bit is programmed by a 0 bit.
// Bit 1 cleared programs LB1: writes are refused.
constexpr std::uint8_t LOCK_WRITE = 0xFD;
// Bits 1 and 2 cleared program LB1 and LB2: writes are refused and reads return no data.
constexpr std::uint8_t LOCK_WRITE_AND_READ = 0xF9;

// Sends the Write Lock Bits instruction with `lock_byte` and waits for the chip to take it.
void send_lock_bits(Link& link, std::uint8_t lock_byte);

}  // namespace lptprog

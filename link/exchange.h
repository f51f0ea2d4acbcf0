// The serial instruction exchange: bytes clocked out on MOSI while the chip's answer is clocked
// in on MISO, four bytes to an instruction.
#pragma once

#include <cstdint>

namespace lptprog {

// The bytes that came back while cmd, adr_hi, adr_lo and data went out; r4 carries what read
// instructions return.
extern std::uint8_t r1;
extern std::uint8_t r2;
extern std::uint8_t r3;
extern std::uint8_t r4;

// Sends the low 8 bits of value, most significant bit first; returns the 8 bits received.
std::uint8_t shift_byte(std::uint16_t value);

// Sends the low 8 bits of each argument and keeps the answer in r1..r4. No delay before or
// after: each caller waits as its instruction needs.
void send_instruction(std::uint16_t cmd, std::uint16_t adr_hi, std::uint16_t adr_lo,
                      std::uint16_t data);

// Back to the state at start-up.
void reset_exchange_state();

}  // namespace lptprog

// The serial instruction exchange: bytes clocked out on MOSI while the chip's answer is clocked
// in on MISO, four bytes to an instruction.
#pragma once

#include <cstdint>

#include "link/link.h"

namespace lptprog {

// The bytes that came back while cmd, adr_hi, adr_lo and data went out. The chip answers one
// byte late, so r2 and r3 echo cmd and adr_hi; read instructions return their value in r4.
struct Reply {
    std::uint8_t r1 = 0;
    std::uint8_t r2 = 0;
    std::uint8_t r3 = 0;
    std::uint8_t r4 = 0;
};

// Sends the low 8 bits of value, most significant bit first; returns the 8 bits received.
std::uint8_t shift_byte(Link& link, std::uint16_t value);

// Sends the low 8 bits of each argument and returns what came back. No delay before or after:
// each caller waits as its instruction needs.
Reply send_instruction(Link& link, std::uint16_t cmd, std::uint16_t adr_hi, std::uint16_t adr_lo,
                       std::uint16_t data);

}  // namespace lptprog

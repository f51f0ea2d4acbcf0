// The serial instruction exchange: bytes clocked out on MOSI while the chip's answer is clocked
// in on MISO, four bytes to an instruction, one at a time or in batches, each traced with its
// answer under -d whatever the cable.
#pragma once

#include <cstdint>
#include <vector>

#include "link/link.h"
#include "port/cable.h"

namespace lptprog {

// The four bytes clocked in while cmd, adr_hi, adr_lo and data went out. The chip answers one
// byte late, so each byte echoes the one sent before it.
struct Reply {
    // During cmd: nothing the chip means yet, shown only by the debug trace.
    std::uint8_t r1 = 0;
    // During adr_hi: the echo of cmd.
    std::uint8_t r2 = 0;
    // During adr_lo: the echo of adr_hi; the 0x53 of Programming Enable shows a chip in step.
    std::uint8_t r3 = 0;
    // During data: the value that a read instruction returns.
    std::uint8_t r4 = 0;
};

// Sends the low 8 bits of each argument and returns what came back. No delay before or after:
// each caller waits as its instruction needs. Once the cable has failed, nothing goes out and
// every byte reads 0xFF: link.failed() tells that from an answer.
Reply send_instruction(Link& link, std::uint16_t cmd, std::uint16_t adr_hi, std::uint16_t adr_lo,
                       std::uint16_t data);

// Sends the instructions back to back, in batches as large as the cable takes, and returns what
// came back for each. The trace shows each instruction with its answer once its batch is done.
// The batches stop at a failure of the cable.
std::vector<Answer> send_batch(Link& link, const std::vector<Instruction>& instructions);

}  // namespace lptprog

#include "link/exchange.h"

#include <algorithm>

namespace lptprog {

namespace {

// The instruction goes into the trace before it is sent, so that a run that ends during the
// exchange still shows what was under way.
void trace_sent(Link& link, const Instruction& instruction)
{
    link.reporter.trace("[cmd: %02x adr_hi: %02x adr_lo: %02x data: %02x", instruction[0],
                        instruction[1], instruction[2], instruction[3]);
}

void trace_answer(Link& link, const Answer& answer)
{
    link.reporter.trace(" -> %02x %02x %02x %02x]\n", answer[0], answer[1], answer[2], answer[3]);
}

}  // namespace

Reply send_instruction(Link& link, std::uint16_t cmd, std::uint16_t adr_hi, std::uint16_t adr_lo,
                       std::uint16_t data)
{
    const Instruction instruction = {
        static_cast<std::uint8_t>(cmd & 0xFF), static_cast<std::uint8_t>(adr_hi & 0xFF),
        static_cast<std::uint8_t>(adr_lo & 0xFF), static_cast<std::uint8_t>(data & 0xFF)};
    trace_sent(link, instruction);
    Answer answer{};
    link.exchange(&instruction, &answer, 1);
    trace_answer(link, answer);
    return {answer[0], answer[1], answer[2], answer[3]};
}

std::vector<Answer> send_batch(Link& link, const std::vector<Instruction>& instructions)
{
    // What never went out reads as nothing answering: MISO floating high.
    std::vector<Answer> answers(instructions.size(), Answer{0xFF, 0xFF, 0xFF, 0xFF});
    const std::size_t limit = link.batch_limit();
    for (std::size_t first = 0; first < instructions.size() && !link.failed(); first += limit) {
        const std::size_t count = std::min(limit, instructions.size() - first);
        link.exchange(&instructions[first], &answers[first], count);
        for (std::size_t i = first; i < first + count; ++i) {
            trace_sent(link, instructions[i]);
            trace_answer(link, answers[i]);
        }
    }
    return answers;
}

}  // namespace lptprog

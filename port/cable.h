// The cable as the chip sees it: the RESET line, four-byte serial programming instructions, the
// SCK rate, and time. Every cable implements it: the parallel port's (and the GPIO lines that
// stand in for one) through the port's registers, a controller that moves whole bytes (spidev)
// through its own calls. Above it, the program only ever sends instructions and waits.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lptprog {

// One instruction as it goes out: command, high address, low address, data.
using Instruction = std::array<std::uint8_t, 4>;
// The four bytes clocked back while an instruction went out.
using Answer = std::array<std::uint8_t, 4>;

class Cable {
public:
    virtual ~Cable() = default;

    // The cable search, one LPT number at a time. Whether the cable answers as LPT `lpt`.
    virtual bool probe(int lpt) = 0;
    // Where the cable found as LPT `lpt` really is, for "Found LPTn (...)": "I/O base 0x378".
    virtual std::string location(int lpt) = 0;
    // When LPT `lpt` could not be reached at all: one line for the operator, without its line
    // end, saying why and what to do about it. Empty when it was reached.
    virtual std::string unreachable_report(int /*lpt*/) { return {}; }
    // What the search did not try: one line each, without its line end, saying how to reach it.
    virtual std::vector<std::string> unsearched_reports() { return {}; }
    // The search found the cable as LPT `lpt`; every later call goes there. A failure from now
    // on is the cable's to report where it happens: the search that would have said why is over.
    virtual void use(int lpt) = 0;

    // RESET asserted, SCK and MOSI low. RESET is active low: low holds the chip in the state in
    // which it takes instructions.
    virtual void hold_reset() = 0;
    // RESET released (high), SCK and MOSI low: the chip runs, or ends an erase cycle.
    virtual void release_reset() = 0;
    // Moves a chip that did not echo Programming Enable towards the byte frame: one extra SCK
    // pulse where the cable can give one, a RESET pulse where it moves only whole bytes. Each
    // level lasts at least `settle_accesses` register accesses' time.
    virtual void resynchronise(std::int64_t settle_accesses) = 0;

    // Clocks one instruction out and returns what came back, with no delay before or after.
    virtual Answer exchange(const Instruction& instruction) = 0;
    // How many instructions exchange_batch takes at once: 1 where a batch saves nothing, so that
    // a caller which can stop early (at the first byte that fails to verify) does so after each.
    virtual std::size_t batch_limit() const { return 1; }
    // Instructions back to back, at most batch_limit() of them, whose answers are only needed
    // once all have gone out.
    virtual void exchange_batch(const Instruction* instructions, Answer* answers, std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i) answers[i] = exchange(instructions[i]);
    }
    // The shortest SCK high or low phase the chip's clock allows, from now on.
    virtual void set_sck_phase_ns(std::uint64_t phase_ns) = 0;

    // Waits as long as `accesses` register accesses take: on every cable the program's delay
    // unit is a count of them, one microsecond each on the hardware.
    virtual void pause(std::int64_t accesses) = 0;
    // Waits until now_ns() shows `deadline_ns`; returns at once when it has passed.
    virtual void wait_until(std::uint64_t deadline_ns) = 0;
    // Nanoseconds of the clock the cable runs on, from an arbitrary start: real time on the
    // hardware, simulated time on the bench. Waits that the datasheet gives in time are measured
    // on it, so a faster host does not shorten them.
    virtual std::uint64_t now_ns() = 0;
};

}  // namespace lptprog

// The cable as the chip sees it: the RESET line, four-byte serial programming instructions, the
// SCK pace, and time. Every cable implements it in a room of its own: the parallel port's (and
// the GPIO lines that stand in for one) through the port's registers, a controller or adapter
// that moves whole bytes through its own calls. Above it, the program only ever sends
// instructions and waits.
//
// A call that fails returns false, and failure() then says why; the link reports it once and
// uses the cable no more, so a cable never reports a failure itself.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace lptprog {

// One instruction as it goes out: command, high address, low address, data.
using Instruction = std::array<std::uint8_t, 4>;
// The four bytes clocked back while an instruction went out.
using Answer = std::array<std::uint8_t, 4>;

class Cable {
public:
    virtual ~Cable() = default;

    // RESET asserted, SCK and MOSI low, and held so for at least hold_ns. RESET is active low:
    // low holds the chip in the state in which it takes instructions.
    [[nodiscard]] virtual bool hold_reset(std::uint64_t hold_ns) = 0;
    // RESET released (high), SCK and MOSI low: the chip runs, or ends an erase cycle.
    [[nodiscard]] virtual bool release_reset() = 0;
    // Moves a chip that did not echo Programming Enable towards the byte frame: one extra SCK
    // pulse where the cable can give one, a RESET pulse where it moves only whole bytes. Each
    // level lasts at least settle_ns.
    [[nodiscard]] virtual bool resynchronise(std::uint64_t settle_ns) = 0;

    // How many instructions exchange takes at once: 1 where a batch saves nothing, so that a
    // caller which can stop early (at the first byte that fails to verify) does so after each.
    virtual std::size_t batch_limit() const { return 1; }
    // Clocks `count` instructions out back to back, 1 to batch_limit() of them, with no delay
    // before or after, and puts what came back for each in `answers`.
    [[nodiscard]] virtual bool exchange(const Instruction* instructions, Answer* answers,
                                        std::size_t count) = 0;
    // The shortest SCK high or low phase the chip's clock allows, from now on.
    [[nodiscard]] virtual bool set_sck_phase_ns(std::uint64_t phase_ns) = 0;

    // Waits span_ns from now.
    [[nodiscard]] virtual bool pause(std::uint64_t span_ns) = 0;
    // Waits until now_ns() shows deadline_ns; returns at once when it has passed.
    [[nodiscard]] virtual bool wait_until(std::uint64_t deadline_ns) = 0;
    // Nanoseconds of the clock the cable runs on, from an arbitrary start: real time on the
    // hardware, simulated time on the bench. Waits that the datasheet gives in time are measured
    // on it, so a faster host does not shorten them.
    virtual std::uint64_t now_ns() = 0;

    // Why the call that returned false failed: one line for the operator, without its line end,
    // such as "/dev/parport0: No such device".
    virtual std::string failure() = 0;
};

}  // namespace lptprog

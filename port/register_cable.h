// The programming cable on a PC parallel port, and on whatever answers as one behind the port
// seam (the GPIO lines of a board, the simulated bench): RESET, SCK and MOSI on the data
// register, MISO and the cable's loop-back on the status register, each bit clocked by register
// accesses. It searches the ports for the cable by that loop-back, and it is the one cable that
// counts time in register accesses, a microsecond each.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "port/cable.h"
#include "port/cable_search.h"
#include "port/port.h"
#include "process/reporter.h"

namespace lptprog {

class RegisterCable final : public Cable, public CableSearch {
public:
    // The probes of the search are traced through `reporter`.
    RegisterCable(Port& port, Reporter& reporter) : port_(port), reporter_(reporter) {}
    RegisterCable(const RegisterCable&) = delete;
    RegisterCable& operator=(const RegisterCable&) = delete;

    Cable* probe(int lpt, std::string& location) override;
    std::string unreachable_report(int lpt) override;
    std::vector<std::string> unsearched_reports() override;

    // Holding RESET writes it again at every access of that time.
    bool hold_reset(std::uint64_t hold_ns) override;
    bool release_reset() override;
    bool resynchronise(std::uint64_t settle_ns) override;
    bool exchange(const Instruction* instructions, Answer* answers, std::size_t count) override;
    bool set_sck_phase_ns(std::uint64_t phase_ns) override;

    // A pause is as many control-register reads as its span holds accesses.
    bool pause(std::uint64_t span_ns) override;
    bool wait_until(std::uint64_t deadline_ns) override;
    std::uint64_t now_ns() override { return port_.monotonic_ns(); }
    std::string failure() override { return port_.failure(base_); }

    // The port the cable was found on, by its base address; 0 before.
    std::uint16_t base() const { return base_; }
    // Where that port really is, for "Found LPTn (...)": a card's own address ("I/O base 0xd010"),
    // or the board's GPIO chip whose lines stand in for it ("GPIO gpiochip0").
    std::string location();
    // Puts the cable on the port at `base` without a search: for tests that drive a port whose
    // cable they know.
    void place_at(std::uint16_t base) { base_ = base; }

private:
    std::uint8_t shift_byte(std::uint8_t value);
    void trace_status(std::uint8_t status);
    // Whether the port still works.
    bool working() { return failure().empty(); }

    Port& port_;
    Reporter& reporter_;
    std::uint16_t base_ = 0;
};

}  // namespace lptprog

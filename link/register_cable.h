// The programming cable on a PC parallel port, and on whatever answers as one behind the port
// seam (the GPIO lines of a board, the simulated bench): RESET, SCK and MOSI on the data
// register, MISO and the cable's loop-back on the status register, each bit clocked by register
// accesses. A stop signal that has arrived ends the program at the next access, so a wait of any
// length is cut short there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "port/cable.h"
#include "port/port.h"
#include "process/reporter.h"

namespace lptprog {

class RegisterCable final : public Cable {
public:
    // The probes of the search are traced through `reporter`.
    RegisterCable(Port& port, Reporter& reporter) : port_(port), reporter_(reporter) {}
    RegisterCable(const RegisterCable&) = delete;
    RegisterCable& operator=(const RegisterCable&) = delete;

    bool probe(int lpt) override;
    std::string location(int lpt) override;
    std::string unreachable_report(int lpt) override;
    std::vector<std::string> unsearched_reports() override;
    void use(int lpt) override;

    void hold_reset() override;
    void release_reset() override;
    void resynchronise(std::int64_t settle_accesses) override;
    Answer exchange(const Instruction& instruction) override;
    void set_sck_phase_ns(std::uint64_t phase_ns) override { port_.set_sck_phase_ns(phase_ns); }

    void pause(std::int64_t accesses) override;
    void wait_until(std::uint64_t deadline_ns) override;
    std::uint64_t now_ns() override { return port_.monotonic_ns(); }

    // The port the cable was found on, by its base address; 0 before.
    std::uint16_t base() const { return base_; }
    // Puts the cable on the port at `base` without a search and without telling the port: for
    // tests that drive a port whose cable they know.
    void place_at(std::uint16_t base) { base_ = base; }

private:
    std::uint8_t read(std::uint16_t address);
    void write(std::uint16_t address, std::uint8_t value);
    std::uint8_t shift_byte(std::uint8_t value);
    void trace_status(std::uint8_t status);

    Port& port_;
    Reporter& reporter_;
    std::uint16_t base_ = 0;
};

}  // namespace lptprog

// The port seam: an 8-bit read or write of one register of the parallel ports, by its absolute
// I/O address. Its backends are the real hardware, the simulated bench and a test's recorder; the
// parallel-port cable (port/register_cable.h) is clocked through whichever the program was started
// on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lptprog {

class Port {
public:
    virtual ~Port() = default;
    virtual std::uint8_t read(std::uint16_t address) = 0;
    virtual void write(std::uint16_t address, std::uint8_t value) = 0;
    // Nanoseconds of the clock that the port's accesses run on, from an arbitrary start: real
    // time on the hardware, simulated time on the bench. Waits that the chip's datasheet gives
    // in time are measured on it, so a faster host does not shorten them.
    virtual std::uint64_t monotonic_ns() = 0;
    // When the port at `base` could not be reached at all: one line for the operator, without
    // its line end, saying why and what to do about it. Empty when it was reached.
    virtual std::string unreachable_report(std::uint16_t /*base*/) { return {}; }
    // The host's ports that no LPT number reaches: one line each, without its line end, saying
    // how to reach it.
    virtual std::vector<std::string> unsearched_reports() { return {}; }
    // The I/O base of the port that answers at `base`: a card keeps an address of its own
    // whichever LPT number reaches it.
    virtual std::uint16_t io_base(std::uint16_t base) { return base; }
    // The GPIO chip whose lines stand in for the port at `base`; empty for a parallel port.
    virtual std::string gpio_chip(std::uint16_t /*base*/) { return {}; }
    // Why the port at `base` failed after it was reached, one line without its line end; empty
    // while it works. A port that failed is given up: later accesses read 0xFF and write nothing.
    virtual std::string failure(std::uint16_t /*base*/) { return {}; }
    // The shortest SCK high or low phase that the chip's clock allows, from now on: a port that
    // paces its accesses holds each phase to it, and one that stands in front of another passes
    // it on. Every port says what it does with it: a pace lost on the way garbles a slow chip.
    virtual void set_sck_phase_ns(std::uint64_t phase_ns) = 0;
};

}  // namespace lptprog

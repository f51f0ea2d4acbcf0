// The one path from the program to the parallel-port registers: an 8-bit read or write of an
// absolute I/O address. Everything above goes through port_read and port_write; a backend (real
// hardware, the simulated bench, or a test's recorder) is installed once at start.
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
};

// The backend must outlive the program's exit handler, which still writes through it after main
// has returned: install an object that was constructed before the handler was registered.
void install_port(Port& port);

std::uint8_t port_read(std::uint16_t address);
void port_write(std::uint16_t address, std::uint8_t value);
std::string port_unreachable_report(std::uint16_t base);
// The line of an unreachable_report: "<program>: LPT<n> (0x<base>): <reason>".
std::string lpt_report(const std::string& program_name, int lpt, std::uint16_t base,
                       const std::string& reason);
std::vector<std::string> port_unsearched_reports();
std::uint16_t port_io_base(std::uint16_t base);
std::string port_gpio_chip(std::uint16_t base);

}  // namespace lptprog

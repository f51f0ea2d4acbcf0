// The host's parallel ports with one LPT number given to the GPIO cable: its three register
// addresses reach the cable, every other address the ports as they are.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "port/port.h"
#include "port_linux/gpio_cable.h"

namespace lptprog {

class GpioPort final : public Port {
public:
    // The cable stands in for LPT `lpt` at `base`; reports begin with `program_name`.
    GpioPort(Port& others, GpioCable& cable, int lpt, std::uint16_t base, std::string program_name);

    std::uint8_t read(std::uint16_t address) override;
    void write(std::uint16_t address, std::uint8_t value) override;
    // The cable and the ports beside it run on the one host clock.
    std::uint64_t monotonic_ns() override { return others_.monotonic_ns(); }
    std::string unreachable_report(std::uint16_t base) override;
    std::vector<std::string> unsearched_reports() override;
    std::uint16_t io_base(std::uint16_t base) override;
    std::string gpio_chip(std::uint16_t base) override;
    std::string failure(std::uint16_t base) override;
    // The phase holds on the cable and on the ports beside it alike.
    void set_sck_phase_ns(std::uint64_t phase_ns) override;

private:
    bool on_cable(std::uint16_t address) const;

    Port& others_;
    GpioCable& cable_;
    const int lpt_;
    const std::uint16_t base_;
    const std::string program_name_;
};

}  // namespace lptprog

#include "port_linux/gpio_port.h"

#include <utility>

#include "port/cable_wiring.h"
#include "port_policy/lpt_report.h"

namespace lptprog {

GpioPort::GpioPort(Port& others, GpioCable& cable, int lpt, std::uint16_t base,
                   std::string program_name)
    : others_(others), cable_(cable), lpt_(lpt), base_(base), program_name_(std::move(program_name))
{
}

std::uint8_t GpioPort::read(std::uint16_t address)
{
    return on_cable(address) ? cable_.read(address - base_) : others_.read(address);
}

void GpioPort::write(std::uint16_t address, std::uint8_t value)
{
    if (on_cable(address)) {
        cable_.write(address - base_, value);
    } else {
        others_.write(address, value);
    }
}

std::string GpioPort::unreachable_report(std::uint16_t base)
{
    if (base != base_) return others_.unreachable_report(base);
    const std::string& reason = cable_.unreachable_reason();
    return reason.empty() ? std::string() : lpt_report(program_name_, lpt_, base_, reason);
}

std::vector<std::string> GpioPort::unsearched_reports()
{
    return others_.unsearched_reports();
}

std::uint16_t GpioPort::io_base(std::uint16_t base)
{
    return base == base_ ? base : others_.io_base(base);
}

std::string GpioPort::gpio_chip(std::uint16_t base)
{
    return base == base_ ? cable_.chip() : others_.gpio_chip(base);
}

void GpioPort::set_sck_phase_ns(std::uint64_t phase_ns)
{
    cable_.set_sck_phase_ns(phase_ns);
    others_.set_sck_phase_ns(phase_ns);
}

std::string GpioPort::failure(std::uint16_t base)
{
    return base == base_ ? cable_.unreachable_reason() : others_.failure(base);
}

bool GpioPort::on_cable(std::uint16_t address) const
{
    return address >= base_ && address - base_ < PORT_REGISTERS;
}

}  // namespace lptprog

#include "port/port.h"

#include <cstdio>

#include "process/stop_signals.h"

namespace lptprog {
namespace {

// Until a backend is installed the bus behaves like empty address space: nothing answers.
Port* installed_port = nullptr;

}  // namespace

void install_port(Port& port)
{
    installed_port = &port;
}

std::uint8_t port_read(std::uint16_t address)
{
    stop_if_signalled();
    return installed_port != nullptr ? installed_port->read(address) : 0xFF;
}

void port_write(std::uint16_t address, std::uint8_t value)
{
    stop_if_signalled();
    if (installed_port != nullptr) installed_port->write(address, value);
}

std::string port_unreachable_report(std::uint16_t base)
{
    return installed_port != nullptr ? installed_port->unreachable_report(base) : std::string();
}

std::string lpt_report(const std::string& program_name, int lpt, std::uint16_t base,
                       const std::string& reason)
{
    char prefix[64];
    std::snprintf(prefix, sizeof prefix, "LPT%d (0x%x): ", lpt, base);
    return program_name + ": " + prefix + reason;
}

std::vector<std::string> port_unsearched_reports()
{
    return installed_port != nullptr ? installed_port->unsearched_reports()
                                     : std::vector<std::string>();
}

std::uint16_t port_io_base(std::uint16_t base)
{
    return installed_port != nullptr ? installed_port->io_base(base) : base;
}

std::string port_gpio_chip(std::uint16_t base)
{
    return installed_port != nullptr ? installed_port->gpio_chip(base) : std::string();
}

}  // namespace lptprog

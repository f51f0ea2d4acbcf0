#include "port_linux/gpio_start.h"

#include <optional>

#include "port/cable_wiring.h"
#include "port/register_cable.h"
#include "port_linux/gpio_cable.h"
#include "port_linux/gpio_port.h"
#include "port_policy/gpio_variable.h"

namespace lptprog {

CableSearch* start_gpio_cable(const CableStart& start, const std::string& value, std::string& error)
{
    const std::optional<GpioCableConfig> config = parse_gpio_variable(value, error);
    if (!config) return nullptr;
    const std::uint16_t base = lpt_table[config->lpt];
    // Static: the exit handler still writes through them after the program has ended.
    static GpioCable cable(start.devices.host, *config, start.devices.paths, start.sck_phase_ns);
    static GpioPort cable_and_ports(start.ports, cable, config->lpt, base, start.program_name);
    static RegisterCable on_registers(cable_and_ports, start.reporter);
    // The device is only ever a GPIO chip's own node under /dev, so it may be opened with the
    // rights the program was started with.
    cable.open_chip();
    return &on_registers;
}

}  // namespace lptprog

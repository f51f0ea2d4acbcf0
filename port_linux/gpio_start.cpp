#include "port_linux/gpio_start.h"

#include <optional>

#include "port_linux/gpio_cable.h"
#include "port_linux/gpio_port.h"
#include "port_policy/gpio_variable.h"

namespace lptprog {

Port* port_with_gpio_cable(Host& host, Reporter& reporter, Port& ports,
                           const std::uint16_t (&bases)[3], const std::string& program_name,
                           const HostPaths& paths, std::uint64_t sck_phase_ns, std::string& error)
{
    const std::optional<std::string> value = host.environment(GPIO_VARIABLE);
    if (!gpio_cable_wanted(value)) return &ports;
    const std::optional<GpioCableConfig> config = parse_gpio_variable(*value, error);
    if (!config) return nullptr;
    // Static: the exit handler still writes through them after the program has ended.
    static GpioCable cable(host, reporter, *config, program_name, bases[config->lpt], paths,
                           sck_phase_ns);
    static GpioPort cable_and_ports(ports, cable, config->lpt, bases[config->lpt], program_name);
    // The device is only ever a GPIO chip's own node under /dev, so it may be opened with the
    // rights the program was started with.
    cable.open_chip();
    return &cable_and_ports;
}

}  // namespace lptprog

#include "ui/linux_start.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "link/cable_beside.h"
#include "link/register_cable.h"
#include "port/cable_wiring.h"
#include "port/target_clock.h"
#include "port_linux/ftdi_start.h"
#include "port_linux/gpio_start.h"
#include "port_linux/linux_port.h"
#include "port_linux/spi_start.h"
#include "port_policy/ftdi_variable.h"
#include "port_policy/gpio_variable.h"
#include "port_policy/spi_variable.h"
#include "port_policy/target_clock_variable.h"
#include "process/end_program.h"
#include "process/program_name.h"
#include "ui/startup.h"

namespace lptprog {

void run_on_linux_ports(Host& host, FtdiUsb& usb, const HostPaths& paths, Credentials& credentials,
                        int argc, char** argv, EepromWrite eeprom_write)
{
    const char* name = program_name_from(argc > 0 ? argv[0] : nullptr);
    const std::optional<std::uint64_t> target_clock_hz =
        target_clock_setting(name, host.environment(TARGET_CLOCK_VARIABLE));
    const std::uint64_t phase_ns = sck_phase_ns(target_clock_hz.value_or(DEFAULT_TARGET_CLOCK_HZ));
    std::string error;
    // Made before the port, which reports through it, and outliving the exit handler as it does.
    static Reporter reporter;
    // Built before run_program registers the exit handler, so the ports are released and closed
    // only after the handler's last write.
    static LinuxPort port(host, reporter, lpt_table, name, paths, phase_ns);
    const bool on_spi = spi_cable_wanted(host.environment(SPI_VARIABLE));
    const bool on_gpio = gpio_cable_wanted(host.environment(GPIO_VARIABLE));
    const bool on_ftdi = ftdi_cable_wanted(host.environment(FTDI_VARIABLE));
    if (on_spi && on_gpio) {
        std::fprintf(stderr, "%s: %s\n", name, both_cables_wanted().c_str());
        end_program(1);
    }
    if (on_ftdi && (on_gpio || on_spi)) {
        std::fprintf(stderr, "%s: %s\n", name,
                     ftdi_and_other_cable_wanted(on_gpio ? GPIO_VARIABLE : SPI_VARIABLE).c_str());
        end_program(1);
    }
    SpiCable* const spi =
        on_spi ? start_spi_cable(host, reporter, name, paths, phase_ns, error) : nullptr;
    FtdiCable* const ftdi =
        on_ftdi ? start_ftdi_cable(usb, host, reporter, name, phase_ns, error) : nullptr;
    Port* const installed =
        on_spi || on_ftdi
            ? &port
            : port_with_gpio_cable(host, reporter, port, lpt_table, name, paths, phase_ns, error);
    // Before any option is looked at: nothing the operator names may be opened with lent rights.
    if (installed == nullptr || (on_spi && spi == nullptr) || (on_ftdi && ftdi == nullptr) ||
        !open_ports_and_drop_privileges(
            credentials, [] { port.open_all(); }, error)) {
        std::fprintf(stderr, "%s: %s\n", name, error.c_str());
        end_program(1);
    }
    static RegisterCable on_ports(*installed, reporter);
    Cable* cable = &on_ports;
    if (on_spi) {
        static CableBeside spi_and_ports(*spi, spi->lpt(), on_ports);
        cable = &spi_and_ports;
    }
    if (on_ftdi) {
        static CableBeside ftdi_and_ports(*ftdi, ftdi->lpt(), on_ports);
        cable = &ftdi_and_ports;
    }
    run_program(argc, argv, *cable, reporter, eeprom_write, target_clock_hz);
}

}  // namespace lptprog

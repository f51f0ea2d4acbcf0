#include "ui/linux_start.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "port/target_clock.h"
#include "port_linux/cable_table.h"
#include "port_policy/target_clock_variable.h"
#include "process/end_program.h"
#include "process/program_name.h"
#include "ui/startup.h"

namespace lptprog {

void run_on_linux_ports(HostDevices& devices, Credentials& credentials, int argc, char** argv,
                        EepromWrite eeprom_write)
{
    const char* name = program_name_from(argc > 0 ? argv[0] : nullptr);
    const std::optional<std::uint64_t> target_clock_hz =
        target_clock_setting(name, devices.host.environment(TARGET_CLOCK_VARIABLE));
    const std::uint64_t phase_ns = sck_phase_ns(target_clock_hz.value_or(DEFAULT_TARGET_CLOCK_HZ));
    std::string error;
    // Made before the cables, which trace through it, and outliving the exit handler as they do.
    static Reporter reporter;
    const std::optional<LinuxCables> cables =
        start_linux_cables(devices, reporter, name, phase_ns, error);
    // Before any option is looked at: nothing the operator names may be opened with lent rights.
    if (!cables || !open_ports_and_drop_privileges(
                       credentials, [&cables] { cables->ports.open_all(); }, error)) {
        std::fprintf(stderr, "%s: %s\n", name, error.c_str());
        end_program(1);
    }
    run_program(argc, argv, cables->search, reporter, eeprom_write, target_clock_hz);
}

}  // namespace lptprog

#include "ui/startup.h"

#include <cstdio>

#include "device/fuse_reading.h"
#include "link/cable.h"
#include "link/exit_handler.h"
#include "link/sck_pace.h"
#include "port_policy/target_clock_variable.h"
#include "process/end_program.h"
#include "process/program_name.h"
#include "process/stop_signals.h"
#include "ui/menu.h"
#include "ui/option_scan.h"
#include "ui/program.h"
#include "ui/usage.h"

namespace lptprog {

std::optional<std::uint64_t> target_clock_setting(const char* prog_name,
                                                  const std::optional<std::string>& value)
{
    if (!value || value->empty()) return std::nullopt;
    std::string error;
    const std::optional<std::uint64_t> clock_hz = parse_target_clock(*value, error);
    if (!clock_hz) {
        std::fprintf(stderr, "%s: %s\n", prog_name, error.c_str());
        end_program(1);
    }
    return clock_hz;
}

void run_program(int argc, char** argv, CableSearch& search, Reporter& reporter,
                 EepromWrite eeprom_write, std::optional<std::uint64_t> target_clock_hz)
{
    // Every end leaves through exit(), which does not unwind this frame: the program's objects
    // are still in place when the exit handler reaches the link.
    Program program(search, reporter, program_name_from(argc > 0 ? argv[0] : nullptr),
                    eeprom_write);
    program.target_clock_hz = target_clock_hz;
    if (target_clock_hz) {
        fix_sck_pace(program.link, *target_clock_hz,
                     "LPTPROG_TARGET_CLOCK: " + rate_text({*target_clock_hz, *target_clock_hz}));
    }
    register_exit_handler(program.link);
    install_stop_signals(end_program);

    const int next = scan_options(program, argc, argv);
    if (next < argc) usage(program);
    if (program.link.chip_enabled) program.end(0);

    std::printf("Placing chip into RESET\n");
    if (!locate_cable(program.link)) program.end(1);
    assert_reset(program.link);
    port_delay(program.link, 100);
    enter_programming_mode(program);
    run_menu(program);
}

}  // namespace lptprog

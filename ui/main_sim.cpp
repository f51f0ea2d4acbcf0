// lptprog and lptprog-ee on the simulated bench: the same programs, with the bench behind the
// port seam.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "port/register_cable.h"
#include "port/target_clock.h"
#include "port_policy/target_clock_variable.h"
#include "process/program_name.h"
#include "process/reporter.h"
#include "sim/bench.h"
#include "ui/eeprom_setting.h"
#include "ui/startup.h"

int main(int argc, char** argv)
{
    const char* name = lptprog::program_name_from(argc > 0 ? argv[0] : nullptr);
    const char* clock_variable = std::getenv(lptprog::TARGET_CLOCK_VARIABLE);
    const std::optional<std::uint64_t> target_clock_hz = lptprog::target_clock_setting(
        name,
        clock_variable != nullptr ? std::optional<std::string>(clock_variable) : std::nullopt);
    // The bench is created before run_program registers the exit handler, so it outlives it.
    lptprog::Port& bench = bench::start_bench(name);
    // Until the program moves it, the bench keeps the pace of its accesses alone, as a chip on
    // the factory clock allows; a clock given by the operator paces it from the start, as the
    // ports do.
    if (target_clock_hz) bench.set_sck_phase_ns(lptprog::sck_phase_ns(*target_clock_hz));
    static lptprog::Reporter reporter;
    static lptprog::RegisterCable cable(bench, reporter);
    lptprog::run_program(argc, argv, cable, reporter, lptprog::EEPROM_SETTING, target_clock_hz);
}

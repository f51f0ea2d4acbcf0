// lptprog and lptprog-ee on the simulated bench: the same programs, with the bench behind the
// port seam.
#include "link/register_cable.h"
#include "port/target_clock.h"
#include "process/program_name.h"
#include "process/reporter.h"
#include "sim/bench.h"
#include "ui/eeprom_setting.h"
#include "ui/startup.h"

int main(int argc, char** argv)
{
    // The bench is created before run_program registers the exit handler, so it outlives it.
    lptprog::Port& bench =
        bench::start_bench(lptprog::program_name_from(argc > 0 ? argv[0] : nullptr));
    // The bench's chip takes SCK at any rate: the programs tell about the clock as on a chip
    // that left the factory.
    static lptprog::Reporter reporter;
    static lptprog::RegisterCable cable(bench, reporter);
    lptprog::run_program(argc, argv, cable, reporter, lptprog::EEPROM_SETTING,
                         lptprog::DEFAULT_TARGET_CLOCK_HZ);
}

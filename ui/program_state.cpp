#include "ui/program_state.h"

#include "image/file_reports.h"
#include "image/memory_image.h"
#include "link/cable.h"
#include "link/exchange.h"
#include "link/programming_mode.h"
#include "process/debug_mode.h"
#include "process/end_program.h"
#include "process/stop_signals.h"
#include "ui/console.h"
#include "ui/startup.h"

namespace lptprog {

void reset_program_state()
{
    debug_mode = 0;
    reset_end_program_state();
    reset_stop_signals();
    reset_cable_state();
    reset_exchange_state();
    reset_programming_mode_state();
    clear_mem_image();
    reset_file_reports();
    reset_console_state();
    prog_name = "";
}

}  // namespace lptprog

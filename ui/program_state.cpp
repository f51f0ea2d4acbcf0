#include "ui/program_state.h"

#include "process/debug_mode.h"
#include "process/stop_signals.h"
#include "ui/console.h"

namespace lptprog {

void reset_program_state()
{
    debug_mode = 0;
    reset_stop_signals();
    reset_console_state();
}

}  // namespace lptprog

#include "ui/program_state.h"

#include "image/file_reports.h"
#include "image/memory_image.h"
#include "process/debug_mode.h"
#include "process/stop_signals.h"
#include "ui/console.h"

namespace lptprog {

void reset_program_state()
{
    debug_mode = 0;
    reset_stop_signals();
    clear_mem_image();
    reset_file_reports();
    reset_console_state();
}

}  // namespace lptprog

#include "ui/program_state.h"

#include "process/stop_signals.h"

namespace lptprog {

void reset_program_state()
{
    reset_stop_signals();
}

}  // namespace lptprog

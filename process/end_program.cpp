#include "process/end_program.h"

#include <cstdlib>

#include "process/stop_signals.h"

namespace lptprog {

namespace {
EndAction end_action = nullptr;
bool run_failed = false;
}  // namespace

void end_program(int status)
{
    if (status == 0 && run_failed) status = 1;
    mark_program_ending();
    // A fuzz target leaves here by an exception; an action that returns ends the process as usual.
    if (end_action != nullptr) end_action(status);
    std::exit(status);
}

void mark_run_failed()
{
    run_failed = true;
}

void set_end_action(EndAction action)
{
    end_action = action;
}

void reset_end_program_state()
{
    run_failed = false;
}

}  // namespace lptprog

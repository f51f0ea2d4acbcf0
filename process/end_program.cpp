#include "process/end_program.h"

#include <cstdlib>

#include "process/stop_signals.h"

namespace lptprog {

namespace {
EndAction end_action = nullptr;
}  // namespace

void end_program(int status)
{
    mark_program_ending();
    // A fuzz target leaves here by an exception; an action that returns ends the process as usual.
    if (end_action != nullptr) end_action(status);
    std::exit(status);
}

void set_end_action(EndAction action)
{
    end_action = action;
}

}  // namespace lptprog

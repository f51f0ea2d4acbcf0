// Ending the program with an exit status: every end goes through here, so the exit handler runs
// exactly once, whichever layer decides to end.
#pragma once

namespace lptprog {

[[noreturn]] void end_program(int status);

// For the fuzz targets, which run paths that end the program many times in one process: called
// by end_program, after the program is marked as ending, in place of leaving the process; it
// leaves by throwing. nullptr, the start-up state, ends the process. It belongs to the process
// around the program, not to one run of it: a target sets it once.
using EndAction = void (*)(int status);
void set_end_action(EndAction action);

}  // namespace lptprog

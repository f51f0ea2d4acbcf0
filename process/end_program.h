// Ending the program with an exit status: every end goes through here, so the exit handler runs
// exactly once, whichever layer decides to end.
#pragma once

namespace lptprog {

// After mark_run_failed a status of 0 becomes 1.
[[noreturn]] void end_program(int status);

// A command-line operation failed and the program went on: however it ends now, by the end of
// the options, the menu's Q or the end of input, it must not end with status 0, which a script
// would take for success.
void mark_run_failed();

// For the fuzz targets, which run paths that end the program many times in one process: called
// by end_program, after the program is marked as ending, in place of leaving the process; it
// leaves by throwing. nullptr, the start-up state, ends the process. Resetting the program state
// keeps it.
using EndAction = void (*)(int status);
void set_end_action(EndAction action);

// No failure marked, as at start-up; the end action is kept.
void reset_end_program_state();

}  // namespace lptprog

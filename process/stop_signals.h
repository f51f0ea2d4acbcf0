// The operator's stop signals (SIGINT, SIGTERM, SIGHUP, SIGQUIT) end the program through its
// normal end, so the exit handler still leaves RESET in its defined state: the handler only
// records the signal, and the next port access or console read ends the program.
#pragma once

namespace lptprog {

// Ends the program with a status; does not return.
using StopFunction = void (*)(int status);

// Installs the handlers without SA_RESTART, so that a console read blocked in the kernel returns
// at once and the signal is seen there too.
void install_stop_signals(StopFunction stop);

// Calls the stop function with 128 + the signal number when a stop signal has arrived, unless
// the program is already ending (its exit handler still reaches the port through here).
void stop_if_signalled();

// From here on the program is on its way out: a signal does not end it a second time.
void mark_program_ending();

}  // namespace lptprog

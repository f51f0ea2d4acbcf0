// The operator's stop signals (SIGINT, SIGTERM, SIGHUP, SIGQUIT) end the program through its
// normal end, so the exit handler still leaves RESET in its defined state: the handler only
// records the signal, and the next call on the cable (the link looks for it there), or the
// console's wait for input, ends the program.
#pragma once

namespace lptprog {

// Ends the program with a status; does not return.
using StopFunction = void (*)(int status);

// Installs the handlers without SA_RESTART, so that a call blocked in the kernel (a claim of the
// port that the printer driver holds) returns at once and the signal is seen there too.
void install_stop_signals(StopFunction stop);

// Calls the stop function with 128 + the signal number when a stop signal has arrived, unless
// the program is already ending (its exit handler still reaches the port through here).
void stop_if_signalled();

// Waits until the descriptor `fd` has something to read (or its end, or an error), then returns;
// a stop signal that has arrived before or arrives during the wait ends the program as
// stop_if_signalled does, at once: the wait is never left to the next line of input.
void wait_for_input(int fd);

// From here on the program is on its way out: a signal does not end it a second time.
void mark_program_ending();

}  // namespace lptprog

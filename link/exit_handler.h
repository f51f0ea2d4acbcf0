// The exit handler: whatever ends the program, the target's RESET line is left in a defined
// state, asserted, or released after -en.
#pragma once

#include "link/link.h"

namespace lptprog {

// What the handler does on `link`: nothing before a cable was found or after it failed; otherwise
// leaves RESET asserted, or releases it after -en.
void release_reset(Link& link);

// What the handler does, done now, for an end that chooses its status after it: a cable that
// fails on this last call fails the run. The handler registered for `link` then does nothing.
void release_reset_before_exit(Link& link);

// Registers release_reset for `link` to run at the end of the program; call it once per process.
// The handler runs after main has returned or exit() was called, when every object of static
// storage made after this call is gone already: `link` must be made before it, or live in a
// function that ends only through exit(), which leaves its objects in place.
void register_exit_handler(Link& link);

}  // namespace lptprog

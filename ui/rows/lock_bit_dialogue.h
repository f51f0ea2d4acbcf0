// The menu's lock-bit dialogue: which protection to set, and a confirmation.
#pragma once

#include "ui/program.h"

namespace lptprog {

// Asks on the console which protection to set, asks for confirmation, then sends at most one
// lock-bit instruction. Returns without sending anything when the console input ends. The chip
// must be in programming mode.
void write_lock_bits(Program& program);

// The line for lock bits that a failure of the cable left unconfirmed.
void report_lock_bits_unconfirmed(Program& program);

}  // namespace lptprog

// The menu's fuse dialogue: each byte asked for, the reading of the new values, a confirmation.
#pragma once

#include "ui/program.h"

namespace lptprog {

// Asks for each fuse byte the part has (an empty answer keeps the byte as it is), shows what the
// new values mean and asks for confirmation; then writes them and reads them back. Writes nothing
// when an answer is not a byte, the values would end serial programming, the answer is not yes or
// the console input ends. The chip must be in programming mode.
void write_fuse_bits(Program& program);

}  // namespace lptprog

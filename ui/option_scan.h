// The option scan: arguments that begin with "-", from left to right, each performed at once.
#pragma once

#include "ui/program.h"

namespace lptprog {

// Performs the options of argv[1..] and returns the index of the first argument it did not
// consume (argc when none is left). Ends the program through usage on a mistake.
int scan_options(Program& program, int argc, char** argv);

}  // namespace lptprog

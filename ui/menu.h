// The interactive menu of two-letter commands.
#pragma once

#include "ui/program.h"

namespace lptprog {

// Shows the menu and performs commands until "Q" or the end of input. Never returns.
[[noreturn]] void run_menu(Program& program);

}  // namespace lptprog

// The interactive menu of two-letter commands.
#pragma once

namespace lptprog {

// Shows the menu and performs commands until "Q" or the end of input. Never returns.
[[noreturn]] void run_menu();

}  // namespace lptprog

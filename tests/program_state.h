// Puts every module of the program back into its state at start-up, so each test starts afresh.
#pragma once

#include "image/memory_image.h"
#include "link/cable.h"
#include "link/exchange.h"
#include "link/programming_mode.h"
#include "ui/console.h"

namespace lptprog::test {

inline void reset_program_state()
{
    reset_cable_state();
    reset_exchange_state();
    reset_programming_mode_state();
    reset_console_state();
    clear_mem_image();
}

}  // namespace lptprog::test

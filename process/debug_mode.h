// The one flag for all trace output of the program.
#pragma once

#include <cstdint>

namespace lptprog {

// Set by -d and toggled by DEBUG; every trace line of the program depends on it.
extern std::uint16_t debug_mode;

}  // namespace lptprog

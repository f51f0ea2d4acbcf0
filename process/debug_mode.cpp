#include "process/debug_mode.h"

namespace lptprog {

std::uint16_t debug_mode = 0;

}  // namespace lptprog

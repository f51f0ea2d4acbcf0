// The operator's yes or no before an operation on the chip that cannot be undone.
#pragma once

#include "ui/console.h"

namespace lptprog {

// Asks "Are you sure (Y/N)? " and reads the answer: true when it begins with Y or y; false for
// any other answer, and at the end of input.
[[nodiscard]] bool confirmed(Console& console);

}  // namespace lptprog

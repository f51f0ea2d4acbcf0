// A message built like printf's output, for the readers that give their refusals as text.
#pragma once

#include <string>

namespace lptprog {

// At most 159 characters: every message of the readers is far shorter.
__attribute__((format(printf, 1, 2))) std::string format_message(const char* format, ...);

}  // namespace lptprog

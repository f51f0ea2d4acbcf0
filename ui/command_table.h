// The menu commands: each upper-case text maps to a row.
#pragma once

#include "ui/program.h"

namespace lptprog {

struct CommandRow {
    const char* text;
    void (*run)(Program& program);
};

// The row whose text equals the whole (upper-cased) line, or nullptr.
const CommandRow* find_command(const char* line);

}  // namespace lptprog

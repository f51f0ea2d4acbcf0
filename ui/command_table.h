// The menu commands: each upper-case text maps to a row, which holds the command's line of the
// menu.
#pragma once

#include <vector>

#include "ui/program.h"

namespace lptprog {

struct CommandRow {
    const char* text;
    void (*run)(Program& program);
    // The menu's line for the command; nullptr for one that the menu does not list.
    const char* description;
};

// Every row, in the order of the menu.
const std::vector<CommandRow>& command_rows();

// The row whose text equals the whole (upper-cased) line, or nullptr.
const CommandRow* find_command(const char* line);

}  // namespace lptprog

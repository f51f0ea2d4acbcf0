#include "ui/rows/programming_mode_rows.h"

#include <cstdio>

#include "ui/rows/confirmation.h"

namespace lptprog {

void option_chip_erase(Program& program, const char*, char* const*)
{
    enter_programming_mode(program);
    // A cable that failed ends the options after this row.
    static_cast<void>(erase_chip(program));
}

void option_enable(Program& program, const char*, char* const*)
{
    enter_programming_mode(program);
    // Only the exit handler acts on this: RESET is released when the program ends.
    program.link.reset_held_at_end = false;
}

void command_chip_erase(Program& program)
{
    std::printf("\nChip ERASE...\n");
    // A cable that failed leaves the menu at its prompt.
    if (confirmed(program.console)) static_cast<void>(erase_chip(program));
}

}  // namespace lptprog

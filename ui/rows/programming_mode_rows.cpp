#include "ui/rows/programming_mode_rows.h"

#include <cstdio>

#include "ui/rows/confirmation.h"

namespace lptprog {

void option_chip_erase(Program& program, const char*, char* const*)
{
    enter_programming_mode(program);
    erase_chip(program);
}

void option_enable(Program& program, const char*, char* const*)
{
    enter_programming_mode(program);
    // Only the exit handler acts on this: RESET is released when the program ends.
    program.link.hold_reset = false;
}

void command_chip_erase(Program& program)
{
    std::printf("\nChip ERASE...\n");
    if (confirmed(program.console)) erase_chip(program);
}

}  // namespace lptprog

#include "ui/rows/programming_mode_rows.h"

#include <cstdio>

#include "link/programming_mode.h"
#include "ui/console.h"

namespace lptprog {

void option_chip_erase(Program& program, const char*, char* const*)
{
    enter_programming_mode(program);
    if (!chip_erase(program.link)) program.end(1);
}

void option_enable(Program& program, const char*, char* const*)
{
    enter_programming_mode(program);
    // Only the exit handler acts on this: RESET is released when the program ends.
    program.link.hold_reset = false;
}

void command_chip_erase(Program& program)
{
    std::printf("\nChip ERASE...\nAre you sure (Y/N)? ");
    char answer[LINE_BUF_SIZE + 1] = {};
    if (!program.console.read_line(answer, LINE_BUF_SIZE)) return;
    if ((answer[0] == 'y' || answer[0] == 'Y') && !chip_erase(program.link)) program.end(1);
}

}  // namespace lptprog

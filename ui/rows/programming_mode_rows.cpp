#include "ui/rows/programming_mode_rows.h"

#include <cstdio>

#include "link/programming_mode.h"
#include "ui/console.h"

namespace lptprog {

namespace {

// The chip erased as its part needs, then in programming mode again; the program ends with
// status 1 when it does not come back.
void erase_chip(Program& program)
{
    if (!chip_erase(program.link, program.part().waits.erase_us)) program.end(1);
    program.part();
}

}  // namespace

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
    std::printf("\nChip ERASE...\nAre you sure (Y/N)? ");
    char answer[LINE_BUF_SIZE + 1] = {};
    if (!program.console.read_line(answer, LINE_BUF_SIZE)) return;
    if (answer[0] == 'y' || answer[0] == 'Y') erase_chip(program);
}

}  // namespace lptprog

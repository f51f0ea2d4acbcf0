#include "ui/rows/programming_mode_rows.h"

#include <cstdio>

#include "link/cable.h"
#include "link/programming_mode.h"
#include "ui/console.h"

namespace lptprog {

void option_chip_erase(const char*, char* const*)
{
    enable_programming();
    chip_erase();
}

void option_enable(const char*, char* const*)
{
    enable_programming();
    // Only the exit handler acts on this: RESET is released when the program ends.
    hold_reset = 0;
}

void command_chip_erase()
{
    std::printf("\nChip ERASE...\nAre you sure (Y/N)? ");
    if (!read_console_line(line_buf, LINE_BUF_SIZE)) return;
    if (line_buf[0] == 'y' || line_buf[0] == 'Y') chip_erase();
}

}  // namespace lptprog

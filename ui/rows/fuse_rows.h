// The rows that show or write the fuse bits: -df, -wf, DF and WF.
#pragma once

#include "ui/program.h"

namespace lptprog {

void option_display_fuses(Program& program, const char* option, char* const* args);
// args: the bytes up to the next option, low first, in hexadecimal.
void option_write_fuses(Program& program, const char* option, char* const* args);
void command_display_fuses(Program& program);
void command_write_fuses(Program& program);

}  // namespace lptprog

// The rows that enter programming mode or erase the chip: -ce, -en and CE.
#pragma once

#include "ui/program.h"

namespace lptprog {

void option_chip_erase(Program& program, const char* option, char* const* args);
void option_enable(Program& program, const char* option, char* const* args);
void command_chip_erase(Program& program);

}  // namespace lptprog

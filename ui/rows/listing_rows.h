// The rows that list program memory or EEPROM on the console: -dp, -de, DP and DE.
#pragma once

#include "ui/program.h"

namespace lptprog {

void option_list_program(Program& program, const char* option, char* const* args);
void option_list_eeprom(Program& program, const char* option, char* const* args);
void command_list_program(Program& program);
void command_list_eeprom(Program& program);

}  // namespace lptprog

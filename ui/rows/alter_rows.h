// The rows that write one program word or EEPROM byte: -ap, -ae, AP and AE.
#pragma once

#include "ui/program.h"

namespace lptprog {

void option_alter_program(Program& program, const char* option, char* const* args);
void option_alter_eeprom(Program& program, const char* option, char* const* args);
void command_alter_program(Program& program);
void command_alter_eeprom(Program& program);

}  // namespace lptprog

// The rows that write one program word or EEPROM byte: -ap, -ae, AP and AE.
#pragma once

namespace lptprog {

void option_alter_program(const char* option, char* const* args);
void option_alter_eeprom(const char* option, char* const* args);
void command_alter_program();
void command_alter_eeprom();

}  // namespace lptprog

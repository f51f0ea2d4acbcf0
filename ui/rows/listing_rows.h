// The rows that list program memory or EEPROM on the console: -dp, -de, DP and DE.
#pragma once

namespace lptprog {

void option_list_program(const char* option, char* const* args);
void option_list_eeprom(const char* option, char* const* args);
void command_list_program();
void command_list_eeprom();

}  // namespace lptprog

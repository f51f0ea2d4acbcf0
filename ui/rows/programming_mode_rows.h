// The rows that enter programming mode or erase the chip: -ce, -en and CE.
#pragma once

namespace lptprog {

void option_chip_erase(const char* option, char* const* args);
void option_enable(const char* option, char* const* args);
void command_chip_erase();

}  // namespace lptprog

// The options that configure the run rather than touch the chip: -d, -xNNN and -lptN; and the
// two that only tell about the program, --help and --version.
#pragma once

#include <cstdint>

#include "ui/program.h"

namespace lptprog {

// The number in an option's tail: optional blanks and sign, then decimal digits up to the first
// other character (none gives 0), reduced to 16 bits and read as signed.
std::int16_t option_number(const char* text);

void option_debug(Program& program, const char* option, char* const* args);
void option_delay_factor(Program& program, const char* option, char* const* args);
void option_lpt(Program& program, const char* option, char* const* args);
// The usage text on standard output, or the program's name and version; then the end, status 0.
void option_help(Program& program, const char* option, char* const* args);
void option_version(Program& program, const char* option, char* const* args);

}  // namespace lptprog

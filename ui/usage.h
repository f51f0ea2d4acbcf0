// The usage text, shown for any mistake on the command line.
#pragma once

#include <cstdio>

#include "ui/program.h"

namespace lptprog {

// Writes the usage text to the error stream and ends the program with status 1.
[[noreturn]] void usage(Program& program);

// Writes the usage text to `stream`.
void print_usage(const Program& program, std::FILE* stream);

}  // namespace lptprog

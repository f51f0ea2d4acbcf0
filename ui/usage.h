// The usage text, shown for any mistake on the command line.
#pragma once

#include <cstdio>

namespace lptprog {

// Writes the usage text to the error stream and ends the program with status 1.
[[noreturn]] void usage();

// Writes the usage text to `stream`.
void print_usage(std::FILE* stream);

}  // namespace lptprog

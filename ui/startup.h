// Start-up and the end of the option scan: the program as a whole, whatever port it runs on.
#pragma once

namespace lptprog {

// The program's name in messages.
extern const char* prog_name;

// argv[0] after its last "/" and then after its last backslash.
const char* program_name_from(const char* argv0);

// Prepares the state, registers the exit handler, performs the options from left to right and
// then ends, or enters programming mode and runs the menu. Never returns.
[[noreturn]] void run_program(int argc, char** argv);

}  // namespace lptprog

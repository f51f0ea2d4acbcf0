// The operator's console: reading one answer line from it.
#pragma once

#include <cstddef>
#include <cstdio>

namespace lptprog {

// The longest menu command or one-line answer that is kept.
constexpr std::size_t LINE_BUF_SIZE = 79;
// The longest file name typed at the menu's file prompts that is kept.
constexpr std::size_t FILE_NAME_SIZE = 255;

// Where answers come from; standard input unless a test points it elsewhere.
void set_console_input(std::FILE* input);

// The next character of the console input, or EOF at its end. A stop signal that arrives while
// it waits ends the program; it is not taken for the end of input.
int read_console_char();

// Flushes standard output (prompts have no line end), then reads one line into buf without its
// line end, keeping at most `capacity` characters and dropping the rest of a longer line, so the
// next read starts at the next line. At end of input nothing is stored, buf keeps what it held
// and the result is false.
bool read_console_line(char* buf, std::size_t capacity);

// Back to the state at start-up: answers from standard input.
void reset_console_state();

}  // namespace lptprog

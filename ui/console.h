// The operator's console: the console lines and reading one answer line from it.
#pragma once

#include <cstddef>
#include <cstdio>

namespace lptprog {

constexpr std::size_t LINE_BUF_SIZE = 79;
constexpr std::size_t FILE_NAME_SIZE = 255;
// Menu commands and one-line answers.
extern char line_buf[LINE_BUF_SIZE + 1];
// File names typed at the menu's file prompts.
extern char file_name[FILE_NAME_SIZE + 1];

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

// Back to the state at start-up (empty lines, standard input).
void reset_console_state();

}  // namespace lptprog

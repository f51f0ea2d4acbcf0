// The operator's console: where answers come from, read a character or a line at a time.
#pragma once

#include <cstddef>
#include <cstdio>

namespace lptprog {

// The longest menu command or one-line answer that is kept.
constexpr std::size_t LINE_BUF_SIZE = 79;
// The longest file name typed at the menu's file prompts that is kept.
constexpr std::size_t FILE_NAME_SIZE = 255;

class Console {
public:
    // Answers come from `input`: standard input, or what a test or a fuzz target gives.
    explicit Console(std::FILE* input = stdin) : input_(input) {}

    // The next character of the input, or EOF at its end. A stop signal that arrives while it
    // waits ends the program; it is not taken for the end of input.
    int read_char();

    // Flushes standard output (prompts have no line end), then reads one line into buf without
    // its line end, keeping at most `capacity` characters and dropping the rest of a longer
    // line, so the next read starts at the next line. At end of input nothing is stored, buf
    // keeps what it held and the result is false.
    [[nodiscard]] bool read_line(char* buf, std::size_t capacity);

private:
    std::FILE* input_;
};

}  // namespace lptprog

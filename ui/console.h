// The operator's console: where answers come from, read a character or a line at a time.
#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>

namespace lptprog {

// The longest menu command or one-line answer that is kept.
constexpr std::size_t LINE_BUF_SIZE = 79;
// The longest file name typed at the menu's file prompts that is kept.
constexpr std::size_t FILE_NAME_SIZE = 255;

// One line as it came from the input.
struct LineRead {
    // Its characters before the line end, all counted, however many were kept.
    std::size_t length;
    // A line end closed it, not the end of input.
    bool ended;
    // Its last character before the line end; EOF for an empty line.
    int last;
};

class Console {
public:
    // Answers come from `input`: standard input, or what a test or a fuzz target gives. It must
    // not have been read from yet.
    explicit Console(std::FILE* input = stdin);

    // The next character of the input, or EOF at its end. A stop signal that arrives before or
    // while it waits ends the program at once; it is not taken for the end of input.
    int read_char();

    // Flushes standard output (prompts have no line end), then reads one whole line, its line
    // end included, so that the next read starts at the next line. Its first `capacity`
    // characters are kept in buf, followed by a NUL (buf holds capacity + 1). Nothing at the end
    // of input before the first character: buf keeps what it held.
    [[nodiscard]] std::optional<LineRead> read_whole_line(char* buf, std::size_t capacity);

    // read_whole_line for a command or a one-line answer: what is kept, without a carriage return
    // at its end. False at the end of input.
    [[nodiscard]] bool read_line(char* buf, std::size_t capacity);

private:
    std::FILE* input_;
    // Where a read can block, waited on before each read; -1 for a stream that never blocks.
    int descriptor_;
};

}  // namespace lptprog

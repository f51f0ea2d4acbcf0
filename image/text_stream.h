// The text-file conventions of the ROM and EEP files, from the console system they come from:
// lines end with a carriage return and a line feed, carriage returns are dropped on reading,
// and a byte 0x1A ends a file.
#pragma once

#include <cstddef>
#include <cstdio>

namespace lptprog {

class TextReader {
public:
    enum class Result { LINE, END, ERROR };

    explicit TextReader(std::FILE* file) : file_(file) {}

    // Reads the next line, up to and including its line feed but at most `limit` characters
    // (carriage returns do not count: the stream drops them), into buf, which holds limit + 1.
    // A last line without a line feed is a line too. END: the file ended before the line's first
    // character. ERROR: the file could not be read (errno tells why); buf is then undefined.
    Result read_line(char* buf, std::size_t limit);

private:
    std::FILE* file_;
    // A byte 0x1A was read: the file has ended, whatever follows it.
    bool ended_ = false;
};

// Writes text with every line feed as a carriage return and a line feed. False on a write error
// (errno tells why).
bool write_text(std::FILE* file, const char* text);

}  // namespace lptprog

// The files that -lp, -le, LP, LE and lptprog-conv read, told apart by their content, never by
// their name: the ROM or EEP file, Intel HEX, or ELF.
#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>

namespace lptprog {

enum class InputFormat {
    // The ROM file for program memory, the EEP file for EEPROM: any file that is not one of the
    // others, an empty one too.
    MEMORY_FILE,
    INTEL_HEX,
    ELF,
};

// An input file, open for reading, whose first bytes have been read to tell its format. It
// still gives every byte from its first one, also when it is a pipe that cannot go back.
class InputFile {
public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Opens the file and reads as far as its format shows. False when it cannot be opened (errno
    // tells why).
    bool open(const char* name);

    // Intel HEX when the first character after a UTF-8 byte order mark, blanks, tabs and line
    // ends is ':'; ELF when the file starts with the ELF magic; otherwise the ROM or EEP file.
    // Nothing when the file could not be read, with read_error() telling why: the ROM or EEP
    // reader then meets the same error in from_start() and reports it as it always has.
    std::optional<InputFormat> format() const { return format_; }
    int read_error() const { return read_error_; }

    enum class Whole { READ, TOO_LARGE, FAILED };
    // The whole file into bytes, for the Intel HEX and ELF readers. TOO_LARGE when it holds more
    // than `limit` bytes; FAILED when it could not be read (errno tells why).
    Whole read_whole(std::size_t limit, std::string& bytes);

    // The file as a stream from its first byte, for the ROM or EEP reader; nullptr when no
    // stream can be made (errno tells why).
    std::FILE* from_start();

private:
    static ssize_t read_replay(void* cookie, char* buffer, std::size_t size);

    std::FILE* file_ = nullptr;
    // What telling the format has read; the rest of the file follows it in file_.
    std::string start_;
    std::optional<InputFormat> format_;
    int read_error_ = 0;
    // from_start's stream: start_, then the rest of file_.
    std::FILE* replay_ = nullptr;
    std::size_t replayed_ = 0;
};

}  // namespace lptprog

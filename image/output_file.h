// Writing a file so that a failed save neither destroys the old file nor leaves a torn one.
#pragma once

#include <cstdio>
#include <string>

namespace lptprog {

// A regular file, or a name that does not exist yet (both after following symbolic links), is
// written as a temporary file beside it, which replaces it only once every write and the close
// have succeeded. Any other target (a terminal, a pipe, a device such as /dev/stdout) is
// written directly.
class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile() { abandon(); }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // False when the file cannot be created (errno tells why).
    bool open(const char* name);

    // Where the contents go, between a successful open and commit.
    std::FILE* stream() const { return stream_; }

    // Closes the file and puts it in place of the target. False when a write, the close or the
    // replacement failed (errno tells why); call abandon then.
    bool commit();

    // Closes the file and removes the temporary file, if any; the target stays as it was.
    void abandon();

private:
    bool open_direct(const char* name);
    bool open_temporary(const std::string& target, unsigned mode);

    std::FILE* stream_ = nullptr;
    // Empty when the target is written directly.
    std::string temporary_;
    std::string target_;
};

}  // namespace lptprog

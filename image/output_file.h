// Writing a file so that a failed save neither destroys the old file nor leaves a torn one.
#pragma once

#include <cstdio>
#include <string>

namespace lptprog {

// An existing regular file (after following symbolic links) is written as a temporary file
// beside it, which replaces it, with the file's mode, only once every write and the close have
// succeeded; a file that a plain open for writing would refuse is refused the same way. A name that
// does not exist yet is created at once and removed again if the save fails. The file that
// standard output or standard error already writes (/dev/stdout redirected to a file, say) is
// written through that stream, in turn with what the program prints. Any other target (a
// terminal, a pipe, a device) is written directly.
class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile() { abandon(); }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // False when the file cannot be created (errno tells why). Writes past a file-size limit fail
    // from here on instead of ending the program.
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
    bool create_new(const std::string& target);
    bool open_temporary(const std::string& target, unsigned mode);

    std::FILE* stream_ = nullptr;
    // stream_ is standard output or standard error: it stays open.
    bool standard_stream_ = false;
    // The file that replaces the target; empty unless an existing file is replaced.
    std::string temporary_;
    std::string target_;
    // The target that this save created; removed unless the save succeeds.
    std::string created_;
};

}  // namespace lptprog

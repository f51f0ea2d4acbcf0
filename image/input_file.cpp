#include "image/input_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace lptprog {

namespace {

// A UTF-8 byte order mark, as Windows editors write it first.
constexpr char BYTE_ORDER_MARK[] = "\xEF\xBB\xBF";
constexpr char ELF_MAGIC[] =
    "\x7F"
    "ELF";
constexpr std::size_t MAGIC_SIZE = sizeof ELF_MAGIC - 1;

// No Intel HEX file that the reader takes has this much white space before its first record:
// telling the format stops there, so that a stream of blanks that never ends is given to the
// ROM or EEP reader, which refuses its first line.
constexpr std::size_t MAX_LEADING_BLANKS = 1u << 20;

bool is_blank(int c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

InputFile::~InputFile()
{
    // The file was only read: closing it cannot lose anything.
    if (replay_ != nullptr) static_cast<void>(std::fclose(replay_));
    if (file_ != nullptr) static_cast<void>(std::fclose(file_));
}

bool InputFile::open(const char* name)
{
    file_ = std::fopen(name, "rb");
    if (file_ == nullptr) return false;
    // Each byte read here is kept, for the reader of the format it shows.
    auto next = [this] {
        const int c = std::fgetc(file_);
        if (c != EOF) start_ += static_cast<char>(c);
        return c;
    };
    int c = next();
    if (c == static_cast<unsigned char>(ELF_MAGIC[0])) {
        // As many bytes as go on matching the magic.
        while (start_.size() < MAGIC_SIZE && start_.back() == ELF_MAGIC[start_.size() - 1] &&
               next() != EOF) {
        }
        format_ = start_ == ELF_MAGIC ? InputFormat::ELF : InputFormat::MEMORY_FILE;
    } else {
        if (c == static_cast<unsigned char>(BYTE_ORDER_MARK[0]) &&
            next() == static_cast<unsigned char>(BYTE_ORDER_MARK[1]) &&
            next() == static_cast<unsigned char>(BYTE_ORDER_MARK[2])) {
            c = next();
        }
        while (is_blank(c) && start_.size() < MAX_LEADING_BLANKS) c = next();
        format_ = c == ':' ? InputFormat::INTEL_HEX : InputFormat::MEMORY_FILE;
    }
    if (std::ferror(file_)) {
        read_error_ = errno;
        format_.reset();
        // The next read tries again, and meets the error anew.
        std::clearerr(file_);
    }
    return true;
}

InputFile::Whole InputFile::read_whole(std::size_t limit, std::string& bytes)
{
    bytes = start_;
    char buffer[4096];
    std::size_t count = 0;
    while (bytes.size() <= limit && (count = std::fread(buffer, 1, sizeof buffer, file_)) > 0) {
        bytes.append(buffer, count);
    }
    if (bytes.size() > limit) return Whole::TOO_LARGE;
    return std::ferror(file_) ? Whole::FAILED : Whole::READ;
}

std::FILE* InputFile::from_start()
{
    static const cookie_io_functions_t replay_functions = {read_replay, nullptr, nullptr, nullptr};
    if (replay_ == nullptr) replay_ = fopencookie(this, "rb", replay_functions);
    return replay_;
}

ssize_t InputFile::read_replay(void* cookie, char* buffer, std::size_t size)
{
    InputFile& input = *static_cast<InputFile*>(cookie);
    if (input.replayed_ < input.start_.size()) {
        const std::size_t count = std::min(size, input.start_.size() - input.replayed_);
        std::memcpy(buffer, input.start_.data() + input.replayed_, count);
        input.replayed_ += count;
        return static_cast<ssize_t>(count);
    }
    const std::size_t count = std::fread(buffer, 1, size, input.file_);
    // errno tells the reader why.
    if (count == 0 && std::ferror(input.file_)) return -1;
    return static_cast<ssize_t>(count);
}

}  // namespace lptprog

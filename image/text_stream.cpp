#include "image/text_stream.h"

namespace lptprog {

namespace {
// The console system's end-of-file mark in text files.
constexpr int END_OF_FILE_MARK = 0x1A;
}  // namespace

TextReader::Result TextReader::read_line(char* buf, std::size_t limit)
{
    std::size_t length = 0;
    while (length < limit && !ended_) {
        const int c = std::getc(file_);
        if (c == EOF) {
            if (std::ferror(file_)) return Result::ERROR;
            ended_ = true;
        } else if (c == END_OF_FILE_MARK) {
            ended_ = true;
        } else if (c != '\r') {
            buf[length++] = static_cast<char>(c);
            if (c == '\n') break;
        }
    }
    buf[length] = '\0';
    return length == 0 && ended_ ? Result::END : Result::LINE;
}

bool write_text(std::FILE* file, const char* text)
{
    for (; *text != '\0'; ++text) {
        if (*text == '\n' && std::putc('\r', file) == EOF) return false;
        if (std::putc(*text, file) == EOF) return false;
    }
    return true;
}

}  // namespace lptprog

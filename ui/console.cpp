#include "ui/console.h"

#include <cerrno>

#include "process/stop_signals.h"

namespace lptprog {

int Console::read_char()
{
    for (;;) {
        stop_if_signalled();
        const int c = std::getc(input_);
        if (c != EOF) return c;
        const bool interrupted = std::ferror(input_) && errno == EINTR;
        // End of input and a stop signal often come together: a hang-up brings both.
        stop_if_signalled();
        if (!interrupted) return c;
        std::clearerr(input_);
    }
}

bool Console::read_line(char* buf, std::size_t capacity)
{
    std::fflush(stdout);
    int c = read_char();
    if (c == EOF) return false;
    std::size_t length = 0;
    while (c != EOF && c != '\n') {
        if (length < capacity) buf[length++] = static_cast<char>(c);
        c = read_char();
    }
    // A line typed with a DOS line end (CR LF) means the same as one with LF alone.
    if (length > 0 && buf[length - 1] == '\r') --length;
    buf[length] = '\0';
    return true;
}

}  // namespace lptprog

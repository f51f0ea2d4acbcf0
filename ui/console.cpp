#include "ui/console.h"

#include <cerrno>

#include "process/stop_signals.h"

namespace lptprog {

namespace {
std::FILE* input_stream = nullptr;
}  // namespace

int read_console_char()
{
    std::FILE* in = input_stream != nullptr ? input_stream : stdin;
    for (;;) {
        stop_if_signalled();
        const int c = std::getc(in);
        if (c != EOF) return c;
        const bool interrupted = std::ferror(in) && errno == EINTR;
        // End of input and a stop signal often come together: a hang-up brings both.
        stop_if_signalled();
        if (!interrupted) return c;
        std::clearerr(in);
    }
}

void set_console_input(std::FILE* input)
{
    input_stream = input;
}

bool read_console_line(char* buf, std::size_t capacity)
{
    std::fflush(stdout);
    int c = read_console_char();
    if (c == EOF) return false;
    std::size_t length = 0;
    while (c != EOF && c != '\n') {
        if (length < capacity) buf[length++] = static_cast<char>(c);
        c = read_console_char();
    }
    // A line typed with a DOS line end (CR LF) means the same as one with LF alone.
    if (length > 0 && buf[length - 1] == '\r') --length;
    buf[length] = '\0';
    return true;
}

void reset_console_state()
{
    input_stream = nullptr;
}

}  // namespace lptprog

#include "ui/console.h"

#include <algorithm>
#include <cerrno>

#include "process/stop_signals.h"

namespace lptprog {

namespace {

// The descriptor that a read of `input` can block on, or -1 for a stream that never blocks (a
// string's). The wait before each read watches the descriptor alone, so the stream is made
// unbuffered: stdio then reads a byte at a time and never holds bytes of its own that the wait
// would not see. Answers are short lines; the single bytes cost nothing.
int waitable_descriptor(std::FILE* input)
{
    const int descriptor = fileno(input);
    if (descriptor < 0 || std::setvbuf(input, nullptr, _IONBF, 0) != 0) return -1;
    return descriptor;
}

}  // namespace

Console::Console(std::FILE* input) : input_(input), descriptor_(waitable_descriptor(input)) {}

int Console::read_char()
{
    for (;;) {
        if (descriptor_ >= 0) {
            wait_for_input(descriptor_);
        } else {
            stop_if_signalled();
        }
        const int c = std::getc(input_);
        if (c != EOF) return c;
        const bool interrupted = std::ferror(input_) && errno == EINTR;
        // End of input and a stop signal often come together: a hang-up brings both.
        stop_if_signalled();
        if (!interrupted) return c;
        std::clearerr(input_);
    }
}

std::optional<LineRead> Console::read_whole_line(char* buf, std::size_t capacity)
{
    std::fflush(stdout);
    int c = read_char();
    if (c == EOF) return std::nullopt;
    LineRead line = {0, false, EOF};
    for (; c != EOF; c = read_char()) {
        if (c == '\n') {
            line.ended = true;
            break;
        }
        if (line.length < capacity) buf[line.length] = static_cast<char>(c);
        ++line.length;
        line.last = c;
    }
    buf[std::min(line.length, capacity)] = '\0';
    return line;
}

bool Console::read_line(char* buf, std::size_t capacity)
{
    const std::optional<LineRead> line = read_whole_line(buf, capacity);
    if (!line) return false;
    const std::size_t kept = std::min(line->length, capacity);
    // A line typed with a DOS line end (CR LF) means the same as one with LF alone.
    if (kept > 0 && buf[kept - 1] == '\r') buf[kept - 1] = '\0';
    return true;
}

}  // namespace lptprog

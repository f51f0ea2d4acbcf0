// One way for every layer to report: a failure, a note for the operator, a line of the debug
// trace or a progress mark, each on the stream the program has always used for it. The program
// object holds the one reporter of a run and hands it down with the link; the port backends get
// it when they are made, before the run starts.
#pragma once

#include <cstdarg>
#include <cstdio>

namespace lptprog {

enum class ReportLevel {
    // A failure: the error stream.
    ERROR,
    // What the operator is told of a run going as it should, and the results it shows: standard
    // output.
    NOTE,
    // The debug trace (-d, DEBUG): standard output, and only while tracing is on.
    TRACE,
    // A mark of a long operation's progress (a burn's dots): standard output, without a line end
    // of its own.
    PROGRESS,
};

class Reporter {
public:
    // The streams a test may set; the program's are standard output and the error stream.
    explicit Reporter(std::FILE* out = stdout, std::FILE* err = stderr) : out_(out), err_(err) {}
    Reporter(const Reporter&) = delete;
    Reporter& operator=(const Reporter&) = delete;

    // A text printed as printf prints it, on the level's stream. Nothing is flushed that the C
    // library would not flush: the order of the two streams stays as the program has always had it.
    void report(ReportLevel level, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void vreport(ReportLevel level, const char* format, std::va_list args)
        __attribute__((format(printf, 3, 0)));

    void error(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void note(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void trace(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void progress(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Sends on what the output stream holds, so that a report on the error stream that follows
    // shows after it where both streams reach one terminal.
    void flush_output() { std::fflush(out_); }

    // Set by -d and toggled by DEBUG: whether trace lines are printed.
    bool tracing = false;

private:
    std::FILE* out_;
    std::FILE* err_;
};

}  // namespace lptprog

// How the ROM and EEP file operations and every save report, through the run's reporter. lptprog
// prints a bad line's report on standard output and a file's failure on the error stream, as its
// operators know them; lptprog-conv, which reuses the reader and the save, wants every report on
// the error stream, led by its own name.
#pragma once

#include "process/reporter.h"

namespace lptprog {

struct FileReports {
    Reporter& reporter;
    // Leads the first line of each report; empty for the programmer.
    const char* lead = "";
    // The report of a bad line goes to the error stream instead of standard output.
    bool lines_to_error_stream = false;
    // The debug trace: each line of the right length is echoed on standard output as it is read.
    bool echo_lines = false;

    // The level a bad line is reported at.
    ReportLevel line_level() const
    {
        return lines_to_error_stream ? ReportLevel::ERROR : ReportLevel::NOTE;
    }
};

enum class FileFailure { OPEN_INPUT, READ_INPUT, OPEN_OUTPUT, WRITE_OUTPUT };

// "Cannot open input file ...!" or its like for the failure, led by the reports' lead, then the
// system's report of error for the name as perror prints it (the name, a colon, the description),
// both as errors.
void report_file_failure(const FileReports& reports, FileFailure failure, const char* name,
                         int error);

}  // namespace lptprog

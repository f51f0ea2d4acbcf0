// The reports of the ROM and EEP file operations and of every save, and where they go. lptprog
// prints a bad line's report on standard output and a file's failure on the error stream, as its
// operators know them; lptprog-conv, which reuses the reader and the save, wants every report on
// the error stream, led by its own name.
#pragma once

#include <cstdio>

namespace lptprog {

// From now on every report goes to the error stream, its first line led by `lead`.
void lead_file_reports(const char* lead);

// The programmer's own: no lead, a bad line's report on standard output.
void reset_file_reports();

// Where the report of a bad line goes.
std::FILE* line_report_stream();

// What leads the first line of each report; empty for the programmer.
const char* report_lead();

enum class FileFailure { OPEN_INPUT, READ_INPUT, OPEN_OUTPUT, WRITE_OUTPUT };

// "Cannot open input file ...!" or its like for the failure, then the system's report of error
// for the name (the name, a colon, the description), both on the error stream.
void report_file_failure(FileFailure failure, const char* name, int error);

}  // namespace lptprog

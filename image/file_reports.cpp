#include "image/file_reports.h"

#include <cerrno>

namespace lptprog {

namespace {

const char* lead = "";
bool lines_to_error_stream = false;

const char* failure_message(FileFailure failure)
{
    switch (failure) {
        case FileFailure::OPEN_INPUT:
            return "Cannot open input file %s!\n";
        case FileFailure::READ_INPUT:
            return "Cannot read input file %s!\n";
        case FileFailure::OPEN_OUTPUT:
            return "Cannot open output file %s!\n";
        case FileFailure::WRITE_OUTPUT:
            break;
    }
    return "Cannot write output file %s!\n";
}

}  // namespace

void lead_file_reports(const char* text)
{
    lead = text;
    lines_to_error_stream = true;
}

void reset_file_reports()
{
    lead = "";
    lines_to_error_stream = false;
}

std::FILE* line_report_stream()
{
    return lines_to_error_stream ? stderr : stdout;
}

const char* report_lead()
{
    return lead;
}

void report_file_failure(FileFailure failure, const char* name, int error)
{
    std::fputs(lead, stderr);
    std::fprintf(stderr, failure_message(failure), name);
    errno = error;
    std::perror(name);
}

}  // namespace lptprog

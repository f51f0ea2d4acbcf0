#include "image/file_reports.h"

#include <cerrno>

namespace lptprog {

namespace {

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

void report_file_failure(const FileReports& reports, FileFailure failure, const char* name,
                         int error)
{
    std::fputs(reports.lead, stderr);
    std::fprintf(stderr, failure_message(failure), name);
    errno = error;
    std::perror(name);
}

}  // namespace lptprog

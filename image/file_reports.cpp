#include "image/file_reports.h"

#include <cstring>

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
    Reporter& reporter = reports.reporter;
    reporter.error("%s", reports.lead);
    reporter.error(failure_message(failure), name);
    // perror leaves the colon out after an empty name.
    if (name[0] != '\0') reporter.error("%s: ", name);
    reporter.error("%s\n", std::strerror(error));
}

}  // namespace lptprog

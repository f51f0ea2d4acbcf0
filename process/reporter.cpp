#include "process/reporter.h"

namespace lptprog {

void Reporter::vreport(ReportLevel level, const char* format, std::va_list args)
{
    switch (level) {
        case ReportLevel::ERROR:
            std::vfprintf(err_, format, args);
            return;
        case ReportLevel::TRACE:
            if (!tracing) return;
            std::vfprintf(out_, format, args);
            return;
        case ReportLevel::NOTE:
        case ReportLevel::PROGRESS:
            std::vfprintf(out_, format, args);
            return;
    }
}

void Reporter::report(ReportLevel level, const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    vreport(level, format, args);
    va_end(args);
}

void Reporter::flush()
{
    std::fflush(out_);
}

#define LPTPROG_REPORT_AT(name, level)           \
    void Reporter::name(const char* format, ...) \
    {                                            \
        std::va_list args;                       \
        va_start(args, format);                  \
        vreport(level, format, args);            \
        va_end(args);                            \
    }

LPTPROG_REPORT_AT(error, ReportLevel::ERROR)
LPTPROG_REPORT_AT(note, ReportLevel::NOTE)
LPTPROG_REPORT_AT(trace, ReportLevel::TRACE)
LPTPROG_REPORT_AT(progress, ReportLevel::PROGRESS)

#undef LPTPROG_REPORT_AT

}  // namespace lptprog

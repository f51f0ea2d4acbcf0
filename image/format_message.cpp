#include "image/format_message.h"

#include <cstdarg>
#include <cstdio>

namespace lptprog {

std::string format_message(const char* format, ...)
{
    char text[160];
    std::va_list args;
    va_start(args, format);
    static_cast<void>(std::vsnprintf(text, sizeof text, format, args));
    va_end(args);
    return text;
}

}  // namespace lptprog

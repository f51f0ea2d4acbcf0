#include "process/program_name.h"

#include <cstring>

namespace lptprog {

const char* program_name_from(const char* argv0)
{
    if (argv0 == nullptr) return "";
    const char* name = argv0;
    if (const char* slash = std::strrchr(name, '/')) name = slash + 1;
    if (const char* backslash = std::strrchr(name, '\\')) name = backslash + 1;
    return name;
}

}  // namespace lptprog

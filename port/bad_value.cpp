#include "port/bad_value.h"

namespace lptprog {

std::string bad_value(const std::string& variable, const std::string& value,
                      const std::string& reason)
{
    return variable + ": bad value \"" + value + "\" (" + reason + ")";
}

}  // namespace lptprog

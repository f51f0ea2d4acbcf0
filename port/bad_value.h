// The one wording of a malformed setting, for every variable that the programs and the bench
// read from their environment.
#pragma once

#include <string>

namespace lptprog {

// "<variable>: bad value \"<value>\" (<reason>)", without a line end.
std::string bad_value(const std::string& variable, const std::string& value,
                      const std::string& reason);

}  // namespace lptprog

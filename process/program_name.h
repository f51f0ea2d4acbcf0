// The program's name in messages: the name under which it was started.
#pragma once

namespace lptprog {

// argv[0] after its last "/" and then after its last backslash; "" for none.
const char* program_name_from(const char* argv0);

}  // namespace lptprog

// The command-line options: each text maps to a row that performs the option at once.
#pragma once

#include <cstddef>

#include "ui/program.h"

namespace lptprog {

// `option` is the argument that matched; `args` the arguments the row consumes after it.
using OptionAction = void (*)(Program& program, const char* option, char* const* args);

struct OptionRow {
    const char* text;
    // 0: the whole argument must equal text; n: only its first n characters are compared.
    std::size_t match_length;
    // Arguments that must follow the option.
    int needs;
    OptionAction run;
};

// The first row that matches `argument`, in the table's order, or nullptr.
const OptionRow* find_option(const char* argument);

}  // namespace lptprog

// The command-line options: each text maps to a row that performs the option at once, and holds
// the option's line of the usage text.
#pragma once

#include <cstddef>
#include <vector>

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
    // The usage text's line: the option as it is written, with its arguments, and what it does;
    // both nullptr for an option that the usage text does not list.
    const char* synopsis;
    const char* help;
};

// Every row, in the order of the usage text.
const std::vector<OptionRow>& option_rows();

// The first row that matches `argument`, in the table's order, or nullptr.
const OptionRow* find_option(const char* argument);

}  // namespace lptprog

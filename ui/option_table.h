// The command-line options: each text maps to a row that performs the option at once, and holds
// the option's line of the usage text.
#pragma once

#include <cstddef>
#include <vector>

#include "ui/program.h"

namespace lptprog {

// `option` is the argument that matched; `args` the arguments the row consumes after it, followed
// by the rest of the command line and a null pointer, as in argv.
using OptionAction = void (*)(Program& program, const char* option, char* const* args);

// `needs` of a row that takes every argument up to the next one that begins with "-", however
// many: the row itself says how many it wants.
constexpr int UP_TO_NEXT_OPTION = -1;

struct OptionRow {
    const char* text;
    // 0: the whole argument must equal text; n: only its first n characters are compared.
    std::size_t match_length;
    // Arguments that must follow the option, or UP_TO_NEXT_OPTION.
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

// How many of `args` (ending with a null pointer) come before the first that begins with "-".
int values_before_next_option(char* const* args);

}  // namespace lptprog

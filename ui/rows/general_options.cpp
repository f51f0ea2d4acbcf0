#include "ui/rows/general_options.h"

#include <cctype>
#include <cstdio>

#include "link/cable.h"
#include "process/debug_mode.h"
#include "process/end_program.h"
#include "ui/startup.h"
#include "ui/usage.h"

namespace lptprog {

std::int16_t option_number(const char* text)
{
    while (std::isspace(static_cast<unsigned char>(*text))) ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    // Accumulating modulo 2^16 keeps exactly the 16 bits that are used, however long the number.
    std::uint16_t value = 0;
    while (std::isdigit(static_cast<unsigned char>(*text))) {
        value = static_cast<std::uint16_t>(value * 10 + (*text++ - '0'));
    }
    if (negative) value = static_cast<std::uint16_t>(0 - value);
    return static_cast<std::int16_t>(value);
}

void option_debug(const char*, char* const*)
{
    debug_mode = 1;
}

void option_delay_factor(const char* option, char* const*)
{
    delay_factor = option_number(option + 2);
    if (delay_factor <= 0) usage();
}

void option_lpt(const char* option, char* const*)
{
    lpt_number = option_number(option + 4);
    if (lpt_number < 0 || lpt_number > 2) {
        std::fprintf(stderr, "%s: no such LPT port (%s)!  Use -lpt0, -lpt1 or -lpt2.\n", prog_name,
                     option);
        end_program(1);
    }
    port_base = find_cable(lpt_number);
}

void option_help(const char*, char* const*)
{
    print_usage(stdout);
    end_program(0);
}

void option_version(const char*, char* const*)
{
    std::printf("%s %s\n", prog_name, LPTPROG_VERSION);
    end_program(0);
}

}  // namespace lptprog

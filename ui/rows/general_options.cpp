#include "ui/rows/general_options.h"

#include <cctype>
#include <cstdio>

#include "link/cable.h"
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

void option_debug(Program& program, const char*, char* const*)
{
    program.reporter.tracing = true;
}

void option_delay_factor(Program& program, const char* option, char* const*)
{
    program.link.delay_factor = option_number(option + 2);
    if (program.link.delay_factor <= 0) usage(program);
}

// The cable is searched on that port at once, even when one was located before.
void option_lpt(Program& program, const char* option, char* const*)
{
    program.link.lpt_number = option_number(option + 4);
    if (program.link.lpt_number < 0 || program.link.lpt_number > 2) {
        std::fprintf(stderr, "%s: no such LPT port (%s)!  Use -lpt0, -lpt1 or -lpt2.\n",
                     program.prog_name, option);
        program.end(1);
    }
    if (!find_cable(program.link)) program.end(1);
}

void option_help(Program& program, const char*, char* const*)
{
    print_usage(program, stdout);
    program.end(0);
}

void option_version(Program& program, const char*, char* const*)
{
    std::printf("%s %s\n", program.prog_name, LPTPROG_VERSION);
    program.end(0);
}

}  // namespace lptprog

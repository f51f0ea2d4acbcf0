#include "ui/usage.h"

#include <cstdio>
#include <string>

#include "ui/option_table.h"

namespace lptprog {

void usage(Program& program)
{
    print_usage(program, stderr);
    program.end(1);
}

void print_usage(const Program& program, std::FILE* stream)
{
    std::string text = "usage: " + std::string(program.prog_name) + " [options]\noptions:\n";
    for (const OptionRow& row : option_rows()) {
        // --help and --version only tell about the program: the text does not list them.
        if (row.help == nullptr) continue;
        char line[128];
        // The texts are the table's own, far shorter than the line: nothing can be cut.
        static_cast<void>(
            std::snprintf(line, sizeof line, "   %-10s - %s\n", row.synopsis, row.help));
        text += line;
    }
    // One write, as the text is one message.
    std::fputs(text.c_str(), stream);
}

}  // namespace lptprog

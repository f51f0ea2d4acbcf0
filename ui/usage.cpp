#include "ui/usage.h"

#include <cstdio>
#include <string>

#include "ui/option_table.h"

namespace lptprog {

void usage(const Program& program)
{
    std::string text = "usage: " + std::string(program.prog_name) + " [options]\noptions:\n";
    for (const OptionRow& row : option_rows()) {
        char line[128];
        // The texts are the table's own, far shorter than the line: nothing can be cut.
        static_cast<void>(
            std::snprintf(line, sizeof line, "   %-10s - %s\n", row.synopsis, row.help));
        text += line;
    }
    // One write, as the text is one message.
    std::fputs(text.c_str(), stderr);
    program.end(1);
}

}  // namespace lptprog

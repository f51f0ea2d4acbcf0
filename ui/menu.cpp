#include "ui/menu.h"

#include <cctype>
#include <cstdio>

#include "ui/command_table.h"
#include "ui/console.h"

namespace lptprog {
namespace {

void display_menu()
{
    std::printf("\n");
    for (const CommandRow& row : command_rows()) {
        if (row.description != nullptr) std::printf(" %-2s - %s\n", row.text, row.description);
    }
    std::printf("\n");
}

void upper_case(char* text)
{
    for (; *text != '\0'; ++text) {
        if (*text >= 'a' && *text <= 'z') *text = static_cast<char>(*text - 'a' + 'A');
    }
}

}  // namespace

void run_menu(Program& program)
{
    display_menu();
    for (;;) {
        std::fflush(stderr);
        std::printf("Enter command: ");
        char line[LINE_BUF_SIZE + 1] = {};
        // With no more input there is no one left to answer: end as "Q" would, minus its text.
        if (!program.console.read_line(line, LINE_BUF_SIZE)) program.end(0);
        upper_case(line);
        if (line[0] == '\0') {
            display_menu();
            continue;
        }
        if (const CommandRow* row = find_command(line)) {
            row->run(program);
        } else {
            std::printf("Unknown command (%s)!%c\n", line, '\a');
        }
    }
}

}  // namespace lptprog

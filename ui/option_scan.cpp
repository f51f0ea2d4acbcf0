#include "ui/option_scan.h"

#include <cstdio>

#include "ui/option_table.h"
#include "ui/usage.h"

namespace lptprog {

int scan_options(Program& program, int argc, char** argv)
{
    int next = 1;
    while (next < argc && argv[next][0] == '-') {
        const char* option = argv[next];
        const OptionRow* row = find_option(option);
        if (row == nullptr) {
            std::fprintf(stderr, "%s: unknown option (%s)!\n", program.prog_name, option);
            usage(program);
        }
        // Following arguments are taken as they stand, even when they begin with "-".
        const int takes = row->needs == UP_TO_NEXT_OPTION
                              ? values_before_next_option(argv + next + 1)
                              : row->needs;
        if (argc - (next + 1) < takes) usage(program);
        row->run(program, option, argv + next + 1);
        // Nothing is left to do once the cable has failed: the row has said what it could not do.
        if (program.link.failed()) program.end(1);
        next += 1 + takes;
    }
    return next;
}

}  // namespace lptprog

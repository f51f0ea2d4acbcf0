#include "ui/usage.h"

#include <cstdio>

#include "link/cable.h"
#include "process/end_program.h"
#include "ui/startup.h"

namespace lptprog {

void usage()
{
    print_usage(stderr);
    end_program(1);
}

void print_usage(std::FILE* stream)
{
    // The default shown is the start value, whatever an earlier -x has set.
    std::fprintf(stream,
                 "usage: %s [options]\n"
                 "options:\n"
                 "   -d         - set debug mode\n"
                 "   -lptx      - look for program cable on parallel port LPTx\n"
                 "   -xNNN      - program delay factor (default %ld)\n"
                 "   -ce        - Chip Erase\n"
                 "   -en        - Enable chip (deassert RESET)\n"
                 "   -lp file   - Load Program memory from file\n"
                 "   -le file   - Load EEPROM memory from file\n"
                 "   -sp file   - Save Program memory to file\n"
                 "   -se file   - Save EEPROM memory to file\n"
                 "   -dp n1 n2  - Display Program memory in range n1...n2\n"
                 "   -de n1 n2  - Display EEPROM memory in range n1...n2\n"
                 "   -dd        - Display Device codes\n"
                 "   -ap addr w - Alter Program memory at addr with  16-bit word w\n"
                 "   -ae addr b - Alter EEPROM memory at addr with 8-bit byte b\n"
                 "   -wp        - Write Protect Program/EEPROM memory\n"
                 "   -rp        - Read/write Protect Program/EEPROM memory\n",
                 prog_name, static_cast<long>(DEFAULT_DELAY_FACTOR));
}

}  // namespace lptprog

#include "ui/usage.h"

#include <cstdio>

#include "link/link.h"

namespace lptprog {

void usage(const Program& program)
{
    // The default shown is the start value, whatever an earlier -x has set.
    std::fprintf(stderr,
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
                 program.prog_name, static_cast<long>(DEFAULT_DELAY_FACTOR));
    program.end(1);
}

}  // namespace lptprog

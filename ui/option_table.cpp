#include "ui/option_table.h"

#include <cstring>
#include <string>

#include "link/link.h"
#include "ui/rows/alter_rows.h"
#include "ui/rows/device_rows.h"
#include "ui/rows/file_rows.h"
#include "ui/rows/fuse_rows.h"
#include "ui/rows/general_options.h"
#include "ui/rows/listing_rows.h"
#include "ui/rows/programming_mode_rows.h"

namespace lptprog {
namespace {

bool matches(const OptionRow& row, const char* argument)
{
    if (row.match_length == 0) return std::strcmp(argument, row.text) == 0;
    return std::strncmp(argument, row.text, row.match_length) == 0;
}

}  // namespace

const std::vector<OptionRow>& option_rows()
{
    // The default shown is the start value, whatever an earlier -x has set.
    static const std::string delay_factor_help =
        "program delay factor (default " + std::to_string(DEFAULT_DELAY_FACTOR) + ")";
    // The first match decides: "-lpt..." and "-x..." are matched by their beginning, and no other
    // row begins with either ("-lp" alone is not "-lpt").
    static const std::vector<OptionRow> rows = {
        {"-d", 0, 0, option_debug, "-d", "set debug mode"},
        {"-lpt", 4, 0, option_lpt, "-lptx", "look for program cable on parallel port LPTx"},
        {"-x", 2, 0, option_delay_factor, "-xNNN", delay_factor_help.c_str()},
        {"-ce", 0, 0, option_chip_erase, "-ce", "Chip Erase"},
        {"-en", 0, 0, option_enable, "-en", "Enable chip (deassert RESET)"},
        {"-lp", 0, 1, option_load_program, "-lp file", "Load Program memory from file"},
        {"-le", 0, 1, option_load_eeprom, "-le file", "Load EEPROM memory from file"},
        {"-sp", 0, 1, option_save_program, "-sp file", "Save Program memory to file"},
        {"-se", 0, 1, option_save_eeprom, "-se file", "Save EEPROM memory to file"},
        {"-dp", 0, 2, option_list_program, "-dp n1 n2", "Display Program memory in range n1...n2"},
        {"-de", 0, 2, option_list_eeprom, "-de n1 n2", "Display EEPROM memory in range n1...n2"},
        {"-dd", 0, 0, option_device_codes, "-dd", "Display Device codes"},
        {"-ap", 0, 2, option_alter_program, "-ap addr w",
         "Alter Program memory at addr with  16-bit word w"},
        {"-ae", 0, 2, option_alter_eeprom, "-ae addr b",
         "Alter EEPROM memory at addr with 8-bit byte b"},
        {"-wp", 0, 0, option_write_protect, "-wp", "Write Protect Program/EEPROM memory"},
        {"-rp", 0, 0, option_read_protect, "-rp", "Read/write Protect Program/EEPROM memory"},
        {"-df", 0, 0, option_display_fuses, "-df", "Display Fuse bits"},
        {"-wf", 0, UP_TO_NEXT_OPTION, option_write_fuses, "-wf bytes",
         "Write Fuse bits low high [extended] (hex)"},
        {"--help", 0, 0, option_help, nullptr, nullptr},
        {"--version", 0, 0, option_version, nullptr, nullptr},
    };
    return rows;
}

const OptionRow* find_option(const char* argument)
{
    for (const OptionRow& row : option_rows()) {
        if (matches(row, argument)) return &row;
    }
    return nullptr;
}

int values_before_next_option(char* const* args)
{
    int count = 0;
    while (args[count] != nullptr && args[count][0] != '-') ++count;
    return count;
}

}  // namespace lptprog

#include "ui/option_table.h"

#include <cstring>
#include <iterator>

#include "ui/rows/alter_rows.h"
#include "ui/rows/device_rows.h"
#include "ui/rows/file_rows.h"
#include "ui/rows/general_options.h"
#include "ui/rows/listing_rows.h"
#include "ui/rows/programming_mode_rows.h"

namespace lptprog {
namespace {

// Order matters: the first match decides, so "-x..." and "-lpt..." are taken before the
// whole-argument rows (and "-lp" alone is not "-lpt").
const OptionRow option_table[] = {
    {"-d", 0, 0, option_debug},          {"-x", 2, 0, option_delay_factor},
    {"-lpt", 4, 0, option_lpt},          {"-ce", 0, 0, option_chip_erase},
    {"-en", 0, 0, option_enable},        {"-lp", 0, 1, option_load_program},
    {"-le", 0, 1, option_load_eeprom},   {"-sp", 0, 1, option_save_program},
    {"-se", 0, 1, option_save_eeprom},   {"-dp", 0, 2, option_list_program},
    {"-de", 0, 2, option_list_eeprom},   {"-dd", 0, 0, option_device_codes},
    {"-ap", 0, 2, option_alter_program}, {"-ae", 0, 2, option_alter_eeprom},
    {"-wp", 0, 0, option_write_protect}, {"-rp", 0, 0, option_read_protect},
    {"--help", 0, 0, option_help},       {"--version", 0, 0, option_version},
};

bool matches(const OptionRow& row, const char* argument)
{
    if (row.match_length == 0) return std::strcmp(argument, row.text) == 0;
    return std::strncmp(argument, row.text, row.match_length) == 0;
}

}  // namespace

const OptionRow* find_option(const char* argument)
{
    for (const OptionRow& row : option_table) {
        if (matches(row, argument)) return &row;
    }
    return nullptr;
}

}  // namespace lptprog

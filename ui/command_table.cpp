#include "ui/command_table.h"

#include <cstdio>
#include <cstring>

#include "link/cable.h"
#include "ui/rows/alter_rows.h"
#include "ui/rows/device_rows.h"
#include "ui/rows/file_rows.h"
#include "ui/rows/listing_rows.h"
#include "ui/rows/programming_mode_rows.h"

namespace lptprog {
namespace {

void command_debug(Program& program)
{
    program.link.debug = !program.link.debug;
    std::printf("debug %s\n", program.link.debug ? "on" : "off");
}

void command_quit(Program& program)
{
    assert_reset(program.link);
    std::printf("Reset is active\n");
    program.end(0);
}

const CommandRow command_table[] = {
    {"CE", command_chip_erase},    {"WL", command_write_lock_bits}, {"LP", command_load_program},
    {"LE", command_load_eeprom},   {"SP", command_save_program},    {"SE", command_save_eeprom},
    {"DP", command_list_program},  {"DE", command_list_eeprom},     {"DD", command_device_codes},
    {"AP", command_alter_program}, {"AE", command_alter_eeprom},    {"DEBUG", command_debug},
    {"Q", command_quit},
};

}  // namespace

const CommandRow* find_command(const char* line)
{
    for (const CommandRow& row : command_table) {
        if (std::strcmp(line, row.text) == 0) return &row;
    }
    return nullptr;
}

}  // namespace lptprog

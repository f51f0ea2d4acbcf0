#include "ui/command_table.h"

#include <cstdio>
#include <cstring>

#include "link/cable.h"
#include "ui/rows/alter_rows.h"
#include "ui/rows/device_rows.h"
#include "ui/rows/file_rows.h"
#include "ui/rows/fuse_rows.h"
#include "ui/rows/listing_rows.h"
#include "ui/rows/programming_mode_rows.h"

namespace lptprog {
namespace {

void command_debug(Program& program)
{
    program.reporter.tracing = !program.reporter.tracing;
    std::printf("debug %s\n", program.reporter.tracing ? "on" : "off");
}

void command_quit(Program& program)
{
    // A cable that has failed holds RESET at whatever level it was left: the failure has been
    // reported, and the end's status tells it.
    if (assert_reset(program.link)) std::printf("Reset is active\n");
    program.end(0);
}

}  // namespace

const std::vector<CommandRow>& command_rows()
{
    static const std::vector<CommandRow> rows = {
        {"CE", command_chip_erase, "Chip Erase"},
        {"WL", command_write_lock_bits, "Write Lock bits"},
        {"LP", command_load_program, "Load Program memory from file"},
        {"LE", command_load_eeprom, "Load EEPROM memory from file"},
        {"SP", command_save_program, "Save Program memory to file"},
        {"SE", command_save_eeprom, "Save EEPROM memory to file"},
        {"DP", command_list_program, "Display Program memory"},
        {"DE", command_list_eeprom, "Display EEPROM memory"},
        {"DD", command_device_codes, "Display Device codes"},
        {"AP", command_alter_program, "Alter Program memory"},
        {"AE", command_alter_eeprom, "Alter EEPROM memory"},
        {"DF", command_display_fuses, "Display Fuse bits"},
        {"WF", command_write_fuses, "Write Fuse bits"},
        // A switch for whoever debugs the cable, left out of the menu.
        {"DEBUG", command_debug, nullptr},
        {"Q", command_quit, "Quit program"},
    };
    return rows;
}

const CommandRow* find_command(const char* line)
{
    for (const CommandRow& row : command_rows()) {
        if (std::strcmp(line, row.text) == 0) return &row;
    }
    return nullptr;
}

}  // namespace lptprog

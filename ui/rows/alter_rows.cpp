#include "ui/rows/alter_rows.h"

#include <cstdint>

#include "burn/burn.h"
#include "device/memory_map.h"
#include "image/memory_kind.h"
#include "ui/mem_range.h"
#include "ui/rows/alter_dialogue.h"

namespace lptprog {

namespace {

// args[0] is the address (C conventions), args[1] the value (hexadecimal). The address is
// checked against the memory of the chip's part, so the chip is asked first; the image is left
// alone. A refused text or a failed write ends the program with status 1.
void alter_from_arguments(Program& program, MemoryKind kind, const MemoryMap& cells,
                          char* const* args)
{
    enter_programming_mode(program);
    std::uint16_t address = 0;
    std::uint16_t value = 0;
    if (!get_mem_value(program.console, program.reporter.tracing, "", args[0], 0, 0,
                       program.memory(kind).last_address(), &address, program.address_reading())) {
        program.end(1);
    }
    if (!get_mem_value(program.console, program.reporter.tracing, "", args[1], 16, 0,
                       cells.max_value, &value)) {
        program.end(1);
    }
    if (!write_image_word(program.link, program.part(), program.eeprom_write, kind, address,
                          value)) {
        program.end(1);
    }
}

}  // namespace

void option_alter_program(Program& program, const char*, char* const* args)
{
    alter_from_arguments(program, MemoryKind::FILE_PROGRAM, PROGRAM_MAP, args);
}

void option_alter_eeprom(Program& program, const char*, char* const* args)
{
    alter_from_arguments(program, MemoryKind::FILE_EEPROM, EEPROM_MAP, args);
}

// The menu goes back to its prompt whatever the outcome: the operation has printed its own
// messages.
void command_alter_program(Program& program)
{
    static_cast<void>(alter_program_memory(program));
}

void command_alter_eeprom(Program& program)
{
    static_cast<void>(alter_eeprom_memory(program));
}

}  // namespace lptprog

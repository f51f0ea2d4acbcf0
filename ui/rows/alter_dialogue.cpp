#include "ui/rows/alter_dialogue.h"

#include "burn/alter.h"
#include "device/memory_map.h"
#include "image/memory_kind.h"
#include "ui/mem_range.h"

namespace lptprog {

namespace {

struct AlterPrompts {
    MemoryKind kind;
    const MemoryMap& cells;
    const char* address_name;
    const char* value_name;
};

constexpr AlterPrompts program_prompts = {MemoryKind::FILE_PROGRAM, PROGRAM_MAP,
                                          "Flash memory write address", "16-bit word to write"};
constexpr AlterPrompts eeprom_prompts = {MemoryKind::FILE_EEPROM, EEPROM_MAP,
                                         "EEPROM write address", "8-bit byte to write"};

bool alter_memory(Program& program, const AlterPrompts& prompts)
{
    std::uint16_t address = 0;
    std::uint16_t value = 0;
    if (!get_mem_value(program.console, program.reporter.tracing, prompts.address_name, nullptr, 0,
                       0, program.memory(prompts.kind).last_address(), &address,
                       program.address_reading()) ||
        !get_mem_value(program.console, program.reporter.tracing, prompts.value_name, nullptr, 16,
                       0, prompts.cells.max_value, &value)) {
        return false;
    }
    return alter_image_word(program.link, program.part(), program.eeprom_write, prompts.kind,
                            program.mem_image, address, value);
}

}  // namespace

bool alter_program_memory(Program& program)
{
    return alter_memory(program, program_prompts);
}

bool alter_eeprom_memory(Program& program)
{
    return alter_memory(program, eeprom_prompts);
}

}  // namespace lptprog

#include "image/alter.h"

#include "device/read_out.h"
#include "image/burn.h"
#include "image/memory_image.h"
#include "image/memory_kind.h"
#include "ui/mem_range.h"

namespace lptprog {

namespace {

struct AlterPrompts {
    std::int16_t kind;
    const char* address_name;
    std::uint16_t last_address;
    const char* value_name;
    std::uint16_t max_value;
};

constexpr AlterPrompts program_prompts = {FILE_PROGRAM, "Flash memory write address",
                                          PROGRAM_LAST_ADDRESS, "16-bit word to write", 0xFFFF};
constexpr AlterPrompts eeprom_prompts = {FILE_EEPROM, "EEPROM write address", EEPROM_LAST_ADDRESS,
                                         "8-bit byte to write", 0xFF};

std::int16_t alter_memory(const AlterPrompts& prompts)
{
    std::uint16_t address = 0;
    std::uint16_t value = 0;
    if (!get_mem_range(prompts.address_name, nullptr, nullptr, 0, 0, prompts.last_address, &address,
                       nullptr) ||
        !get_mem_range(prompts.value_name, nullptr, nullptr, 16, 0, prompts.max_value, &value,
                       nullptr)) {
        return 0;
    }
    mem_image[address] = value;
    return write_image_word(prompts.kind, address, value) ? 1 : 0;
}

}  // namespace

std::int16_t alter_program_memory()
{
    return alter_memory(program_prompts);
}

std::int16_t alter_eeprom_memory()
{
    return alter_memory(eeprom_prompts);
}

}  // namespace lptprog

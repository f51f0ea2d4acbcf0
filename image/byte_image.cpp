#include "image/byte_image.h"

#include "image/format_message.h"

namespace lptprog {

namespace {
constexpr std::uint8_t ERASED_BYTE = 0xFF;
}  // namespace

DeviceMemory device_memory(MemoryKind kind, const Part& part)
{
    if (kind == MemoryKind::FILE_PROGRAM) {
        return {kind, PROGRAM_MAP.cell_bytes, part.flash_words, "program memory", "word", 6, &part};
    }
    return {kind, EEPROM_MAP.cell_bytes, part.eeprom_bytes, "EEPROM", "byte", 4, &part};
}

const DeviceMemory PROGRAM_MEMORY = device_memory(MemoryKind::FILE_PROGRAM, default_part());
const DeviceMemory EEPROM_MEMORY = device_memory(MemoryKind::FILE_EEPROM, default_part());

std::string memory_holds(const DeviceMemory& memory)
{
    std::string text = format_message("%s holds %zu bytes", memory.name, memory.bytes());
    if (!memory.part->keeps_original_behaviour) {
        text += format_message(" on the %s", memory.part->name);
    }
    return text;
}

LinkedWindow linked_window(const DeviceMemory& memory)
{
    if (memory.kind == MemoryKind::FILE_EEPROM) {
        return {AVR_GCC_EEPROM_ADDRESS, AVR_GCC_FUSE_ADDRESS};
    }
    return {0, AVR_GCC_RAM_ADDRESS};
}

ByteImage empty_image(const DeviceMemory& memory)
{
    return ByteImage(memory.bytes());
}

std::uint16_t cell_value(const DeviceMemory& memory, const ByteImage& image, std::size_t cell)
{
    std::uint16_t value = 0;
    for (std::size_t i = memory.cell_bytes; i-- > 0;) {
        value = static_cast<std::uint16_t>(
            value << 8 | image[cell * memory.cell_bytes + i].value_or(ERASED_BYTE));
    }
    return value;
}

bool cell_given(const DeviceMemory& memory, const ByteImage& image, std::size_t cell)
{
    for (std::size_t i = 0; i < memory.cell_bytes; ++i) {
        if (image[cell * memory.cell_bytes + i]) return true;
    }
    return false;
}

std::optional<CellRange> given_cells(const DeviceMemory& memory, const ByteImage& image)
{
    std::optional<CellRange> range;
    for (std::size_t cell = 0; cell < memory.cells; ++cell) {
        if (!cell_given(memory, image, cell)) continue;
        if (!range) range = CellRange{cell, cell};
        range->last = cell;
    }
    return range;
}

void set_cell(const DeviceMemory& memory, ByteImage& image, std::size_t cell, std::uint16_t value)
{
    for (std::size_t i = 0; i < memory.cell_bytes; ++i) {
        image[cell * memory.cell_bytes + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

}  // namespace lptprog

#include "image/burn.h"

#include <cstdint>
#include <cstdio>

#include "device/memory_map.h"

namespace lptprog {

namespace {

constexpr std::uint32_t ADDRESSES_PER_DOT = 100;

struct BurntMemory {
    const char* name;
    std::uint16_t last_address;
};

constexpr BurntMemory BURNT_PROGRAM = {"Flash", PROGRAM_LAST_ADDRESS};
constexpr BurntMemory BURNT_EEPROM = {"EEPROM", EEPROM_LAST_ADDRESS};

const BurntMemory& burnt_memory(MemoryKind kind)
{
    return kind == MemoryKind::FILE_PROGRAM ? BURNT_PROGRAM : BURNT_EEPROM;
}

}  // namespace

bool write_image_word(Link& link, EepromWrite eeprom_write, MemoryKind kind, std::uint16_t address,
                      std::uint16_t word)
{
    const std::int16_t high = address >> 8;
    const std::int16_t low = address & 0xFF;
    const auto write = [&](MemoryType type, std::int16_t value) {
        return prog_mem_byte(link, eeprom_write, type, high, low, value) >= 0;
    };
    if (kind == MemoryKind::FILE_PROGRAM) {
        return write(MemoryType::MEM_FLASH_LOW, word & 0xFF) &&
               write(MemoryType::MEM_FLASH_HIGH, (word >> 8) & 0xFF);
    }
    // The EEPROM holds bytes: the high half of the image word is not written.
    return write(MemoryType::MEM_EEPROM, word & 0xFF);
}

bool burn_memory(Link& link, EepromWrite eeprom_write, MemoryKind kind, const MemoryImage& image)
{
    const BurntMemory& memory = burnt_memory(kind);
    std::printf("writing %s memory (%d-%d)\n", memory.name, static_cast<std::int16_t>(image.start),
                static_cast<std::int16_t>(image.end));
    std::fflush(stdout);
    if (image.end > memory.last_address) {
        // The message says "Flash" for either memory.
        std::fprintf(stderr, "Error! Flash memory buffer not in range %d...%d!!\n", 0,
                     memory.last_address);
        return false;
    }

    std::uint32_t count = 0;
    for (std::uint32_t address = image.start; address <= image.end; ++address) {
        if (!write_image_word(link, eeprom_write, kind, address, image.words[address])) {
            std::fflush(stdout);
            return false;
        }
        if (count % ADDRESSES_PER_DOT == 0) {
            std::printf(".");
            std::fflush(stdout);
        }
        ++count;
    }
    std::printf("\n");
    return true;
}

}  // namespace lptprog

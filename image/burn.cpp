#include "image/burn.h"

#include <cstdint>
#include <cstdio>

#include "device/memory_map.h"
#include "device/prog_mem_byte.h"
#include "image/memory_kind.h"

namespace lptprog {

namespace {
constexpr std::uint32_t ADDRESSES_PER_DOT = 100;
}  // namespace

bool write_image_word(Link& link, std::int16_t kind, std::uint16_t address, std::uint16_t word)
{
    const std::int16_t high = address >> 8;
    const std::int16_t low = address & 0xFF;
    switch (kind) {
        case FILE_PROGRAM:
            return prog_mem_byte(link, MEM_FLASH_LOW, high, low, word & 0xFF) >= 0 &&
                   prog_mem_byte(link, MEM_FLASH_HIGH, high, low, (word >> 8) & 0xFF) >= 0;
        case FILE_EEPROM:
            // The EEPROM holds bytes: the high half of the image word is not written.
            return prog_mem_byte(link, MEM_EEPROM, high, low, word & 0xFF) >= 0;
        default:
            return false;
    }
}

std::int16_t burn_memory(Link& link, std::int16_t kind, const MemoryImage& image)
{
    const char* name = nullptr;
    std::uint16_t last_address = 0;
    if (kind == FILE_PROGRAM) {
        name = "Flash";
        last_address = PROGRAM_LAST_ADDRESS;
    } else if (kind == FILE_EEPROM) {
        name = "EEPROM";
        last_address = EEPROM_LAST_ADDRESS;
    } else {
        std::fprintf(stderr, "Error! burn_memory: bad type (0x%x)!\n",
                     static_cast<unsigned>(static_cast<std::uint16_t>(kind)));
        return 0;
    }

    std::printf("writing %s memory (%d-%d)\n", name, static_cast<std::int16_t>(image.start),
                static_cast<std::int16_t>(image.end));
    std::fflush(stdout);
    if (image.end > last_address) {
        // The message says "Flash" for either memory.
        std::fprintf(stderr, "Error! Flash memory buffer not in range %d...%d!!\n", 0,
                     last_address);
        return 0;
    }

    std::uint32_t count = 0;
    for (std::uint32_t address = image.start; address <= image.end; ++address) {
        if (!write_image_word(link, kind, address, image.words[address])) {
            std::fflush(stdout);
            return 0;
        }
        if (count % ADDRESSES_PER_DOT == 0) {
            std::printf(".");
            std::fflush(stdout);
        }
        ++count;
    }
    std::printf("\n");
    return 1;
}

}  // namespace lptprog

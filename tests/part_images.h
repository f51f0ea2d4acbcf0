// The flash and EEPROM images that the tests of every part burn, as ROM and EEP file text, and
// the parts of the programmer's table by name.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "device/part.h"
#include "sim/chip.h"
#include "sim/part.h"

namespace lptprog::test {

// Where a test alters a word after the burn: flash bits only clear, so the image leaves it erased.
constexpr std::uint32_t ALTERED_WORD = 3000;

// Page 1 (words 32 to 63, or 16 to 31 and 32 to 47 of 16-word pages) is all 0xFFFF, a page that
// need not be written; bytes that a busy cell reads as (0xFF, 0x7F) come up in page 0.
inline std::uint16_t image_word(std::uint32_t address)
{
    if ((address >= 32 && address < 64) || address == 17 || address == ALTERED_WORD) return 0xFFFF;
    if (address == 18) return 0x7FFF;
    if (address == 19) return 0xFF00;
    return static_cast<std::uint16_t>(address * 0x0101 ^ 0x5AA5);
}

inline std::uint8_t eeprom_byte(std::uint32_t address)
{
    return address == 3 ? 0xFF : static_cast<std::uint8_t>(0x30 + address);
}

// A line of a file or of the program's output with up to two numbers in it.
inline std::string format_line(const char* format, std::uint32_t a, std::uint32_t b = 0)
{
    char line[128];
    std::snprintf(line, sizeof line, format, a, b);
    return line;
}

// The ROM lines of words 0 to end, as a save writes them (CR LF); a load takes them as well.
inline std::string rom_text(std::uint32_t end)
{
    std::string text;
    for (std::uint32_t a = 0; a <= end; ++a) text += format_line("%06x:%04x\r\n", a, image_word(a));
    return text;
}

// The EEP lines of bytes 0 to end: the image up to image_end, erased bytes after it.
inline std::string eep_text(std::uint32_t image_end, std::uint32_t end)
{
    std::string text;
    for (std::uint32_t a = 0; a <= end; ++a) {
        text += format_line("%04x:%02x\r\n", a, a <= image_end ? eeprom_byte(a) : 0xFF);
    }
    return text;
}

// The burn's progress dots for so many addresses, one for each started hundred, and the line end.
inline std::string dots(std::uint32_t addresses)
{
    return std::string((addresses + 99) / 100, '.') + "\n";
}

// Where the image of a part ends (three quarters of each memory) and its last cells.
struct ImageEnds {
    std::uint32_t flash_end;
    std::uint32_t eeprom_end;
    std::uint32_t last_word;
    std::uint32_t last_byte;
};

inline ImageEnds image_ends(const bench::Part& part)
{
    return {part.flash_words * 3 / 4 - 1, part.eeprom_bytes * 3 / 4 - 1, part.flash_words - 1,
            part.eeprom_bytes - 1};
}

// The chip that the image leaves, with 0x0102 written to the last word and 0x5a to the last byte.
inline bench::Chip chip_with_image(const bench::Part& part)
{
    const ImageEnds ends = image_ends(part);
    bench::Chip chip(part);
    for (std::uint32_t a = 0; a <= ends.flash_end; ++a) chip.flash[a] = image_word(a);
    chip.flash[ends.last_word] = 0x0102;
    for (std::uint32_t a = 0; a <= ends.eeprom_end; ++a) chip.eeprom[a] = eeprom_byte(a);
    chip.eeprom[ends.last_byte] = 0x5A;
    return chip;
}

inline std::vector<const char*> programmer_parts()
{
    std::vector<const char*> names;
    for (const Part* part : all_parts()) names.push_back(part->name);
    return names;
}

}  // namespace lptprog::test

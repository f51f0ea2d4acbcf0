#include "burn/burn.h"

#include <algorithm>
#include <cstdint>

#include "device/eeprom_page_write.h"
#include "device/page_write.h"
#include "device/part.h"

namespace lptprog {

namespace {

constexpr std::uint32_t ADDRESSES_PER_DOT = 100;

// The memory's name in the burn's opening line.
const char* burnt_name(MemoryKind kind)
{
    return kind == MemoryKind::FILE_PROGRAM ? "Flash" : "EEPROM";
}

std::uint16_t last_address(MemoryKind kind, const Part& part)
{
    return kind == MemoryKind::FILE_PROGRAM ? last_program_address(part)
                                            : last_eeprom_address(part);
}

// Counts the addresses written and prints a dot for the first and every hundredth after it.
class Dots {
public:
    explicit Dots(Reporter& reporter) : reporter_(reporter) {}

    void written()
    {
        if (count_ % ADDRESSES_PER_DOT == 0) {
            reporter_.progress(".");
            reporter_.flush();
        }
        ++count_;
    }

    // Ends the line of dots, if one was begun.
    void end_line()
    {
        if (count_ != 0) reporter_.progress("\n");
    }

private:
    Reporter& reporter_;
    std::uint32_t count_ = 0;
};

// The words of the image's range, each confirmed (a dot as it is), in pages of page_cells cells:
// write_page(first, last) writes those of one page and returns how many it confirmed. False after
// the first word that failed.
template <typename WritePage>
bool burn_pages(const MemoryImage& image, std::uint32_t page_cells, Dots& dots,
                WritePage write_page)
{
    for (std::uint32_t first = image.start; first <= image.end;) {
        const std::uint32_t last = std::min<std::uint32_t>(image.end, first | (page_cells - 1));
        const std::uint32_t confirmed =
            write_page(static_cast<std::uint16_t>(first), static_cast<std::uint16_t>(last));
        for (std::uint32_t i = 0; i < confirmed; ++i) dots.written();
        if (confirmed != last - first + 1) return false;
        first = last + 1;
    }
    return true;
}

}  // namespace

bool write_image_word(Link& link, const Part& part, EepromWrite eeprom_write, MemoryKind kind,
                      std::uint16_t address, std::uint16_t word)
{
    if (kind == MemoryKind::FILE_PROGRAM && part.page_mode()) {
        return write_flash_page(link, part, address, address, &word) == 1;
    }
    if (kind == MemoryKind::FILE_EEPROM && part.eeprom_page_mode()) {
        return write_eeprom_page(link, part, eeprom_load(link, part, eeprom_write), address,
                                 address, &word) == 1;
    }
    const std::int16_t high = address >> 8;
    const std::int16_t low = address & 0xFF;
    const auto write = [&](MemoryType type, std::int16_t value) {
        return prog_mem_byte(link, part, eeprom_write, type, high, low, value) >= 0;
    };
    if (kind == MemoryKind::FILE_PROGRAM) {
        return write(MemoryType::MEM_FLASH_LOW, word & 0xFF) &&
               write(MemoryType::MEM_FLASH_HIGH, (word >> 8) & 0xFF);
    }
    // The EEPROM holds bytes: the high half of the image word is not written.
    return write(MemoryType::MEM_EEPROM, word & 0xFF);
}

bool burn_memory(Link& link, const Part& part, EepromWrite eeprom_write, MemoryKind kind,
                 const MemoryImage& image)
{
    Reporter& reporter = link.reporter;
    reporter.note("writing %s memory (%ld-%ld)\n", burnt_name(kind), shown_address(image.start),
                  shown_address(image.end));
    reporter.flush();
    const std::uint16_t last_cell = last_address(kind, part);
    if (image.end > last_cell) {
        // The message says "Flash" for either memory.
        reporter.error("Error! Flash memory buffer not in range %d...%d!!\n", 0, int{last_cell});
        return false;
    }

    Dots dots(reporter);
    bool burnt = true;
    if (kind == MemoryKind::FILE_PROGRAM && part.page_mode()) {
        burnt =
            burn_pages(image, part.page_words, dots, [&](std::uint16_t first, std::uint16_t last) {
                return write_flash_page(link, part, first, last, image.words + first);
            });
    } else if (kind == MemoryKind::FILE_EEPROM && part.eeprom_page_mode()) {
        const EepromLoad load = eeprom_load(link, part, eeprom_write);
        burnt = burn_pages(
            image, part.eeprom_page_bytes, dots, [&](std::uint16_t first, std::uint16_t last) {
                return write_eeprom_page(link, part, load, first, last, image.words + first);
            });
    } else {
        for (std::uint32_t address = image.start; burnt && address <= image.end; ++address) {
            burnt = write_image_word(link, part, eeprom_write, kind,
                                     static_cast<std::uint16_t>(address), image.words[address]);
            if (burnt) dots.written();
        }
    }
    dots.end_line();
    reporter.flush();
    return burnt;
}

}  // namespace lptprog

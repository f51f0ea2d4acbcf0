#include "device/read_out.h"

#include "link/exchange.h"

namespace lptprog {

namespace {

constexpr std::uint8_t READ_PROGRAM_HIGH = PROGRAM_MAP.bytes[1].read;
constexpr std::uint8_t READ_PROGRAM_LOW = PROGRAM_MAP.bytes[0].read;
constexpr std::uint8_t READ_EEPROM = EEPROM_MAP.bytes[0].read;
constexpr int PROGRAM_WORDS_PER_LINE = 8;
constexpr int EEPROM_BYTES_PER_LINE = 16;

// Sends a read instruction for address a; the chip answers with the byte in the fourth byte of
// the instruction, and a read needs no time, so no delay follows.
std::uint8_t read_byte(Link& link, std::uint8_t cmd, std::uint32_t a)
{
    return send_instruction(link, cmd, a >> 8, a & 0xFF, 0x00).r4;
}

// Reads the word at a into image; false, leaving it alone, when the cable failed.
bool read_program_word(Link& link, std::uint32_t a, std::uint16_t (&image)[MEM_IMAGE_WORDS])
{
    link.reporter.trace("%4.4x : ", a);
    const std::uint8_t high = read_byte(link, READ_PROGRAM_HIGH, a);
    link.reporter.trace("%2.2x ", high);
    const std::uint8_t low = read_byte(link, READ_PROGRAM_LOW, a);
    link.reporter.trace("%2.2x\n", low);
    if (link.failed()) return false;
    image[a] = static_cast<std::uint16_t>(high << 8 | low);
    return true;
}

}  // namespace

bool read_program_memory(Link& link, std::uint16_t start, std::uint16_t end,
                         std::uint16_t (&image)[MEM_IMAGE_WORDS])
{
    for (std::uint32_t a = start; a <= end; ++a) {
        if (!read_program_word(link, a, image)) return false;
    }
    return true;
}

bool read_eeprom_memory(Link& link, std::uint16_t start, std::uint16_t end,
                        std::uint16_t (&image)[MEM_IMAGE_WORDS])
{
    for (std::uint32_t a = start; a <= end; ++a) {
        link.reporter.trace("%4.4x : ", a);
        const std::uint8_t value = read_byte(link, READ_EEPROM, a);
        // No line end: the next address's trace goes on in the same line.
        link.reporter.trace("%2.2x ", value);
        if (link.failed()) return false;
        image[a] = value;
    }
    return true;
}

void list_program_memory(Link& link, std::uint16_t start, std::uint16_t end,
                         std::uint16_t (&image)[MEM_IMAGE_WORDS])
{
    std::uint32_t read_end = start;
    while (read_end <= end && read_program_word(link, read_end, image)) ++read_end;
    // Only what was read before a failure of the cable is listed.
    if (read_end == start) return;
    // Lines are counted from the first address listed, not aligned to multiples of 8.
    for (std::uint32_t a = start, n = 0; a < read_end; ++a, ++n) {
        if (n % PROGRAM_WORDS_PER_LINE == 0) link.reporter.note("\n%4.4x :", a);
        link.reporter.note(" %04x", image[a]);
    }
    link.reporter.note("\n");
}

void list_eeprom_memory(Link& link, std::uint16_t start, std::uint16_t end)
{
    std::uint32_t a = start;
    for (std::uint32_t n = 0; a <= end; ++a, ++n) {
        const std::uint8_t value = read_byte(link, READ_EEPROM, a);
        if (link.failed()) break;
        if (n % EEPROM_BYTES_PER_LINE == 0) link.reporter.note("\n%3.3x :", a);
        link.reporter.note(" %02x", value);
    }
    // Only what was read before a failure of the cable is listed.
    if (a != start) link.reporter.note("\n");
}

}  // namespace lptprog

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

void read_program_word(Link& link, std::uint32_t a, std::uint16_t (&image)[MEM_IMAGE_WORDS])
{
    link.reporter.trace("%4.4x : ", a);
    const std::uint8_t high = read_byte(link, READ_PROGRAM_HIGH, a);
    link.reporter.trace("%2.2x ", high);
    const std::uint8_t low = read_byte(link, READ_PROGRAM_LOW, a);
    link.reporter.trace("%2.2x\n", low);
    image[a] = static_cast<std::uint16_t>(high << 8 | low);
}

}  // namespace

void read_program_memory(Link& link, std::uint16_t start, std::uint16_t end,
                         std::uint16_t (&image)[MEM_IMAGE_WORDS])
{
    for (std::uint32_t a = start; a <= end; ++a) read_program_word(link, a, image);
}

void read_eeprom_memory(Link& link, std::uint16_t start, std::uint16_t end,
                        std::uint16_t (&image)[MEM_IMAGE_WORDS])
{
    for (std::uint32_t a = start; a <= end; ++a) {
        link.reporter.trace("%4.4x : ", a);
        image[a] = read_byte(link, READ_EEPROM, a);
        // No line end: the next address's trace goes on in the same line.
        link.reporter.trace("%2.2x ", image[a]);
    }
}

void list_program_memory(Link& link, std::uint16_t start, std::uint16_t end,
                         std::uint16_t (&image)[MEM_IMAGE_WORDS])
{
    for (std::uint32_t a = start; a <= end; ++a) read_program_word(link, a, image);
    // Lines are counted from the first address listed, not aligned to multiples of 8.
    for (std::uint32_t a = start, n = 0; a <= end; ++a, ++n) {
        if (n % PROGRAM_WORDS_PER_LINE == 0) link.reporter.note("\n%4.4x :", a);
        link.reporter.note(" %04x", image[a]);
    }
    link.reporter.note("\n");
}

void list_eeprom_memory(Link& link, std::uint16_t start, std::uint16_t end)
{
    for (std::uint32_t a = start, n = 0; a <= end; ++a, ++n) {
        const std::uint8_t value = read_byte(link, READ_EEPROM, a);
        if (n % EEPROM_BYTES_PER_LINE == 0) link.reporter.note("\n%3.3x :", a);
        link.reporter.note(" %02x", value);
    }
    link.reporter.note("\n");
}

}  // namespace lptprog

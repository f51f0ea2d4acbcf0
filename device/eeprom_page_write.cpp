#include "device/eeprom_page_write.h"

#include <vector>

#include "device/busy_wait.h"
#include "device/fuses.h"
#include "device/memory_map.h"
#include "device/read_back.h"
#include "link/cable.h"
#include "link/exchange.h"

namespace lptprog {

namespace {

constexpr std::uint8_t READ_EEPROM = EEPROM_MAP.bytes[0].read;
// `0xC1 0x00 offset data`: only the offset bits of the address count.
constexpr std::uint8_t LOAD_EEPROM_PAGE = 0xC1;
// `0xC2 addr-hi addr-lo 0x00`, the address of the page's first byte.
constexpr std::uint8_t WRITE_EEPROM_PAGE = 0xC2;

Instruction read_instruction(std::uint32_t address)
{
    return {READ_EEPROM, static_cast<std::uint8_t>(address >> 8),
            static_cast<std::uint8_t>(address & 0xFF), 0x00};
}

// Which bytes of the range hold their values already, as load tells it.
std::vector<bool> bytes_held(Link& link, EepromLoad load, std::uint16_t first, std::uint16_t last,
                             const std::uint16_t* words)
{
    std::vector<bool> held;
    switch (load) {
        case EepromLoad::EVERY_BYTE:
            held.assign(last - first + 1, false);
            break;
        case EepromLoad::SKIP_ERASED:
            for (std::uint32_t a = first; a <= last; ++a) {
                held.push_back((words[a - first] & 0xFF) == 0xFF);
            }
            break;
        case EepromLoad::SKIP_EQUAL: {
            std::vector<Instruction> reads;
            for (std::uint32_t a = first; a <= last; ++a) reads.push_back(read_instruction(a));
            const std::vector<Answer> answers = send_batch(link, reads);
            for (std::uint32_t a = first; a <= last; ++a) {
                held.push_back(answers[a - first][3] == (words[a - first] & 0xFF));
            }
            break;
        }
    }
    return held;
}

void wait_for_page(Link& link, const Part& part, std::uint64_t committed_ns)
{
    const std::uint32_t wait_us = part.waits.eeprom_us;
    if (part.ready_busy_poll) {
        wait_while_busy(link, committed_ns, wait_us);
    } else {
        wait_until(link, committed_ns + std::uint64_t{wait_us} * 1000);
    }
}

}  // namespace

EepromLoad eeprom_load(Link& link, const Part& part, EepromWrite eeprom_write)
{
    if (eeprom_write == EepromWrite::SKIP_EQUAL) return EepromLoad::SKIP_EQUAL;
    if (!link.eeprom_erased) return EepromLoad::EVERY_BYTE;
    const bool kept = fuse_programmed(read_fuses(link, part), fuse_layout(part.fuses).eesave);
    return kept ? EepromLoad::EVERY_BYTE : EepromLoad::SKIP_ERASED;
}

std::uint32_t write_eeprom_page(Link& link, const Part& part, EepromLoad load, std::uint16_t first,
                                std::uint16_t last, const std::uint16_t* words)
{
    const std::vector<bool> held = bytes_held(link, load, first, last, words);
    const std::uint32_t offset_mask = part.eeprom_page_bytes - 1;
    // The loads and the commit need no answer: one batch.
    std::vector<Instruction> loads;
    for (std::uint32_t a = first; a <= last; ++a) {
        if (held[a - first]) continue;
        loads.push_back({LOAD_EEPROM_PAGE, 0x00, static_cast<std::uint8_t>(a & offset_mask),
                         static_cast<std::uint8_t>(words[a - first] & 0xFF)});
    }
    if (loads.empty() && load == EepromLoad::SKIP_EQUAL) {
        // The page was read just now and holds every value.
        return static_cast<std::uint32_t>(last - first + 1);
    }
    if (!loads.empty()) {
        const std::uint32_t page = first & ~offset_mask;
        loads.push_back({WRITE_EEPROM_PAGE, static_cast<std::uint8_t>(page >> 8),
                         static_cast<std::uint8_t>(page & 0xFF), 0x00});
        send_batch(link, loads);
        link.eeprom_erased = false;
        wait_for_page(link, part, link.now_ns());
    }
    std::vector<ExpectedByte> bytes;
    for (std::uint32_t a = first; a <= last; ++a) {
        bytes.push_back({read_instruction(a), static_cast<std::uint8_t>(words[a - first] & 0xFF),
                         "EEPROM memory", static_cast<std::uint16_t>(a)});
    }
    return static_cast<std::uint32_t>(read_back(link, bytes));
}

}  // namespace lptprog

#include "device/page_write.h"

#include <cstdint>
#include <vector>

#include "device/busy_wait.h"
#include "device/memory_map.h"
#include "device/read_back.h"
#include "link/cable.h"
#include "link/exchange.h"

namespace lptprog {

namespace {

constexpr std::uint8_t WRITE_PAGE = 0x4C;
constexpr std::uint8_t LOAD_LOW = PROGRAM_MAP.bytes[0].write;
constexpr std::uint8_t LOAD_HIGH = PROGRAM_MAP.bytes[1].write;
constexpr std::uint8_t READ_LOW = PROGRAM_MAP.bytes[0].read;
constexpr std::uint8_t READ_HIGH = PROGRAM_MAP.bytes[1].read;

std::uint8_t read_flash(Link& link, std::uint8_t cmd, std::uint16_t address)
{
    return send_instruction(link, cmd, address >> 8, address & 0xFF, 0x00).r4;
}

// A byte of the range that is not 0xFF, to poll by value: while the page is being written the
// whole page reads 0xFF. Returns false when there is none.
bool pollable_byte(std::uint16_t first, std::uint16_t last, const std::uint16_t* words,
                   std::uint16_t& address, std::uint8_t& cmd, std::uint8_t& value)
{
    for (std::uint32_t a = first; a <= last; ++a) {
        if ((words[a - first] & 0xFF) != 0xFF) {
            address = static_cast<std::uint16_t>(a);
            cmd = READ_LOW;
            value = words[a - first] & 0xFF;
            return true;
        }
        if ((words[a - first] >> 8) != 0xFF) {
            address = static_cast<std::uint16_t>(a);
            cmd = READ_HIGH;
            value = words[a - first] >> 8;
            return true;
        }
    }
    return false;
}

void wait_for_page(Link& link, const Part& part, std::uint16_t first, std::uint16_t last,
                   const std::uint16_t* words, std::uint64_t committed_ns)
{
    const std::uint32_t wait_us = part.waits.flash_us;
    if (part.ready_busy_poll) {
        wait_while_busy(link, committed_ns, wait_us);
        return;
    }
    std::uint16_t address = 0;
    std::uint8_t cmd = 0;
    std::uint8_t value = 0;
    if (!pollable_byte(first, last, words, address, cmd, value)) {
        wait_until(link, committed_ns + std::uint64_t{wait_us} * 1000);
        return;
    }
    // Polling ends when the byte shows, however long past the datasheet's wait a slow chip takes.
    const std::uint64_t given_up_ns = give_up_ns(committed_ns, wait_us);
    while (read_flash(link, cmd, address) != value && !link.failed() &&
           link.now_ns() < given_up_ns) {
    }
}

bool all_erased(std::uint16_t first, std::uint16_t last, const std::uint16_t* words)
{
    for (std::uint32_t a = first; a <= last; ++a) {
        if (words[a - first] != 0xFFFF) return false;
    }
    return true;
}

// Reads the page back, low byte before high byte of each word, and stops at the first byte that
// differs, after saying so; returns the words confirmed.
std::uint32_t verify_page(Link& link, std::uint16_t first, std::uint16_t last,
                          const std::uint16_t* words)
{
    std::vector<ExpectedByte> bytes;
    for (std::uint32_t a = first; a <= last; ++a) {
        const std::uint8_t high_address = static_cast<std::uint8_t>(a >> 8);
        const std::uint8_t low_address = static_cast<std::uint8_t>(a & 0xFF);
        const std::uint16_t address = static_cast<std::uint16_t>(a);
        bytes.push_back({{READ_LOW, high_address, low_address, 0x00},
                         static_cast<std::uint8_t>(words[a - first] & 0xFF),
                         "flash memory low",
                         address});
        bytes.push_back({{READ_HIGH, high_address, low_address, 0x00},
                         static_cast<std::uint8_t>(words[a - first] >> 8),
                         "flash memory high",
                         address});
    }
    return static_cast<std::uint32_t>(read_back(link, bytes) / 2);
}

}  // namespace

std::uint32_t write_flash_page(Link& link, const Part& part, std::uint16_t first,
                               std::uint16_t last, const std::uint16_t* words)
{
    if (!all_erased(first, last, words)) {
        const std::uint16_t offset_mask = static_cast<std::uint16_t>(part.page_words - 1);
        // The loads and the commit need no answer: one batch.
        std::vector<Instruction> loads;
        for (std::uint32_t a = first; a <= last; ++a) {
            const std::uint8_t offset = static_cast<std::uint8_t>(a & offset_mask);
            const std::uint16_t word = words[a - first];
            // The low byte of a word goes into the buffer before its high byte.
            loads.push_back({LOAD_LOW, 0x00, offset, static_cast<std::uint8_t>(word & 0xFF)});
            loads.push_back({LOAD_HIGH, 0x00, offset, static_cast<std::uint8_t>(word >> 8)});
        }
        loads.push_back({WRITE_PAGE, static_cast<std::uint8_t>(first >> 8),
                         static_cast<std::uint8_t>(first & 0xFF), 0x00});
        send_batch(link, loads);
        wait_for_page(link, part, first, last, words, link.now_ns());
    }
    return verify_page(link, first, last, words);
}

}  // namespace lptprog

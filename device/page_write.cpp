#include "device/page_write.h"

#include <cstdint>

#include "device/busy_wait.h"
#include "device/memory_map.h"
#include "device/prog_mem_byte.h"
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
    const std::uint64_t waited_ns = committed_ns + std::uint64_t{wait_us} * 1000;
    std::uint16_t address = 0;
    std::uint8_t cmd = 0;
    std::uint8_t value = 0;
    if (!pollable_byte(first, last, words, address, cmd, value)) {
        wait_until(link, waited_ns);
        return;
    }
    // Polling ends when the byte shows; at the datasheet's wait the read-back takes over.
    while (read_flash(link, cmd, address) != value && link.now_ns() < waited_ns) {
    }
}

bool all_erased(std::uint16_t first, std::uint16_t last, const std::uint16_t* words)
{
    for (std::uint32_t a = first; a <= last; ++a) {
        if (words[a - first] != 0xFFFF) return false;
    }
    return true;
}

}  // namespace

std::uint32_t write_flash_page(Link& link, const Part& part, std::uint16_t first,
                               std::uint16_t last, const std::uint16_t* words)
{
    if (!all_erased(first, last, words)) {
        const std::uint16_t offset_mask = static_cast<std::uint16_t>(part.page_words - 1);
        for (std::uint32_t a = first; a <= last; ++a) {
            const std::uint8_t offset = static_cast<std::uint8_t>(a & offset_mask);
            // The low byte of a word goes into the buffer before its high byte.
            send_instruction(link, LOAD_LOW, 0x00, offset, words[a - first] & 0xFF);
            send_instruction(link, LOAD_HIGH, 0x00, offset, words[a - first] >> 8);
        }
        send_instruction(link, WRITE_PAGE, first >> 8, first & 0xFF, 0x00);
        wait_for_page(link, part, first, last, words, link.now_ns());
    }

    std::uint32_t confirmed = 0;
    for (std::uint32_t a = first; a <= last; ++a, ++confirmed) {
        const std::uint16_t address = static_cast<std::uint16_t>(a);
        const std::uint8_t low = read_flash(link, READ_LOW, address);
        if (low != (words[a - first] & 0xFF)) {
            report_failed_write(link.reporter, "flash memory low", address, low,
                                words[a - first] & 0xFF);
            break;
        }
        const std::uint8_t high = read_flash(link, READ_HIGH, address);
        if (high != words[a - first] >> 8) {
            report_failed_write(link.reporter, "flash memory high", address, high,
                                words[a - first] >> 8);
            break;
        }
    }
    return confirmed;
}

}  // namespace lptprog

#include "device/prog_mem_byte.h"

#include <cstdio>

#include "device/busy_wait.h"
#include "device/memory_map.h"
#include "link/cable.h"
#include "link/exchange.h"

namespace lptprog {

namespace {

struct ByteMemory {
    ByteInstructions instructions;
    const char* name;
};

constexpr ByteMemory FLASH_LOW_BYTE = {PROGRAM_MAP.bytes[0], "flash memory low"};
constexpr ByteMemory FLASH_HIGH_BYTE = {PROGRAM_MAP.bytes[1], "flash memory high"};
constexpr ByteMemory EEPROM_BYTE = {EEPROM_MAP.bytes[0], "EEPROM memory"};

const ByteMemory& byte_memory(MemoryType type)
{
    switch (type) {
        case MemoryType::MEM_FLASH_LOW:
            return FLASH_LOW_BYTE;
        case MemoryType::MEM_FLASH_HIGH:
            return FLASH_HIGH_BYTE;
        case MemoryType::MEM_EEPROM:
            break;
    }
    return EEPROM_BYTE;
}

// The address bits above the low byte that a memory of `cells` cells has.
std::uint8_t high_address_mask(std::uint32_t cells)
{
    return static_cast<std::uint8_t>((cells - 1) >> 8);
}

constexpr int POLL_LIMIT = 10000;
constexpr int DEBUG_POLL_LIMIT = 2;

}  // namespace

void report_failed_write(Link& link, const char* memory_name, std::uint16_t address,
                         std::uint8_t read, std::uint8_t written)
{
    if (link.failed()) {
        char what[64];
        std::snprintf(what, sizeof what, "Write to %s byte 0x%03x not confirmed", memory_name,
                      static_cast<unsigned>(address));
        report_cable_failure(link.reporter, what);
        return;
    }
    link.reporter.error("Error! Write to %s byte 0x%03x failed! (0x%x!=0x%x)\n", memory_name,
                        static_cast<unsigned>(address), static_cast<unsigned>(read),
                        static_cast<unsigned>(written));
}

std::int16_t prog_mem_byte(Link& link, const Part& part, EepromWrite eeprom_write, MemoryType type,
                           std::int16_t adr_hi, std::int16_t adr_lo, std::int16_t value)
{
    const std::uint8_t v = value & 0xFF;
    const ByteMemory& memory = byte_memory(type);
    const bool eeprom = type == MemoryType::MEM_EEPROM;
    const std::uint8_t h =
        adr_hi & high_address_mask(eeprom ? part.eeprom_bytes : part.flash_words);
    const std::uint8_t l = adr_lo & 0xFF;
    const std::uint16_t address = h << 8 | static_cast<std::uint16_t>(adr_lo);

    if (eeprom_write == EepromWrite::SKIP_EQUAL && eeprom) {
        if (send_instruction(link, memory.instructions.read, h, l, 0x00).r4 == v &&
            !link.failed()) {
            return v;
        }
    }

    send_instruction(link, memory.instructions.write, h, l, v);
    if (eeprom) link.eeprom_erased = false;
    const std::uint64_t written_ns = link.now_ns();
    const std::uint32_t wait_us = eeprom ? part.waits.eeprom_us : part.waits.flash_us;
    port_delay(link, 1);

    if (part.ready_busy_poll) {
        // The part says when it is done; one read then confirms the byte.
        wait_while_busy(link, written_ns, wait_us);
        const std::uint8_t read = send_instruction(link, memory.instructions.read, h, l, 0x00).r4;
        if (read == v && !link.failed()) return v;
        report_failed_write(link, memory.name, address, read, v);
        return -1;
    }

    // A cell being written reads as one of the part's busy values, so a byte of such a value
    // cannot be told from "busy": wait out the write cycle first. Only then is the byte read
    // back, or a cell that did not take it would pass for written.
    if (reads_as_busy(eeprom ? part.eeprom_busy : part.flash_busy, v)) {
        port_delay(link, 4);
        wait_until(link, written_ns + std::uint64_t{wait_us} * 1000);
    }

    // The limit's reads, then one more: at most 10001 (3 while tracing), and on a part with a
    // datasheet wait, at least until that wait has passed twice over.
    const int limit = link.reporter.tracing ? DEBUG_POLL_LIMIT : POLL_LIMIT;
    const std::uint64_t give_up_ns = written_ns + 2 * std::uint64_t{wait_us} * 1000;
    Reply reply;
    for (int polls = 0; !link.failed() && (polls <= limit || link.now_ns() < give_up_ns); ++polls) {
        reply = send_instruction(link, memory.instructions.read, h, l, 0x00);
        if (reply.r4 == v && !link.failed()) return v;
    }
    report_failed_write(link, memory.name, address, reply.r4, v);
    return -1;
}

}  // namespace lptprog

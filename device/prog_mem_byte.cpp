#include "device/prog_mem_byte.h"

#include <cstdio>

#include "device/memory_map.h"
#include "link/cable.h"
#include "link/exchange.h"

namespace lptprog {

namespace {

struct ByteMemory {
    ByteInstructions instructions;
    std::uint8_t adr_hi_mask;
    const char* name;
};

constexpr ByteMemory FLASH_LOW_BYTE = {PROGRAM_MAP.bytes[0], PROGRAM_MAP.adr_hi_mask,
                                       "flash memory low"};
constexpr ByteMemory FLASH_HIGH_BYTE = {PROGRAM_MAP.bytes[1], PROGRAM_MAP.adr_hi_mask,
                                        "flash memory high"};
constexpr ByteMemory EEPROM_BYTE = {EEPROM_MAP.bytes[0], EEPROM_MAP.adr_hi_mask, "EEPROM memory"};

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

constexpr int POLL_LIMIT = 10000;
constexpr int DEBUG_POLL_LIMIT = 2;

}  // namespace

std::int16_t prog_mem_byte(Link& link, EepromWrite eeprom_write, MemoryType type,
                           std::int16_t adr_hi, std::int16_t adr_lo, std::int16_t value)
{
    const std::uint8_t v = value & 0xFF;
    const ByteMemory& memory = byte_memory(type);
    const std::uint8_t h = adr_hi & memory.adr_hi_mask;
    const std::uint8_t l = adr_lo & 0xFF;

    if (eeprom_write == EepromWrite::SKIP_EQUAL && type == MemoryType::MEM_EEPROM) {
        if (send_instruction(link, memory.instructions.read, h, l, 0x00).r4 == v) return v;
    }

    send_instruction(link, memory.instructions.write, h, l, v);
    port_delay(link, 1);
    // While a byte is being written the chip reads it as 0x7F (flash) or 0xFF (EEPROM), so these
    // two values cannot be told from "busy": wait out the 4 ms write cycle first. Only then is
    // the byte read back, or a cell that did not take it would pass for written.
    if (v == 0xFF || v == 0x7F) port_delay(link, 4);

    // The limit's reads, then one more: at most 10001 (3 while tracing).
    const int limit = link.debug ? DEBUG_POLL_LIMIT : POLL_LIMIT;
    Reply reply;
    for (int polls = 0; polls <= limit; ++polls) {
        reply = send_instruction(link, memory.instructions.read, h, l, 0x00);
        if (reply.r4 == v) return v;
    }
    std::fprintf(stderr, "Error! Write to %s byte 0x%03x failed! (0x%x!=0x%x)\n", memory.name,
                 static_cast<unsigned>(h << 8 | static_cast<std::uint16_t>(adr_lo)),
                 static_cast<unsigned>(reply.r4), static_cast<unsigned>(v));
    return -1;
}

}  // namespace lptprog

#include "device/prog_mem_byte.h"

#include <cstdio>

#include "device/memory_map.h"
#include "link/cable.h"
#include "link/exchange.h"
#include "process/debug_mode.h"

#ifndef LPTPROG_EEPROM_SKIP_EQUAL
#error "Build this unit with LPTPROG_EEPROM_SKIP_EQUAL set to 0 (lptprog) or 1 (lptprog-ee)."
#endif

namespace lptprog {

const bool EEPROM_SKIP_EQUAL = LPTPROG_EEPROM_SKIP_EQUAL != 0;

namespace {

struct MemoryType {
    ByteInstructions instructions;
    std::uint8_t adr_hi_mask;
    const char* name;
};

// Indexed by type - 1.
constexpr MemoryType memory_types[] = {
    {PROGRAM_MAP.bytes[0], PROGRAM_MAP.adr_hi_mask, "flash memory low"},
    {PROGRAM_MAP.bytes[1], PROGRAM_MAP.adr_hi_mask, "flash memory high"},
    {EEPROM_MAP.bytes[0], EEPROM_MAP.adr_hi_mask, "EEPROM memory"},
};

constexpr int POLL_LIMIT = 10000;
constexpr int DEBUG_POLL_LIMIT = 2;

}  // namespace

std::int16_t prog_mem_byte(std::int16_t type, std::int16_t adr_hi, std::int16_t adr_lo,
                           std::int16_t value)
{
    const std::uint8_t v = value & 0xFF;
    if (type < MEM_FLASH_LOW || type > MEM_EEPROM) {
        std::fprintf(stderr, "Error! prog_mem_byte: bad type (0x%x)!\n",
                     static_cast<unsigned>(static_cast<std::uint16_t>(type)));
        return -1;
    }
    const MemoryType& memory = memory_types[type - 1];
    const std::uint8_t h = adr_hi & memory.adr_hi_mask;
    const std::uint8_t l = adr_lo & 0xFF;

    if (EEPROM_SKIP_EQUAL && type == MEM_EEPROM) {
        send_instruction(memory.instructions.read, h, l, 0x00);
        if (r4 == v) return v;
    }

    send_instruction(memory.instructions.write, h, l, v);
    port_delay(1);
    // While a byte is being written the chip reads it as 0x7F (flash) or 0xFF (EEPROM), so these
    // two values cannot be told from "busy": wait out the 4 ms write cycle first. Only then is
    // the byte read back, or a cell that did not take it would pass for written.
    if (v == 0xFF || v == 0x7F) port_delay(4);

    // The limit's reads, then one more: at most 10001 (3 while tracing).
    const int limit = debug_mode ? DEBUG_POLL_LIMIT : POLL_LIMIT;
    for (int polls = 0; polls <= limit; ++polls) {
        send_instruction(memory.instructions.read, h, l, 0x00);
        if (r4 == v) return v;
    }
    std::fprintf(stderr, "Error! Write to %s byte 0x%03x failed! (0x%x!=0x%x)\n", memory.name,
                 static_cast<unsigned>(h << 8 | static_cast<std::uint16_t>(adr_lo)),
                 static_cast<unsigned>(r4), static_cast<unsigned>(v));
    return -1;
}

}  // namespace lptprog

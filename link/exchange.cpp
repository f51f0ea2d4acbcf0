#include "link/exchange.h"

#include <cstdio>

#include "link/cable.h"
#include "port/port.h"
#include "process/debug_mode.h"

namespace lptprog {

std::uint8_t r1 = 0;
std::uint8_t r2 = 0;
std::uint8_t r3 = 0;
std::uint8_t r4 = 0;

std::uint8_t shift_byte(std::uint16_t value)
{
    std::uint8_t received = 0;
    // RESET stays 0 in every write: the chip remains in programming mode while bytes move.
    for (std::uint8_t mask = 0x80; mask != 0; mask >>= 1) {
        // The data-register value that carries the bit being sent.
        const std::uint8_t mosi_level = (value & mask) ? MOSI : 0x00;
        port_write(port_base, mosi_level);
        // The chip samples MOSI on the rising edge; MISO is valid until the falling one.
        port_write(port_base, mosi_level | SCK);
        if (port_read(port_base + status_offset) & MISO) received |= mask;
        port_write(port_base, mosi_level);
    }
    return received;
}

void send_instruction(std::uint16_t cmd, std::uint16_t adr_hi, std::uint16_t adr_lo,
                      std::uint16_t data)
{
    if (debug_mode) {
        std::printf("[cmd: %02x adr_hi: %02x adr_lo: %02x data: %02x", cmd & 0xFF, adr_hi & 0xFF,
                    adr_lo & 0xFF, data & 0xFF);
    }
    r1 = shift_byte(cmd);
    r2 = shift_byte(adr_hi);
    r3 = shift_byte(adr_lo);
    r4 = shift_byte(data);
    if (debug_mode) std::printf(" -> %02x %02x %02x %02x]\n", r1, r2, r3, r4);
}

void reset_exchange_state()
{
    r1 = r2 = r3 = r4 = 0;
}

}  // namespace lptprog

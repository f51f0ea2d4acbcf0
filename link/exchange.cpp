#include "link/exchange.h"

#include "link/cable.h"

namespace lptprog {

std::uint8_t shift_byte(Link& link, std::uint16_t value)
{
    std::uint8_t received = 0;
    // RESET stays 0 in every write: the chip remains in programming mode while bytes move.
    for (std::uint8_t mask = 0x80; mask != 0; mask >>= 1) {
        // The data-register value that carries the bit being sent.
        const std::uint8_t mosi_level = (value & mask) ? MOSI : 0x00;
        link.write(link.base, mosi_level);
        // The chip samples MOSI on the rising edge; MISO is valid until the falling one.
        link.write(link.base, mosi_level | SCK);
        if (link.read(link.base + status_offset) & MISO) received |= mask;
        link.write(link.base, mosi_level);
    }
    return received;
}

Reply send_instruction(Link& link, std::uint16_t cmd, std::uint16_t adr_hi, std::uint16_t adr_lo,
                       std::uint16_t data)
{
    link.reporter.trace("[cmd: %02x adr_hi: %02x adr_lo: %02x data: %02x", cmd & 0xFF,
                        adr_hi & 0xFF, adr_lo & 0xFF, data & 0xFF);
    Reply reply;
    reply.r1 = shift_byte(link, cmd);
    reply.r2 = shift_byte(link, adr_hi);
    reply.r3 = shift_byte(link, adr_lo);
    reply.r4 = shift_byte(link, data);
    link.reporter.trace(" -> %02x %02x %02x %02x]\n", reply.r1, reply.r2, reply.r3, reply.r4);
    return reply;
}

}  // namespace lptprog

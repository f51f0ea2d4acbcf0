#include "device/lock_bits.h"

#include "link/cable.h"
#include "link/exchange.h"

namespace lptprog {

namespace {
constexpr std::uint8_t WRITE_LOCK_BITS = 0xAC;
}  // namespace

void send_lock_bits(Link& link, std::uint8_t lock_byte)
{
    send_instruction(link, WRITE_LOCK_BITS, lock_byte, 0x00, 0x00);
    port_delay(link, 4);
}

}  // namespace lptprog

#include "device/busy_wait.h"

#include "link/cable.h"
#include "link/exchange.h"

namespace lptprog {

namespace {
constexpr std::uint8_t POLL_READY_BUSY = 0xF0;
// Bit 0 of the answer is 1 while a write or an erase is in progress.
constexpr std::uint8_t BUSY = 0x01;
constexpr std::uint64_t GIVE_UP_FACTOR = 4;
}  // namespace

std::uint64_t give_up_ns(std::uint64_t started_ns, std::uint32_t wait_us)
{
    return started_ns + GIVE_UP_FACTOR * wait_us * 1000;
}

void wait_while_busy(Link& link, std::uint64_t started_ns, std::uint32_t wait_us)
{
    const std::uint64_t given_up_ns = give_up_ns(started_ns, wait_us);
    while ((send_instruction(link, POLL_READY_BUSY, 0x00, 0x00, 0x00).r4 & BUSY) != 0 &&
           !link.failed() && link.now_ns() < given_up_ns) {
    }
}

void wait_write_time(Link& link, std::uint32_t wait_us)
{
    const std::uint64_t sent_ns = link.now_ns();
    port_delay(link, 4);
    wait_until(link, sent_ns + std::uint64_t{wait_us} * 1000);
}

}  // namespace lptprog

#include "device/lock_bits.h"

#include <cstdint>

#include "device/busy_wait.h"
#include "link/exchange.h"

namespace lptprog {

namespace {

constexpr std::uint8_t WRITE_LOCK_BITS = 0xAC;
// A lock bit is programmed by a 0 bit.
constexpr std::uint8_t LB1 = 0x01;
constexpr std::uint8_t LB2 = 0x02;

// AT90S: `0xAC 1111 1ii1`, LB1 in bit 1 and LB2 in bit 2 of the second byte.
constexpr std::uint8_t AT90S_LOCK_WRITE = 0xFD;
constexpr std::uint8_t AT90S_LOCK_WRITE_AND_READ = 0xF9;

// Lock byte: `0xAC 0xE0 0x00 11ii iiii`, LB1 in bit 0 and LB2 in bit 1; the 1s leave the boot
// lock bits as they are, since only an erase clears a programmed bit.
constexpr std::uint8_t WRITE_LOCK_BYTE = 0xE0;
constexpr std::uint8_t READ_LOCK_BYTE = 0x58;

}  // namespace

bool send_lock_bits(Link& link, const Part& part, LockMode mode)
{
    const bool read_too = mode == LockMode::WRITE_AND_READ;
    if (part.lock == LockEncoding::AT90S) {
        send_instruction(link, WRITE_LOCK_BITS,
                         read_too ? AT90S_LOCK_WRITE_AND_READ : AT90S_LOCK_WRITE, 0x00, 0x00);
    } else {
        const std::uint8_t programmed = read_too ? LB1 | LB2 : LB1;
        send_instruction(link, WRITE_LOCK_BITS, WRITE_LOCK_BYTE, 0x00, 0xFF & ~programmed);
    }
    wait_write_time(link, part.waits.fuse_us);
    return !link.failed();
}

bool read_protected(Link& link, const Part& part, const DeviceCodes& codes)
{
    if (codes == READ_LOCKED_CODES) return true;
    if (part.lock != LockEncoding::LOCK_BYTE) return false;
    return (send_instruction(link, READ_LOCK_BYTE, 0x00, 0x00, 0x00).r4 & LB2) == 0;
}

}  // namespace lptprog

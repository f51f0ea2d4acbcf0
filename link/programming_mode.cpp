#include "link/programming_mode.h"

#include <cstdio>

#include "link/cable.h"
#include "link/exchange.h"

namespace lptprog {

namespace {

constexpr int ENABLE_ATTEMPTS = 10;
constexpr std::uint8_t PROGRAMMING_ENABLE[4] = {0xAC, 0x53, 0x00, 0x00};
constexpr std::uint8_t CHIP_ERASE[4] = {0xAC, 0x80, 0x00, 0x00};

// What keeps a chip from answering Programming Enable, for the operator to check, as the cable
// search names what keeps a port from being reached.
constexpr const char* NO_ANSWER_REASONS =
    "Check that the target has power and that its ground is joined to the cable's ground.\n"
    "Check the target's clock: the crystal or oscillator that its fuses select must be fitted "
    "and running, and a chip clocked below 1 MHz, or below LPTPROG_TARGET_CLOCK where that is "
    "set, needs LPTPROG_TARGET_CLOCK set to its clock.\n"
    "Check that the cable's RESET reaches the chip's RESET pin and that nothing on the board "
    "holds it high.\n"
    "Check the fuses: a chip with SPIEN unprogrammed, or with RSTDISBL or DWEN programmed, takes "
    "no serial programming until a high-voltage programmer restores them.\n";

Reply send(Link& link, const std::uint8_t (&instruction)[4])
{
    return send_instruction(link, instruction[0], instruction[1], instruction[2], instruction[3]);
}

void enabled(Link& link)
{
    if (link.debug) std::printf("Chip enabled \n");
    link.chip_enabled = true;
}

}  // namespace

DeviceCodes read_device_codes(Link& link)
{
    DeviceCodes codes{};
    for (std::uint8_t i = 0; i < codes.size(); ++i) {
        codes[i] = send_instruction(link, READ_DEVICE_CODE, 0x00, i, 0x00).r4;
    }
    return codes;
}

bool enable_programming(Link& link)
{
    if (!locate_cable(link)) return false;
    if (link.chip_enabled) return true;
    if (link.debug) std::printf("Sending the programming enable command\n");
    assert_reset(link);
    port_delay(link, 20);
    link.write(link.base, RESET);
    port_delay(link, 20);
    assert_reset(link);
    port_delay(link, 20);
    for (int attempt = 1; attempt <= ENABLE_ATTEMPTS; ++attempt) {
        const Reply reply = send(link, PROGRAMMING_ENABLE);
        port_delay(link, 4);
        if (link.debug) std::printf("r3=%x \n", reply.r3);
        // The chip answers one byte late, so the echo of 0x53 arrives with the third byte.
        if (reply.r3 == PROGRAMMING_ENABLE[1]) {
            enabled(link);
            link.device_codes = read_device_codes(link);
            return true;
        }
        // A chip that never echoes may have entered all the same. Its codes are read before the
        // extra clock below, which would put a chip in programming mode out of step.
        if (link.enters_without_echo != nullptr) {
            const DeviceCodes codes = read_device_codes(link);
            if (link.enters_without_echo(codes)) {
                enabled(link);
                link.device_codes = codes;
                return true;
            }
        }
        // One extra clock moves a chip that is out of step by one bit towards the byte frame.
        link.write(link.base, SCK);
        port_delay(link, 4);
        link.write(link.base, 0x00);
        port_delay(link, 4);
    }
    std::printf("Chip can not be enabled...\n");
    // The reasons follow the message on a terminal that shows both streams.
    std::fflush(stdout);
    std::fputs(NO_ANSWER_REASONS, stderr);
    assert_reset(link);
    return false;
}

bool chip_erase(Link& link, std::uint32_t erase_us)
{
    std::printf("Sending the chip ERASE command\n");
    send(link, CHIP_ERASE);
    const std::uint64_t erased_ns = link.now_ns() + std::uint64_t{erase_us} * 1000;
    port_delay(link, 20);
    wait_until(link, erased_ns);
    // The erase cycle ends only when RESET is released.
    link.write(link.base, RESET);
    port_delay(link, 20);
    link.chip_enabled = false;
    return enable_programming(link);
}

}  // namespace lptprog

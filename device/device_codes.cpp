#include "device/device_codes.h"

#include <cstdint>
#include <cstdio>

#include "link/cable.h"
#include "link/exchange.h"

namespace lptprog {

namespace {
constexpr std::uint8_t READ_DEVICE_CODE = 0x30;
constexpr int DEVICE_CODE_BYTES = 3;
}  // namespace

void show_device_codes(Link& link)
{
    std::printf("Device codes:");
    for (int i = 0; i < DEVICE_CODE_BYTES; ++i) {
        // The chip answers with code byte i in the fourth byte of the instruction.
        const Reply reply = send_instruction(link, READ_DEVICE_CODE, 0x00, i, 0x00);
        port_delay(link, 4);
        std::printf(" %02x", reply.r4);
    }
    std::printf("\n");
}

}  // namespace lptprog

#include "device/device_codes.h"

#include <cstdint>
#include <cstdio>

#include "device/part.h"
#include "link/cable.h"
#include "link/exchange.h"
#include "link/programming_mode.h"

namespace lptprog {

void show_device_codes(Link& link)
{
    std::printf("Device codes:");
    DeviceCodes codes{};
    for (std::uint8_t i = 0; i < codes.size(); ++i) {
        // The chip answers with code byte i in the fourth byte of the instruction.
        codes[i] = send_instruction(link, READ_DEVICE_CODE, 0x00, i, 0x00).r4;
        port_delay(link, 4);
        std::printf(" %02x", codes[i]);
    }
    // The AT90S8515's line has always ended with its codes.
    const Part* part = find_part(codes);
    if (part != nullptr && part != &default_part()) std::printf(" (%s)", part->name);
    std::printf("\n");
}

}  // namespace lptprog

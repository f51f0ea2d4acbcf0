#include "device/device_codes.h"

#include "device/part.h"
#include "link/cable.h"
#include "link/exchange.h"

namespace lptprog {

DeviceCodes read_device_codes(Link& link, const std::function<void(std::uint8_t code)>& after_each)
{
    DeviceCodes codes{};
    for (std::uint8_t i = 0; i < codes.size(); ++i) {
        // The chip answers with code byte i in the fourth byte of the instruction.
        codes[i] = send_instruction(link, READ_DEVICE_CODE, 0x00, i, 0x00).r4;
        if (after_each) after_each(codes[i]);
    }
    return codes;
}

void show_device_codes(Link& link, const Part& part)
{
    link.reporter.note("Device codes:");
    const DeviceCodes codes = read_device_codes(link, [&link](std::uint8_t code) {
        // A code read after a failure of the cable is not the chip's.
        if (link.failed()) return;
        port_delay(link, 4);
        link.reporter.note(" %02x", code);
    });
    // The AT90S8515's line has always ended with its codes.
    if (codes == part.signature && !part.keeps_original_behaviour && !link.failed()) {
        link.reporter.note(" (%s)", part.name);
    }
    link.reporter.note("\n");
}

}  // namespace lptprog

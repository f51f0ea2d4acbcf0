#include "link/link.h"

#include "process/stop_signals.h"

namespace lptprog {

std::uint8_t Link::read(std::uint16_t address)
{
    stop_if_signalled();
    return port_.read(address);
}

void Link::write(std::uint16_t address, std::uint8_t value)
{
    stop_if_signalled();
    port_.write(address, value);
}

}  // namespace lptprog

// The parallel-port cable on a port and the link through it, for tests that drive the link
// without the program around it.
#pragma once

#include <cstdint>

#include "link/link.h"
#include "port/cable_wiring.h"
#include "port/port.h"
#include "port/register_cable.h"
#include "process/reporter.h"

namespace lptprog::test {

// The LPT number whose port is at `base`.
inline int lpt_at(std::uint16_t base)
{
    for (int lpt = 0; lpt < LPT_COUNT; ++lpt) {
        if (lpt_table[lpt] == base) return lpt;
    }
    return -1;
}

// Puts the link's cable on the port at `base` without a search, as if find_cable had found it
// there.
inline void place_cable(Link& link, RegisterCable& cable, std::uint16_t base)
{
    cable.place_at(base);
    link.use_cable(cable, lpt_at(base), cable.location());
}

struct LinkOnPort {
    LinkOnPort(Port& port, Reporter& reporter)
        : cable(port, reporter), link(cable, reporter, "lptprog")
    {
    }

    void place(std::uint16_t base) { place_cable(link, cable, base); }

    RegisterCable cable;
    Link link;
};

}  // namespace lptprog::test

// Finding the cable, and the busy-wait delay in which all device timing is expressed, the same on
// every cable.
#pragma once

#include <cstdint>

#include "link/link.h"

namespace lptprog {

// Searches LPT link.lpt_number (0, 1 and 2 for -1) for the cable, even when it was located
// before, and gives the link the first cable that answers. False when none answers, after the
// lines on the error stream that say so and why.
[[nodiscard]] bool find_cable(Link& link);

// Locates the cable on first need: find_cable unless it has been located already.
[[nodiscard]] bool locate_cable(Link& link);

// Waits n delay units: as long as n x delay_factor register accesses take. Each of these is
// false once the cable has failed.
bool port_delay(Link& link, std::int16_t n);

// Waits until the cable's clock shows deadline_ns, as port_delay waits, so that a stop signal
// still ends the wait. No wait when it has passed. The wait is time, not a count of accesses: a
// faster host does not shorten it.
bool wait_until(Link& link, std::uint64_t deadline_ns);

// RESET asserted, SCK and MOSI low.
bool assert_reset(Link& link);

}  // namespace lptprog

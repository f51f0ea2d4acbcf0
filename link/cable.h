// The programming cable on a PC parallel port: its lines and registers, finding the port that
// carries it, and the busy-wait delay in which all device timing is expressed.
#pragma once

#include <cstdint>

#include "link/link.h"
#include "port/cable_wiring.h"

namespace lptprog {

// Probes LPT link.lpt_number (0, 1 and 2 for -1) through the cable's loop-back, even when a port
// was located before, and keeps the base of the first port that passes in link.base. False when
// none passes, after the lines on the error stream that say so and why.
[[nodiscard]] bool find_cable(Link& link);

// Locates the cable on first need: find_cable unless a port has been located already.
[[nodiscard]] bool locate_cable(Link& link);

// Busy-waits n delay units: n x delay_factor reads of the cable port's control register.
void port_delay(Link& link, std::int16_t n);

// Waits until the port's clock shows deadline_ns, reading the control register meanwhile as
// port_delay does, so that a stop signal still ends the wait. No access when it has passed. The
// wait is time, not a count of reads: a faster host does not shorten it.
void wait_until(Link& link, std::uint64_t deadline_ns);

// Writes 0 to the data register of the cable's port: RESET asserted, SCK and MOSI low.
void assert_reset(Link& link);

}  // namespace lptprog

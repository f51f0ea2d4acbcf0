// The pace of SCK: the shortest phase the cable keeps, moved as the chip's clock becomes known,
// and what chose it, for the operator.
#pragma once

#include <cstdint>
#include <string>

#include "link/link.h"

namespace lptprog {

// The clock that the crawl is slow enough for: a chip on a watch crystal.
constexpr std::uint64_t CRAWL_CLOCK_HZ = 32'768;

// The cable keeps phases of phase_ns from now on; `source` says what chose them. A change of the
// phase is one line of the trace.
void set_sck_pace(Link& link, std::uint64_t phase_ns, const std::string& source);

// The pace for the clock that LPTPROG_TARGET_CLOCK gives, which the cable keeps from its start:
// nothing moves it from then on. `source` says so.
void fix_sck_pace(Link& link, std::uint64_t clock_hz, const std::string& source);

// A phase in microseconds with two decimals, rounded up: "0.42".
std::string phase_text(std::uint64_t phase_ns);

// "SCK phase 0.42 µs (from the fuses: internal RC 8 MHz)": the pace and what chose it, a line.
void show_sck_pace(Link& link);

}  // namespace lptprog

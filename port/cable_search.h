// The search for the cable by LPT number (-lptN, or LPT0 to LPT2 in turn): what answers as each
// LPT, where it really is, and why an LPT could not be reached. The parallel-port cable searches
// the port registers by the cable's loop-back; a cable with a device of its own stands in for one
// LPT number, so that "Found LPTn (...)" and -lptN read the same whatever the cable.
#pragma once

#include <string>
#include <vector>

#include "port/cable.h"

namespace lptprog {

class CableSearch {
public:
    virtual ~CableSearch() = default;

    // The cable when it answers as LPT `lpt`, with where it really is in `location`, for
    // "Found LPTn (...)": "I/O base 0x378", "GPIO gpiochip0". None when nothing answers there.
    // The run goes on with the cable returned.
    virtual Cable* probe(int lpt, std::string& location) = 0;
    // When LPT `lpt` could not be reached at all: one line for the operator, without its line
    // end, saying why and what to do about it. Empty when it was reached.
    virtual std::string unreachable_report(int /*lpt*/) { return {}; }
    // What the search did not try: one line each, without its line end, saying how to reach it.
    virtual std::vector<std::string> unsearched_reports() { return {}; }
};

}  // namespace lptprog

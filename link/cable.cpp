#include "link/cable.h"

#include <string>

#include "port/access_pacer.h"
#include "port/cable_wiring.h"
#include "process/stop_signals.h"

namespace lptprog {

bool find_cable(Link& link)
{
    CableSearch& search = link.search;
    const int lpt = link.lpt_number;
    const int first = lpt >= 0 ? lpt : 0;
    const int last = lpt >= 0 ? lpt : LPT_COUNT - 1;
    for (int i = first; i <= last; ++i) {
        // A probe that a stop signal cut short (a claim that waited for the printer driver) ends
        // the program here.
        stop_if_signalled();
        std::string location;
        if (Cable* cable = search.probe(i, location)) {
            link.reporter.note("Found LPT%d (%s)\n", i, location.c_str());
            link.use_cable(*cable, i, location);
            return true;
        }
    }
    stop_if_signalled();
    if (lpt >= 0) {
        link.reporter.error("Can't find the AVR program cable on LPT%d!\n", lpt);
    } else {
        link.reporter.error("Can't find the AVR program cable on any LPT port!\n");
    }
    // A port the host would not let us reach looks like an empty one; say why, so it can be fixed.
    for (int i = first; i <= last; ++i) {
        const std::string report = search.unreachable_report(i);
        if (!report.empty()) link.reporter.error("%s\n", report.c_str());
    }
    // A port that no LPT number reaches, such as a card beside an onboard port, was never tried.
    for (const std::string& report : search.unsearched_reports()) {
        link.reporter.error("%s\n", report.c_str());
    }
    return false;
}

bool locate_cable(Link& link)
{
    return link.located() || find_cable(link);
}

bool port_delay(Link& link, std::int16_t n)
{
    if (n <= 0) return !link.failed();
    return link.pause(static_cast<std::uint64_t>(n) *
                      static_cast<std::uint64_t>(link.delay_factor) * ACCESS_NS);
}

bool wait_until(Link& link, std::uint64_t deadline_ns)
{
    return link.wait_until(deadline_ns);
}

bool assert_reset(Link& link)
{
    return link.hold_reset();
}

}  // namespace lptprog

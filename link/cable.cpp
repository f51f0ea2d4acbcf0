#include "link/cable.h"

#include <string>

#include "port/cable_wiring.h"

namespace lptprog {

bool find_cable(Link& link)
{
    Cable& cable = link.cable;
    const int lpt = link.lpt_number;
    const int first = lpt >= 0 ? lpt : 0;
    const int last = lpt >= 0 ? lpt : LPT_COUNT - 1;
    for (int i = first; i <= last; ++i) {
        if (cable.probe(i)) {
            link.reporter.note("Found LPT%d (%s)\n", i, cable.location(i).c_str());
            link.cable_lpt = i;
            cable.use(i);
            return true;
        }
    }
    if (lpt >= 0) {
        link.reporter.error("Can't find the AVR program cable on LPT%d!\n", lpt);
    } else {
        link.reporter.error("Can't find the AVR program cable on any LPT port!\n");
    }
    // A port the host would not let us reach looks like an empty one; say why, so it can be fixed.
    for (int i = first; i <= last; ++i) {
        const std::string report = cable.unreachable_report(i);
        if (!report.empty()) link.reporter.error("%s\n", report.c_str());
    }
    // A port that no LPT number reaches, such as a card beside an onboard port, was never tried.
    for (const std::string& report : cable.unsearched_reports()) {
        link.reporter.error("%s\n", report.c_str());
    }
    return false;
}

bool locate_cable(Link& link)
{
    return link.located() || find_cable(link);
}

void port_delay(Link& link, std::int16_t n)
{
    link.cable.pause(std::int64_t{n} * link.delay_factor);
}

void wait_until(Link& link, std::uint64_t deadline_ns)
{
    link.cable.wait_until(deadline_ns);
}

void assert_reset(Link& link)
{
    link.cable.hold_reset();
}

}  // namespace lptprog

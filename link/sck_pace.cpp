#include "link/sck_pace.h"

#include "port/target_clock.h"

namespace lptprog {

void set_sck_pace(Link& link, std::uint64_t phase_ns, const std::string& source)
{
    link.pace_source = source;
    if (phase_ns == link.sck_phase_ns) return;
    link.reporter.trace("SCK phase %s µs -> %s µs (%s)\n", phase_text(link.sck_phase_ns).c_str(),
                        phase_text(phase_ns).c_str(), source.c_str());
    link.sck_phase_ns = phase_ns;
    link.set_sck_phase_ns(phase_ns);
}

void fix_sck_pace(Link& link, std::uint64_t clock_hz, const std::string& source)
{
    link.sck_phase_ns = sck_phase_ns(clock_hz);
    link.pace_source = source;
    link.pace_fixed = true;
}

std::string phase_text(std::uint64_t phase_ns)
{
    const std::uint64_t hundredths = (phase_ns + 9) / 10;
    const std::uint64_t fraction = hundredths % 100;
    return std::to_string(hundredths / 100) + (fraction < 10 ? ".0" : ".") +
           std::to_string(fraction);
}

void show_sck_pace(Link& link)
{
    link.reporter.note("SCK phase %s µs (%s)\n", phase_text(link.sck_phase_ns).c_str(),
                       link.pace_source.c_str());
}

}  // namespace lptprog

#include "device/clock_pace.h"

#include <string>

#include "device/fuse_reading.h"
#include "link/sck_pace.h"
#include "port/target_clock.h"

namespace lptprog {

namespace {

// The phase for the slowest clock that `values` leave the chip on; 0 when they cannot tell.
std::uint64_t phase_for(const Part& part, const FuseBytes& values, std::string& source)
{
    const ClockChoice clock = clock_choice(part.fuses, values);
    const std::uint64_t lowest_hz = clock.rate().lowest_hz;
    if (clock.external_clock || lowest_hz == 0) return 0;
    // The pace line names the source briefly: "internal RC 8 MHz".
    std::string name = clock.source;
    const std::string oscillator = " oscillator";
    if (name.size() > oscillator.size() &&
        name.compare(name.size() - oscillator.size(), oscillator.size(), oscillator) == 0) {
        name.erase(name.size() - oscillator.size());
    }
    source = "from the fuses: " + name + " " + rate_text(clock.source_rate) +
             (clock.divided_by_8 ? " divided by 8" : "");
    return sck_phase_ns(lowest_hz);
}

}  // namespace

bool fuses_tell_clock(FuseFamily family)
{
    return family != FuseFamily::NONE && family != FuseFamily::AT90S8535 &&
           family != FuseFamily::AT90S4433;
}

void pace_by_fuses(Link& link, const Part& part)
{
    if (link.pace_fixed || !fuses_tell_clock(part.fuses)) return;
    std::string source;
    const std::uint64_t phase_ns = phase_for(part, read_fuses(link, part), source);
    if (phase_ns != 0) set_sck_pace(link, phase_ns, source);
}

void pace_after_fuse_write(Link& link, const Part& part, const FuseBytes& values)
{
    if (link.pace_fixed || !fuses_tell_clock(part.fuses)) return;
    std::string source;
    const std::uint64_t phase_ns = phase_for(part, values, source);
    if (phase_ns > link.sck_phase_ns) set_sck_pace(link, phase_ns, source);
}

}  // namespace lptprog

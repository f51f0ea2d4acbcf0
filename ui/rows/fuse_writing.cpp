#include "ui/rows/fuse_writing.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "device/clock_pace.h"
#include "device/fuse_reading.h"
#include "link/sck_pace.h"
#include "port/frequency.h"
#include "port/target_clock.h"

namespace lptprog {

namespace {

const char* lockout_reason(Lockout lockout)
{
    switch (lockout) {
        case Lockout::RSTDISBL:
            return "RSTDISBL programmed makes the reset pin an I/O pin, which ends serial "
                   "programming";
        case Lockout::DWEN:
            return "DWEN programmed makes the reset pin the debugWIRE line, which ends serial "
                   "programming";
        case Lockout::SPIEN:
            return "SPIEN must stay as it is; unprogrammed, it ends serial programming";
    }
    return "";
}

// Whether the SCK phases made for a chip on target_hz are long enough for one on clock_hz.
bool covers(std::uint64_t target_hz, std::uint64_t clock_hz)
{
    return clock_hz != 0 && sck_phase_ns(clock_hz) <= sck_phase_ns(target_hz);
}

// The value for LPTPROG_TARGET_CLOCK, as it reads one: "16k", "1.2M".
std::string clock_setting(std::uint64_t hz)
{
    return hz >= MHZ ? scaled_number(hz, MHZ) + "M" : scaled_number(hz, KHZ) + "k";
}

}  // namespace

bool has_fuses(Program& program)
{
    const Part& part = program.part();
    if (fuse_layout(part.fuses).bytes != 0) return true;
    std::fprintf(stderr, "The %s has no fuses that serial programming can reach\n", part.name);
    return false;
}

bool refuse_lockouts(Program& program, const FuseBytes& now, const FuseBytes& wanted)
{
    const std::vector<Lockout> found = lockouts(fuse_layout(program.part().fuses), now, wanted);
    for (const Lockout lockout : found) {
        std::fprintf(stderr, "Refused, nothing written: %s\n", lockout_reason(lockout));
    }
    return !found.empty();
}

void warn_about_clock(Program& program, const FuseBytes& values)
{
    const ClockChoice clock = clock_choice(program.part().fuses, values);
    if (clock.external_clock) {
        std::printf("The chip will not answer without a clock on XTAL1 from then on\n");
        return;
    }
    const ClockRate rate = clock.rate();
    // The pace follows the fuses down to what the crawl reaches at the next run's entry; a clock
    // that LPTPROG_TARGET_CLOCK gives stays.
    const std::uint64_t paced_down_to_hz = program.target_clock_hz.value_or(CRAWL_CLOCK_HZ);
    if (!rate.known() || covers(paced_down_to_hz, rate.lowest_hz)) return;
    if (rate.exact()) {
        std::printf("The chip will run at %s: set LPTPROG_TARGET_CLOCK=%s from then on\n",
                    rate_text(rate).c_str(), clock_setting(rate.lowest_hz).c_str());
    } else {
        std::printf("The chip will run at %s: set LPTPROG_TARGET_CLOCK to its clock from then on\n",
                    rate_text(rate).c_str());
    }
}

bool write_and_read_back(Program& program, const FuseBytes& wanted, FuseBytes& read)
{
    const Part& part = program.part();
    const FuseLayout& layout = fuse_layout(part.fuses);
    write_fuses(program.link, part, wanted);
    read = read_fuses(program.link, part);
    if (program.link.failed()) {
        report_cable_failure(program.reporter, "Write of the fuse bytes not confirmed");
        return false;
    }
    show_fuse_bits(program.reporter, part, read);
    pace_after_fuse_write(program.link, part, read);
    bool took = true;
    for (std::size_t byte = 0; byte < layout.bytes; ++byte) {
        if (fuse_byte_took(layout, byte, wanted[byte], read[byte])) continue;
        std::fprintf(stderr, "Error! %s fuse byte reads back %02x, not %02x\n",
                     fuse_byte_name(byte), read[byte], wanted[byte]);
        took = false;
    }
    return took;
}

}  // namespace lptprog

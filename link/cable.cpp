#include "link/cable.h"

#include <string>

namespace lptprog {

namespace {

void trace_status(Link& link, std::uint8_t status)
{
    link.reporter.trace("\tstatus=0x%02x\n", status);
}

// A port carries the cable when Paper End follows Auto Feed: with control bit 1 set the port
// drives pin 14 low and the loop reads 0 on status bit 5; with it cleared, 1.
bool probe_port(Link& link, int lpt, std::uint16_t base)
{
    const std::uint8_t saved = link.read(base + ctrl_offset);
    link.write(base + ctrl_offset, saved | SENSE_DRIVE);
    std::uint8_t status = link.read(base + status_offset);
    link.reporter.trace("LPT%d (0x%x): status=0x%02x\n", lpt, base, status);
    if ((status & SENSE_RETURN) == 0) {
        link.write(base + ctrl_offset, saved & ~SENSE_DRIVE & 0xFF);
        status = link.read(base + status_offset);
        trace_status(link, status);
        // The found port keeps its control register with bit 1 cleared for the rest of the run.
        if (status & SENSE_RETURN) return true;
    }
    status = link.read(base + status_offset);
    trace_status(link, status);
    link.write(base + ctrl_offset, saved);
    return false;
}

}  // namespace

bool find_cable(Link& link)
{
    const int lpt = link.lpt_number;
    const int first = lpt >= 0 ? lpt : 0;
    const int last = lpt >= 0 ? lpt : 2;
    for (int i = first; i <= last; ++i) {
        if (probe_port(link, i, lpt_table[i])) {
            // Where the cable really is: a card's own address, or a board's GPIO chip, which
            // has no I/O base at all.
            const std::string chip = link.port().gpio_chip(lpt_table[i]);
            if (chip.empty()) {
                link.reporter.note("Found LPT%d (I/O base 0x%x)\n", i,
                                   link.port().io_base(lpt_table[i]));
            } else {
                link.reporter.note("Found LPT%d (GPIO %s)\n", i, chip.c_str());
            }
            link.base = lpt_table[i];
            link.port().cable_found(link.base);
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
        const std::string report = link.port().unreachable_report(lpt_table[i]);
        if (!report.empty()) link.reporter.error("%s\n", report.c_str());
    }
    // A port that no LPT number reaches, such as a card beside an onboard port, was never tried.
    for (const std::string& report : link.port().unsearched_reports()) {
        link.reporter.error("%s\n", report.c_str());
    }
    return false;
}

bool locate_cable(Link& link)
{
    return link.base != 0 || find_cable(link);
}

void port_delay(Link& link, std::int16_t n)
{
    for (std::int32_t count = n * link.delay_factor; count > 0; --count) {
        link.read(link.base + ctrl_offset);
    }
}

void wait_until(Link& link, std::uint64_t deadline_ns)
{
    while (link.now_ns() < deadline_ns) link.read(link.base + ctrl_offset);
}

void assert_reset(Link& link)
{
    // RESET is active low: 0 holds the chip in its programming state.
    link.write(link.base, 0x00);
}

}  // namespace lptprog

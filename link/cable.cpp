#include "link/cable.h"

#include <cstdio>
#include <string>

#include "port/port.h"
#include "process/debug_mode.h"
#include "process/end_program.h"

namespace lptprog {

std::uint16_t port_base = 0;
std::int16_t lpt_number = -1;
std::int32_t delay_factor = DEFAULT_DELAY_FACTOR;
std::uint16_t hold_reset = 1;

namespace {

void trace_status(std::uint8_t status)
{
    if (debug_mode) std::printf("\tstatus=0x%02x\n", status);
}

// A port carries the cable when Paper End follows Auto Feed: with control bit 1 set the port
// drives pin 14 low and the loop reads 0 on status bit 5; with it cleared, 1.
bool probe_port(int lpt, std::uint16_t base)
{
    const std::uint8_t saved = port_read(base + ctrl_offset);
    port_write(base + ctrl_offset, saved | SENSE_DRIVE);
    std::uint8_t status = port_read(base + status_offset);
    if (debug_mode) std::printf("LPT%d (0x%x): status=0x%02x\n", lpt, base, status);
    if ((status & SENSE_RETURN) == 0) {
        port_write(base + ctrl_offset, saved & ~SENSE_DRIVE & 0xFF);
        status = port_read(base + status_offset);
        trace_status(status);
        // The found port keeps its control register with bit 1 cleared for the rest of the run.
        if (status & SENSE_RETURN) return true;
    }
    status = port_read(base + status_offset);
    trace_status(status);
    port_write(base + ctrl_offset, saved);
    return false;
}

}  // namespace

std::uint16_t find_cable(std::int16_t lpt)
{
    const int first = lpt >= 0 ? lpt : 0;
    const int last = lpt >= 0 ? lpt : 2;
    for (int i = first; i <= last; ++i) {
        if (probe_port(i, lpt_table[i])) {
            // Where the cable really is: a card's own address, or a board's GPIO chip, which
            // has no I/O base at all.
            const std::string chip = port_gpio_chip(lpt_table[i]);
            if (chip.empty()) {
                std::printf("Found LPT%d (I/O base 0x%x)\n", i, port_io_base(lpt_table[i]));
            } else {
                std::printf("Found LPT%d (GPIO %s)\n", i, chip.c_str());
            }
            return lpt_table[i];
        }
    }
    if (lpt >= 0) {
        std::fprintf(stderr, "Can't find the AVR program cable on LPT%d!\n", lpt);
    } else {
        std::fprintf(stderr, "Can't find the AVR program cable on any LPT port!\n");
    }
    // A port the host would not let us reach looks like an empty one; say why, so it can be fixed.
    for (int i = first; i <= last; ++i) {
        const std::string report = port_unreachable_report(lpt_table[i]);
        if (!report.empty()) std::fprintf(stderr, "%s\n", report.c_str());
    }
    // A port that no LPT number reaches, such as a card beside an onboard port, was never tried.
    for (const std::string& report : port_unsearched_reports()) {
        std::fprintf(stderr, "%s\n", report.c_str());
    }
    end_program(1);
}

void port_delay(std::int16_t n)
{
    for (std::int32_t count = n * delay_factor; count > 0; --count) {
        port_read(port_base + ctrl_offset);
    }
}

void release_reset()
{
    if (port_base == 0) return;
    if (hold_reset) {
        port_write(port_base, 0x00);
        return;
    }
    // The 1000 writes are the only settling time before the chip is let run.
    for (int i = 0; i < 1000; ++i) port_write(port_base, 0x00);
    port_write(port_base, RESET);
}

void reset_cable_state()
{
    port_base = 0;
    lpt_number = -1;
    delay_factor = DEFAULT_DELAY_FACTOR;
    hold_reset = 1;
}

}  // namespace lptprog

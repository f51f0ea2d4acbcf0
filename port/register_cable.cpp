#include "port/register_cable.h"

#include <algorithm>
#include <cstdio>

#include "port/access_pacer.h"
#include "port/cable_wiring.h"

namespace lptprog {

void RegisterCable::trace_status(std::uint8_t status)
{
    reporter_.trace("\tstatus=0x%02x\n", status);
}

// A port carries the cable when Paper End follows Auto Feed: with control bit 1 set the port
// drives pin 14 low and the loop reads 0 on status bit 5; with it cleared, 1.
Cable* RegisterCable::probe(int lpt, std::string& location)
{
    const std::uint16_t base = lpt_table[lpt];
    const std::uint8_t saved = port_.read(base + ctrl_offset);
    port_.write(base + ctrl_offset, saved | SENSE_DRIVE);
    std::uint8_t status = port_.read(base + status_offset);
    reporter_.trace("LPT%d (0x%x): status=0x%02x\n", lpt, base, status);
    if ((status & SENSE_RETURN) == 0) {
        port_.write(base + ctrl_offset, saved & ~SENSE_DRIVE & 0xFF);
        status = port_.read(base + status_offset);
        trace_status(status);
        // The found port keeps its control register with bit 1 cleared for the rest of the run.
        if (status & SENSE_RETURN) {
            base_ = base;
            location = this->location();
            return this;
        }
    }
    status = port_.read(base + status_offset);
    trace_status(status);
    port_.write(base + ctrl_offset, saved);
    return nullptr;
}

std::string RegisterCable::location()
{
    const std::string chip = port_.gpio_chip(base_);
    if (!chip.empty()) return "GPIO " + chip;
    char text[32];
    std::snprintf(text, sizeof text, "I/O base 0x%x", port_.io_base(base_));
    return text;
}

std::string RegisterCable::unreachable_report(int lpt)
{
    return port_.unreachable_report(lpt_table[lpt]);
}

std::vector<std::string> RegisterCable::unsearched_reports()
{
    return port_.unsearched_reports();
}

bool RegisterCable::hold_reset(std::uint64_t hold_ns)
{
    const std::uint64_t writes = std::max<std::uint64_t>(hold_ns / ACCESS_NS, 1);
    for (std::uint64_t i = 0; i < writes; ++i) port_.write(base_, 0x00);
    return working();
}

bool RegisterCable::release_reset()
{
    port_.write(base_, RESET);
    return working();
}

bool RegisterCable::resynchronise(std::uint64_t settle_ns)
{
    port_.write(base_, SCK);
    if (!pause(settle_ns)) return false;
    port_.write(base_, 0x00);
    return pause(settle_ns);
}

std::uint8_t RegisterCable::shift_byte(std::uint8_t value)
{
    std::uint8_t received = 0;
    // RESET stays 0 in every write: the chip remains in programming mode while bytes move.
    for (std::uint8_t mask = 0x80; mask != 0; mask >>= 1) {
        // The data-register value that carries the bit being sent.
        const std::uint8_t mosi_level = (value & mask) ? MOSI : 0x00;
        port_.write(base_, mosi_level);
        // The chip samples MOSI on the rising edge; MISO is valid until the falling one.
        port_.write(base_, mosi_level | SCK);
        if (port_.read(base_ + status_offset) & MISO) received |= mask;
        port_.write(base_, mosi_level);
    }
    return received;
}

bool RegisterCable::exchange(const Instruction* instructions, Answer* answers, std::size_t count)
{
    for (std::size_t n = 0; n < count; ++n) {
        for (std::size_t i = 0; i < answers[n].size(); ++i) {
            answers[n][i] = shift_byte(instructions[n][i]);
        }
    }
    return working();
}

bool RegisterCable::set_sck_phase_ns(std::uint64_t phase_ns)
{
    port_.set_sck_phase_ns(phase_ns);
    return true;
}

bool RegisterCable::pause(std::uint64_t span_ns)
{
    for (std::uint64_t accesses = span_ns / ACCESS_NS; accesses > 0; --accesses) {
        port_.read(base_ + ctrl_offset);
    }
    return working();
}

bool RegisterCable::wait_until(std::uint64_t deadline_ns)
{
    while (port_.monotonic_ns() < deadline_ns) port_.read(base_ + ctrl_offset);
    return working();
}

}  // namespace lptprog

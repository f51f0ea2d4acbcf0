#include "link/register_cable.h"

#include <cstdio>

#include "port/cable_wiring.h"
#include "process/stop_signals.h"

namespace lptprog {

std::uint8_t RegisterCable::read(std::uint16_t address)
{
    stop_if_signalled();
    return port_.read(address);
}

void RegisterCable::write(std::uint16_t address, std::uint8_t value)
{
    stop_if_signalled();
    port_.write(address, value);
}

void RegisterCable::trace_status(std::uint8_t status)
{
    reporter_.trace("\tstatus=0x%02x\n", status);
}

// A port carries the cable when Paper End follows Auto Feed: with control bit 1 set the port
// drives pin 14 low and the loop reads 0 on status bit 5; with it cleared, 1.
bool RegisterCable::probe(int lpt)
{
    const std::uint16_t base = lpt_table[lpt];
    const std::uint8_t saved = read(base + ctrl_offset);
    write(base + ctrl_offset, saved | SENSE_DRIVE);
    std::uint8_t status = read(base + status_offset);
    reporter_.trace("LPT%d (0x%x): status=0x%02x\n", lpt, base, status);
    if ((status & SENSE_RETURN) == 0) {
        write(base + ctrl_offset, saved & ~SENSE_DRIVE & 0xFF);
        status = read(base + status_offset);
        trace_status(status);
        // The found port keeps its control register with bit 1 cleared for the rest of the run.
        if (status & SENSE_RETURN) return true;
    }
    status = read(base + status_offset);
    trace_status(status);
    write(base + ctrl_offset, saved);
    return false;
}

std::string RegisterCable::location(int lpt)
{
    // Where the cable really is: a card's own address, or a board's GPIO chip, which has no I/O
    // base at all.
    const std::string chip = port_.gpio_chip(lpt_table[lpt]);
    if (!chip.empty()) return "GPIO " + chip;
    char text[32];
    std::snprintf(text, sizeof text, "I/O base 0x%x", port_.io_base(lpt_table[lpt]));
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

void RegisterCable::use(int lpt)
{
    base_ = lpt_table[lpt];
    port_.cable_found(base_);
}

void RegisterCable::hold_reset()
{
    write(base_, 0x00);
}

void RegisterCable::release_reset()
{
    write(base_, RESET);
}

void RegisterCable::resynchronise(std::int64_t settle_accesses)
{
    write(base_, SCK);
    pause(settle_accesses);
    write(base_, 0x00);
    pause(settle_accesses);
}

std::uint8_t RegisterCable::shift_byte(std::uint8_t value)
{
    std::uint8_t received = 0;
    // RESET stays 0 in every write: the chip remains in programming mode while bytes move.
    for (std::uint8_t mask = 0x80; mask != 0; mask >>= 1) {
        // The data-register value that carries the bit being sent.
        const std::uint8_t mosi_level = (value & mask) ? MOSI : 0x00;
        write(base_, mosi_level);
        // The chip samples MOSI on the rising edge; MISO is valid until the falling one.
        write(base_, mosi_level | SCK);
        if (read(base_ + status_offset) & MISO) received |= mask;
        write(base_, mosi_level);
    }
    return received;
}

Answer RegisterCable::exchange(const Instruction& instruction)
{
    Answer answer{};
    for (std::size_t i = 0; i < answer.size(); ++i) answer[i] = shift_byte(instruction[i]);
    return answer;
}

void RegisterCable::pause(std::int64_t accesses)
{
    for (; accesses > 0; --accesses) read(base_ + ctrl_offset);
}

void RegisterCable::wait_until(std::uint64_t deadline_ns)
{
    while (port_.monotonic_ns() < deadline_ns) read(base_ + ctrl_offset);
}

}  // namespace lptprog

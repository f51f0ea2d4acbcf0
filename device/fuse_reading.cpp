#include "device/fuse_reading.h"

#include "port/frequency.h"

namespace lptprog {

namespace {

constexpr ClockRate at(std::uint64_t hz)
{
    return {hz, hz};
}

constexpr ClockRate between(std::uint64_t lowest_hz, std::uint64_t highest_hz)
{
    return {lowest_hz, highest_hz};
}

constexpr ClockRate NOT_SAID = {0, 0};

constexpr const char* INTERNAL_RC = "internal RC oscillator";
constexpr const char* CRYSTAL = "crystal or resonator";
constexpr const char* EXTERNAL_RC = "external RC oscillator";
// The lowest crystal range is for ceramic resonators only.
constexpr const char* RESONATOR = "ceramic resonator";

constexpr ClockChoice choice(const char* source, ClockRate rate)
{
    return {source, rate, false, false};
}

constexpr ClockChoice EXTERNAL_CLOCK = {"external clock on XTAL1", NOT_SAID, false, true};
constexpr ClockChoice RESERVED = choice("reserved setting", NOT_SAID);
constexpr ClockChoice WATCH_CRYSTAL = choice("low-frequency crystal", at(32'768));
// The AT90S parts have no oscillator of their own; their fuses only choose a start-up time.
constexpr ClockChoice ON_XTAL1 = choice("crystal or external clock on XTAL1", NOT_SAID);

// CKSEL3..0 of 1000 to 1111: the crystal oscillator, its range in CKSEL3..1. top_hz: the upper end
// of the highest range, 0 where the datasheet leaves it open.
ClockChoice crystal(std::uint8_t cksel, std::uint64_t top_hz)
{
    switch (cksel >> 1) {
        case 0x4:
            return choice(RESONATOR, between(400 * KHZ, 900 * KHZ));
        case 0x5:
            return choice(CRYSTAL, between(900 * KHZ, 3 * MHZ));
        case 0x6:
            return choice(CRYSTAL, between(3 * MHZ, 8 * MHZ));
        default:
            return choice(CRYSTAL, between(8 * MHZ, top_hz));
    }
}

// ATmega8515, 8535, 8, 16 and 32: no divider fuse; CKOPT (high byte, bit 4) programmed runs the
// crystal oscillator in full swing, from 1 MHz up.
ClockChoice atmega8_clock(const FuseBytes& values)
{
    const std::uint8_t cksel = values[0] & 0x0F;
    const bool ckopt = (values[1] & 0x10) == 0;
    switch (cksel) {
        case 0x0:
            return EXTERNAL_CLOCK;
        case 0x1:
            return choice(INTERNAL_RC, at(1 * MHZ));
        case 0x2:
            return choice(INTERNAL_RC, at(2 * MHZ));
        case 0x3:
            return choice(INTERNAL_RC, at(4 * MHZ));
        case 0x4:
            return choice(INTERNAL_RC, at(8 * MHZ));
        case 0x5:
            return choice(EXTERNAL_RC, between(0, 900 * KHZ));
        case 0x6:
            return choice(EXTERNAL_RC, between(900 * KHZ, 3 * MHZ));
        case 0x7:
            return choice(EXTERNAL_RC, between(3 * MHZ, 8 * MHZ));
        case 0x8:
            return choice(EXTERNAL_RC, between(8 * MHZ, 12 * MHZ));
        case 0x9:
            return WATCH_CRYSTAL;
        default:
            break;
    }
    if (ckopt) return choice(CRYSTAL, between(1 * MHZ, 16 * MHZ));
    switch (cksel >> 1) {
        case 0x5:
            return choice(RESONATOR, between(400 * KHZ, 900 * KHZ));
        case 0x6:
            return choice(CRYSTAL, between(900 * KHZ, 3 * MHZ));
        default:
            return choice(CRYSTAL, between(3 * MHZ, 8 * MHZ));
    }
}

// ATmega48…328P and ATmega164P…1284P.
ClockChoice atmega48_clock(std::uint8_t cksel)
{
    switch (cksel) {
        case 0x0:
            return EXTERNAL_CLOCK;
        case 0x2:
            return choice(INTERNAL_RC, at(8 * MHZ));
        case 0x3:
            return choice(INTERNAL_RC, at(128 * KHZ));
        case 0x4:
        case 0x5:
            return WATCH_CRYSTAL;
        case 0x6:
        case 0x7:
            return choice("full-swing crystal oscillator", between(400 * KHZ, 20 * MHZ));
        case 0x1:
            return RESERVED;
        default:
            return crystal(cksel, 16 * MHZ);
    }
}

ClockChoice attiny85_clock(std::uint8_t cksel)
{
    switch (cksel) {
        case 0x0:
            return EXTERNAL_CLOCK;
        case 0x1:
            // The PLL's 64 MHz divided by 4.
            return choice("internal PLL", at(16 * MHZ));
        case 0x2:
            return choice(INTERNAL_RC, at(8 * MHZ));
        case 0x3:
            // The RC oscillator trimmed to 6.4 MHz and the PLL set up as the ATtiny15's were.
            return choice("ATtiny15 compatibility mode", at(1'600 * KHZ));
        case 0x4:
            return choice(INTERNAL_RC, at(128 * KHZ));
        case 0x6:
            return WATCH_CRYSTAL;
        case 0x5:
        case 0x7:
            return RESERVED;
        default:
            return crystal(cksel, 0);
    }
}

ClockChoice attiny84_clock(std::uint8_t cksel)
{
    switch (cksel) {
        case 0x0:
            return EXTERNAL_CLOCK;
        case 0x2:
            return choice(INTERNAL_RC, at(8 * MHZ));
        case 0x4:
            return choice(INTERNAL_RC, at(128 * KHZ));
        case 0x6:
            return WATCH_CRYSTAL;
        case 0x1:
        case 0x3:
        case 0x5:
        case 0x7:
            return RESERVED;
        default:
            return crystal(cksel, 0);
    }
}

ClockChoice attiny2313_clock(std::uint8_t cksel)
{
    switch (cksel) {
        case 0x0:
            return EXTERNAL_CLOCK;
        case 0x2:
            return choice(INTERNAL_RC, at(4 * MHZ));
        case 0x4:
            return choice(INTERNAL_RC, at(8 * MHZ));
        case 0x6:
            return choice(INTERNAL_RC, at(128 * KHZ));
        case 0x1:
        case 0x3:
        case 0x5:
        case 0x7:
            return RESERVED;
        default:
            return crystal(cksel, 0);
    }
}

// CKSEL1..0 only.
ClockChoice attiny13_clock(std::uint8_t cksel)
{
    switch (cksel) {
        case 0x0:
            return EXTERNAL_CLOCK;
        case 0x1:
            return choice(INTERNAL_RC, at(4'800 * KHZ));
        case 0x2:
            return choice(INTERNAL_RC, at(9'600 * KHZ));
        default:
            return choice(INTERNAL_RC, at(128 * KHZ));
    }
}

ClockChoice divided_if(ClockChoice clock, bool ckdiv8_programmed)
{
    clock.divided_by_8 = ckdiv8_programmed;
    return clock;
}

// A rate of its own: in MHz from 1 MHz up, else in kHz.
std::string hz_text(std::uint64_t hz)
{
    return hz >= MHZ ? scaled_number(hz, MHZ) + " MHz" : scaled_number(hz, KHZ) + " kHz";
}

}  // namespace

ClockRate ClockChoice::rate() const
{
    if (!divided_by_8) return source_rate;
    return {source_rate.lowest_hz / 8, source_rate.highest_hz / 8};
}

ClockChoice clock_choice(FuseFamily family, const FuseBytes& values)
{
    const std::uint8_t low = values[0];
    // CKDIV8 is bit 7 of the low byte, bit 4 on the ATtiny13; 0 = programmed.
    const bool ckdiv8 = (low & 0x80) == 0;
    switch (family) {
        case FuseFamily::NONE:
        case FuseFamily::AT90S8535:
        case FuseFamily::AT90S4433:
            return ON_XTAL1;
        case FuseFamily::ATMEGA8515:
        case FuseFamily::ATMEGA8:
        case FuseFamily::ATMEGA16:
            return atmega8_clock(values);
        case FuseFamily::ATMEGA48:
        case FuseFamily::ATMEGA88:
        case FuseFamily::ATMEGA328:
        case FuseFamily::ATMEGA164P:
            return divided_if(atmega48_clock(low & 0x0F), ckdiv8);
        case FuseFamily::ATTINY13:
            return divided_if(attiny13_clock(low & 0x03), (low & 0x10) == 0);
        case FuseFamily::ATTINY85:
            return divided_if(attiny85_clock(low & 0x0F), ckdiv8);
        case FuseFamily::ATTINY84:
            return divided_if(attiny84_clock(low & 0x0F), ckdiv8);
        case FuseFamily::ATTINY2313:
            return divided_if(attiny2313_clock(low & 0x0F), ckdiv8);
    }
    return ON_XTAL1;
}

std::string scaled_number(std::uint64_t hz, std::uint64_t unit)
{
    std::string text = std::to_string(hz / unit);
    std::uint64_t rest = hz % unit;
    if (rest == 0) return text;
    text += '.';
    for (std::uint64_t place = unit / 10; rest != 0 && place != 0; place /= 10) {
        text += static_cast<char>('0' + rest / place);
        rest %= place;
    }
    return text;
}

std::string rate_text(const ClockRate& rate)
{
    if (rate.exact()) return hz_text(rate.lowest_hz);
    if (rate.lowest_hz == 0) return "up to " + hz_text(rate.highest_hz);
    if (rate.highest_hz == 0) return hz_text(rate.lowest_hz) + " and up";
    // Both ends in the unit of the upper one: "0.4-20 MHz".
    const bool in_mhz = rate.highest_hz >= MHZ;
    const std::uint64_t unit = in_mhz ? MHZ : KHZ;
    return scaled_number(rate.lowest_hz, unit) + "-" + scaled_number(rate.highest_hz, unit) +
           (in_mhz ? " MHz" : " kHz");
}

void show_fuse_bytes(Reporter& reporter, const char* heading, const Part& part,
                     const FuseBytes& values)
{
    reporter.note("%s", heading);
    for (std::size_t byte = 0; byte < fuse_layout(part.fuses).bytes; ++byte) {
        reporter.note(" %s %02x", fuse_byte_name(byte), values[byte]);
    }
    reporter.note("\n");
}

void show_fuse_bits(Reporter& reporter, const Part& part, const FuseBytes& values)
{
    show_fuse_bytes(reporter, "Fuse bits:", part, values);
}

void show_fuse_reading(Reporter& reporter, const Part& part, const FuseBytes& values)
{
    const ClockChoice clock = clock_choice(part.fuses, values);
    reporter.note("Clock: %s", clock.source);
    if (clock.source_rate.known()) reporter.note(" %s", rate_text(clock.source_rate).c_str());
    if (clock.divided_by_8) {
        reporter.note(", divided by 8");
        if (clock.rate().known()) reporter.note(": %s", rate_text(clock.rate()).c_str());
    }
    reporter.note("\n");

    const FuseLayout& layout = fuse_layout(part.fuses);
    reporter.note("Reset pin %s, serial programming %s",
                  fuse_programmed(values, layout.rstdisbl) ? "off" : "on",
                  fuse_programmed(values, layout.spien) ? "on" : "off");
    if (layout.dwen.mask != 0) {
        reporter.note(", debugWIRE %s", fuse_programmed(values, layout.dwen) ? "on" : "off");
    }
    reporter.note("\n");
}

}  // namespace lptprog

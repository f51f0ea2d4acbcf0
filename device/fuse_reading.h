// What a part's fuse bytes mean for the operator: the clock they choose and at what rate the
// chip then runs, and whether the reset pin, serial programming and debugWIRE are on.
#pragma once

#include <cstdint>
#include <string>

#include "device/fuses.h"
#include "device/part.h"
#include "process/reporter.h"

namespace lptprog {

// A clock rate, or the range that the fuses leave it in, in Hz. lowest == highest: that rate;
// lowest 0: up to highest; highest 0: lowest and up; both 0: the fuses do not say.
struct ClockRate {
    std::uint64_t lowest_hz;
    std::uint64_t highest_hz;

    bool known() const { return lowest_hz != 0 || highest_hz != 0; }
    bool exact() const { return lowest_hz != 0 && lowest_hz == highest_hz; }
};

struct ClockChoice {
    // What drives the clock, as the reading names it: "internal RC oscillator".
    const char* source;
    // The source's own rate.
    ClockRate source_rate;
    // CKDIV8 programmed: the chip starts with the system clock divided by 8.
    bool divided_by_8;
    // The chip has no clock until one drives XTAL1.
    bool external_clock;

    // The rate the chip runs at after the divider.
    ClockRate rate() const;
};

// The clock that the fuse bytes choose on a part of the family.
ClockChoice clock_choice(FuseFamily family, const FuseBytes& values);

// A rate for a line of text: "8 MHz", "0.4-20 MHz", "up to 900 kHz", "8 MHz and up".
std::string rate_text(const ClockRate& rate);

// hz in units of `unit`, with as many decimals as it needs: (1200000, 1000000) gives "1.2".
std::string scaled_number(std::uint64_t hz, std::uint64_t unit);

// The heading, then the bytes the part has, on one line: "<heading> low 62 high df extended ff".
void show_fuse_bytes(Reporter& reporter, const char* heading, const Part& part,
                     const FuseBytes& values);

// "Fuse bits: low 62 high df extended ff", the bytes as read.
void show_fuse_bits(Reporter& reporter, const Part& part, const FuseBytes& values);

// The reading of the fuse bytes: the clock and its divider on one line, and on the next whether
// the reset pin, serial programming and (where the part has it) debugWIRE are on.
void show_fuse_reading(Reporter& reporter, const Part& part, const FuseBytes& values);

}  // namespace lptprog

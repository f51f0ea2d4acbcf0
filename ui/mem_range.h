// The range and value prompt: one number or a start and an end address, from command-line texts
// or asked on the console, tested against bounds.
#pragma once

#include <cstdint>

#include "ui/console.h"

namespace lptprog {

// How the numbers of addresses are read.
enum class AddressReading {
    // As a signed 32-bit number, then its low 16 bits, shown as a signed 16-bit number: 65536
    // passes for 0. The AT90S8515 (and a chip that is not in the table) keeps this reading.
    LOW_16_BITS,
    // As written: a number outside the bounds is refused as it stands, so that on the largest
    // part -1 does not pass for 65535, nor 65536 for 0.
    AS_WRITTEN,
};

// console: where the answers come from. debug: the call is traced first. name: shown in the
// prompts ("" for command-line rows). start_text, end_text: argument texts, or nullptr to ask on
// the console. base: 0 (C conventions) or 16 for the start or single value;
// the end is always read with base 0. low, high: bounds (low is the start's default, high the
// end's). end_out nullptr: only one value is wanted, a value to write, whose number must fit 16
// bits as written (a range's numbers are taken as their low 16 bits). reading: AS_WRITTEN for the
// addresses of a part other than the AT90S8515. True when every wanted value was accepted and
// stored, false on failure (after its own message).
[[nodiscard]] bool get_mem_range(Console& console, bool debug, const char* name,
                                 const char* start_text, const char* end_text, int base,
                                 std::uint16_t low, std::uint16_t high, std::uint16_t* start_out,
                                 std::uint16_t* end_out,
                                 AddressReading reading = AddressReading::LOW_16_BITS);

}  // namespace lptprog

// The range and value prompts: a start and an end address, or one number, from command-line
// texts or asked on the console, tested against bounds.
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

// The arguments of both prompts. console: where the answers come from. debug: the call is traced
// first. name: shown in the prompts ("" for command-line rows). text: an argument text, or nullptr
// to ask on the console. base: 0 (C conventions) or 16. low, high: bounds. reading: AS_WRITTEN for
// the addresses of a part that does not keep the original behaviour. Each is true when every
// wanted number was accepted and stored, false on failure (after its own message).

// A start and an end address: the start read with base, defaulting to low; the end always with
// base 0, defaulting to high, and not below the start. With LOW_16_BITS each number is taken as
// its low 16 bits.
[[nodiscard]] bool get_mem_range(Console& console, bool debug, const char* name,
                                 const char* start_text, const char* end_text, int base,
                                 std::uint16_t low, std::uint16_t high, std::uint16_t* start_out,
                                 std::uint16_t* end_out,
                                 AddressReading reading = AddressReading::LOW_16_BITS);

// One number, a value to write or a single address, defaulting to low. With LOW_16_BITS its
// number must still fit 16 bits as written, signed or not: cut to its low 16 bits, it would be
// another one.
[[nodiscard]] bool get_mem_value(Console& console, bool debug, const char* name, const char* text,
                                 int base, std::uint16_t low, std::uint16_t high,
                                 std::uint16_t* value_out,
                                 AddressReading reading = AddressReading::LOW_16_BITS);

}  // namespace lptprog

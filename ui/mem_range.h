// The range and value prompt: one number or a start and an end address, from command-line texts
// or asked on the console, tested against bounds.
#pragma once

#include <cstdint>

#include "ui/console.h"

namespace lptprog {

// console: where the answers come from. debug: the call is traced first. name: shown in the
// prompts ("" for command-line rows). start_text, end_text: argument texts, or nullptr to ask on
// the console. base: 0 (C conventions) or 16 for the start or single value;
// the end is always read with base 0. low, high: bounds (low is the start's default, high the
// end's). end_out nullptr: only one value is wanted, a value to write, whose number must fit 16
// bits as written (a range's numbers are taken as their low 16 bits). True when every wanted value
// was accepted and stored, false on failure (after its own message).
[[nodiscard]] bool get_mem_range(Console& console, bool debug, const char* name,
                                 const char* start_text, const char* end_text, int base,
                                 std::uint16_t low, std::uint16_t high, std::uint16_t* start_out,
                                 std::uint16_t* end_out);

}  // namespace lptprog

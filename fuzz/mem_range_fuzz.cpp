// Fuzz target: the range and value prompts, from console answers or argument texts, in both
// bases, a range or one value.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "ui/mem_range.h"

namespace {

using namespace lptprog;

struct Bounds {
    std::uint16_t low;
    std::uint16_t high;
};

// Those of the callers, and two that none uses.
constexpr Bounds BOUNDS[] = {{0, 4095},  {0, 511},         {0, 0xFFFF}, {0, 255},
                             {100, 200}, {0x8000, 0xFFFF}, {7, 7},      {0, 0}};

constexpr std::uint16_t UNTOUCHED = 0xBEEF;

int shown(std::uint16_t value)
{
    return static_cast<std::int16_t>(value);
}

}  // namespace

// The first byte: bit 0 console (else argument texts), bit 1 base 16 (else 0), bit 2 a range
// with an end (else one value), bit 3 debug output, bits 4-6 the bounds, bit 7 addresses read as
// written. The rest: the console's input, or the start text and the end text, split at the first
// NUL (no NUL: no end text, the end is asked for on the console, which then holds one line).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const bool from_console = (data[0] & 0x01) != 0;
    const int base = (data[0] & 0x02) != 0 ? 16 : 0;
    const bool end_wanted = (data[0] & 0x04) != 0;
    const bool debug = (data[0] & 0x08) != 0;
    const Bounds bounds = BOUNDS[(data[0] >> 4) & 0x07];
    const AddressReading reading =
        (data[0] & 0x80) != 0 ? AddressReading::AS_WRITTEN : AddressReading::LOW_16_BITS;

    std::string console_text;
    std::vector<std::string> texts;
    if (from_console) {
        console_text.assign(reinterpret_cast<const char*>(data + 1), size - 1);
    } else {
        texts = fuzz::split_input(data + 1, size - 1, '\0', 2);
    }
    // A stream that is never to be read in argument mode holds one line that shows if it was.
    if (console_text.empty()) console_text = "1\n";
    const char* start_text = from_console ? nullptr : texts[0].c_str();
    const char* end_text = from_console || texts.size() < 2 ? nullptr : texts[1].c_str();
    std::uint16_t start = UNTOUCHED;
    std::uint16_t end = UNTOUCHED;
    bool result = false;
    long consumed = 0;
    {
        const fuzz::ConsoleInput input(console_text);
        Console console = input.console();
        const char* name = from_console ? "Fuzz memory list" : "";
        result = end_wanted ? get_mem_range(console, debug, name, start_text, end_text, base,
                                            bounds.low, bounds.high, &start, &end, reading)
                            : get_mem_value(console, debug, name, start_text, base, bounds.low,
                                            bounds.high, &start, reading);
        consumed = std::ftell(input.stream());
    }

    // A start text without an end text asks for the end of a range on the console.
    fuzz::check(start_text == nullptr || (end_wanted && end_text == nullptr) || consumed == 0,
                "argument texts never read the console");
    if (!end_wanted) fuzz::check(end == UNTOUCHED, "no end is stored when none is wanted");
    if (start != UNTOUCHED || result) {
        fuzz::check(start >= bounds.low && start <= bounds.high,
                    "a stored start lies within the bounds");
    }
    // An empty answer at the end prompt takes the upper bound as it stands.
    if (result && end_wanted) {
        const bool not_below_start = reading == AddressReading::AS_WRITTEN
                                         ? end >= start
                                         : shown(end) >= shown(start) || end == bounds.high;
        fuzz::check(end <= bounds.high && not_below_start,
                    "an accepted end lies between the start and the upper bound");
    }
    if (!result) fuzz::check(end == UNTOUCHED, "a failed prompt stores no end");
    return 0;
}

#include "ui/mem_range.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ui/console.h"

namespace lptprog {

namespace {

// A console answer is read into a line of 80 characters, and at most 78 of them are an answer.
constexpr std::size_t ANSWER_LINE_SIZE = 80;
constexpr std::size_t ANSWER_READ_LIMIT = 78;

// One answer: an argument text as it stands, or a line read from the console.
struct Answer {
    char line[ANSWER_LINE_SIZE];
    const char* text;
    std::size_t length;
    // A console line longer than an answer can be: no number, whatever it starts with.
    bool too_long;
};

void take_text(const char* text, Answer& answer)
{
    answer.text = text;
    answer.length = std::strlen(text);
    answer.too_long = false;
}

// Takes one whole line, its line end included, so that the next prompt reads the next line and
// never the end of this one as an empty answer (its default). A carriage return just before the
// line end belongs to the line end. False at end of input before the first character.
bool read_answer(Console& console, Answer& answer)
{
    // One more than an answer holds, so that a line too long shows.
    const std::optional<LineRead> line =
        console.read_whole_line(answer.line, ANSWER_READ_LIMIT + 1);
    if (!line) return false;
    std::size_t length = line->length;
    if (line->ended && line->last == '\r') --length;
    answer.too_long = length > ANSWER_READ_LIMIT;
    if (answer.too_long) length = ANSWER_READ_LIMIT;
    answer.line[length] = '\0';
    answer.text = answer.line;
    answer.length = length;
    return true;
}

// The number as written (saturated beyond 64 bits). False unless it uses up the whole answer;
// an empty answer converts to 0.
bool convert(const Answer& answer, int base, long long& number)
{
    if (answer.too_long) return false;
    char* rest = nullptr;
    number = std::strtoll(answer.text, &rest, base);
    return rest == answer.text + answer.length;
}

// Converts as a signed 32-bit number would be (out-of-range values saturate) and keeps the low
// 16 bits.
std::uint16_t low_16_bits(long long number)
{
    return static_cast<std::uint16_t>(std::clamp<long long>(number, INT32_MIN, INT32_MAX));
}

// A value to write must be the number that was written: cut to its low 16 bits, the word 12345
// would write 2345 and the address 65536 address 0. Signed or not, it must fit 16 bits.
bool fits_16_bits(long long number)
{
    return number >= INT16_MIN && number <= UINT16_MAX;
}

// Numbers are shown as signed 16-bit values in messages and decimal prompts.
int shown(std::uint16_t value)
{
    return static_cast<std::int16_t>(value);
}

// The decimal prompts show their numbers as they are: the address 65535 is no -1. No prompt of
// the 16-bit reading has a bound above 4095.
void print_prompt(int base, const char* lead, const char* name, std::uint16_t low,
                  std::uint16_t high, std::uint16_t fallback)
{
    if (base == 16) {
        std::printf("%s%s (0x%x...0x%x) [0x%x]: ", lead, name, unsigned{low}, unsigned{high},
                    unsigned{fallback});
    } else {
        std::printf("%s%s (%d...%d) [%d]: ", lead, name, int{low}, int{high}, int{fallback});
    }
}

// The character code of a text's first character, sign-extended to 32 bits; 0 when absent.
unsigned long first_code(const char* text)
{
    const std::int32_t code = text != nullptr ? static_cast<signed char>(text[0]) : 0;
    return static_cast<std::uint32_t>(code);
}

unsigned long address_of(const void* place)
{
    return reinterpret_cast<std::uintptr_t>(place);
}

// The call as the debug trace shows it; value_or_start and end are where the results go (end
// nullptr for one value).
void trace_call(const char* name, const char* start_text, const char* end_text, int base,
                std::uint16_t low, std::uint16_t high, const std::uint16_t* value_or_start,
                const std::uint16_t* end, AddressReading reading)
{
    const bool as_written = reading == AddressReading::AS_WRITTEN;
    std::printf("get_mem_range(%lx %lx, %lx, %d, %d, %d, %lx, %lx)\n", first_code(name),
                first_code(start_text), first_code(end_text), base,
                as_written ? int{low} : shown(low), as_written ? int{high} : shown(high),
                address_of(value_or_start), address_of(end));
}

// What the first number of a prompt is: a range's start address, or one value.
enum class FirstNumber { START_ADDRESS, VALUE };

// The start address or the one value: the text, else asked on the console until an answer is in
// the bounds. An empty answer is low. False after a text out of the bounds, a non-numeric answer
// (with its message) or at the end of input.
bool read_first_number(Console& console, FirstNumber first, const char* name, const char* text,
                       int base, std::uint16_t low, std::uint16_t high, AddressReading reading,
                       std::uint16_t& number_out)
{
    const bool start_address = first == FirstNumber::START_ADDRESS;
    const char* what = start_address ? "start address" : "value";
    Answer answer;
    long long number = 0;
    for (;;) {
        if (text != nullptr) {
            take_text(text, answer);
        } else {
            print_prompt(base, start_address ? "start address" : "", name, low, high, low);
            if (!read_answer(console, answer)) return false;
        }
        if (answer.length == 0) {
            number_out = low;
            return true;
        }
        if (!convert(answer, base, number)) {
            std::printf("Non-numeric input!\n");
            return false;
        }
        const std::uint16_t taken_bits = low_16_bits(number);
        if (reading == AddressReading::AS_WRITTEN) {
            if (number >= low && number <= high) {
                number_out = taken_bits;
                return true;
            }
            std::printf("Illegal %s %lld! (must be %d...%d)\n", what, number, int{low}, int{high});
            if (text != nullptr) return false;
            continue;
        }
        // Only the addresses of a range are taken as their low 16 bits.
        const bool taken = start_address || fits_16_bits(number);
        if (taken && taken_bits >= low && taken_bits <= high) {
            number_out = taken_bits;
            return true;
        }
        // A value that does not fit is shown as written, and the bounds as the field has them
        // (the word's 0xffff as 65535, not -1).
        std::printf("Illegal %s %lld! (must be %d...%d)\n", what,
                    taken ? shown(taken_bits) : number, shown(low),
                    taken ? shown(high) : int{high});
        if (text != nullptr) return false;
    }
}

// The end address of a range from start: the text, else asked on the console until an answer is
// in the bounds. An empty answer is high; an empty text converts to 0.
bool read_end_address(Console& console, const char* name, const char* text, int base,
                      std::uint16_t start, std::uint16_t high, AddressReading reading,
                      std::uint16_t& end_out)
{
    Answer answer;
    long long number = 0;
    for (;;) {
        if (text != nullptr) {
            take_text(text, answer);
        } else {
            print_prompt(base, "ending address", name, start, high, high);
            if (!read_answer(console, answer)) return false;
            if (answer.length == 0) {
                end_out = high;
                return true;
            }
        }
        // The end is always read with base 0.
        if (!convert(answer, 0, number)) {
            std::printf("Non-numeric input!\n");
            return false;
        }
        const std::uint16_t end = low_16_bits(number);
        if (reading == AddressReading::AS_WRITTEN) {
            if (number >= start && number <= high) {
                end_out = end;
                return true;
            }
            std::printf("Illegal finish address %lld! (must be %d...%d)\n", number, int{start},
                        int{high});
            if (text != nullptr) return false;
            continue;
        }
        // Below the start compares as signed numbers, above the bound as unsigned.
        if (shown(end) >= shown(start) && end <= high) {
            end_out = end;
            return true;
        }
        std::printf("Illegal finish address %d! (must be %d...%d)\n", shown(end), shown(start),
                    shown(high));
        if (text != nullptr) return false;
    }
}

}  // namespace

bool get_mem_range(Console& console, bool debug, const char* name, const char* start_text,
                   const char* end_text, int base, std::uint16_t low, std::uint16_t high,
                   std::uint16_t* start_out, std::uint16_t* end_out, AddressReading reading)
{
    if (name == nullptr) name = "";
    if (debug) trace_call(name, start_text, end_text, base, low, high, start_out, end_out, reading);
    std::uint16_t start = low;
    if (!read_first_number(console, FirstNumber::START_ADDRESS, name, start_text, base, low, high,
                           reading, start)) {
        return false;
    }
    *start_out = start;
    std::uint16_t end = high;
    if (!read_end_address(console, name, end_text, base, start, high, reading, end)) return false;
    *end_out = end;
    return true;
}

bool get_mem_value(Console& console, bool debug, const char* name, const char* text, int base,
                   std::uint16_t low, std::uint16_t high, std::uint16_t* value_out,
                   AddressReading reading)
{
    if (name == nullptr) name = "";
    if (debug) trace_call(name, text, nullptr, base, low, high, value_out, nullptr, reading);
    std::uint16_t value = low;
    if (!read_first_number(console, FirstNumber::VALUE, name, text, base, low, high, reading,
                           value)) {
        return false;
    }
    *value_out = value;
    return true;
}

}  // namespace lptprog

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
    std::fflush(stdout);
    std::size_t length = 0;
    bool line_end = false;
    int last = EOF;
    for (int c = console.read_char(); c != EOF; c = console.read_char()) {
        if (c == '\n') {
            line_end = true;
            break;
        }
        // One more than an answer holds, so that a line too long shows.
        if (length <= ANSWER_READ_LIMIT) answer.line[length] = static_cast<char>(c);
        ++length;
        last = c;
    }
    if (length == 0 && !line_end) return false;
    if (line_end && last == '\r') --length;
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

}  // namespace

bool get_mem_range(Console& console, bool debug, const char* name, const char* start_text,
                   const char* end_text, int base, std::uint16_t low, std::uint16_t high,
                   std::uint16_t* start_out, std::uint16_t* end_out, AddressReading reading)
{
    if (name == nullptr) name = "";
    const bool as_written = reading == AddressReading::AS_WRITTEN;
    if (debug) {
        std::printf("get_mem_range(%lx %lx, %lx, %d, %d, %d, %lx, %lx)\n", first_code(name),
                    first_code(start_text), first_code(end_text), base,
                    as_written ? int{low} : shown(low), as_written ? int{high} : shown(high),
                    address_of(start_out), address_of(end_out));
    }
    const bool end_wanted = end_out != nullptr;
    Answer answer;

    std::uint16_t start = low;
    long long number = 0;
    for (;;) {
        if (start_text != nullptr) {
            take_text(start_text, answer);
        } else {
            print_prompt(base, end_wanted ? "start address" : "", name, low, high, low);
            if (!read_answer(console, answer)) return false;
        }
        if (answer.length == 0) {
            start = low;
            break;
        }
        if (!convert(answer, base, number)) {
            std::printf("Non-numeric input!\n");
            return false;
        }
        start = low_16_bits(number);
        const char* what = end_wanted ? "start address" : "value";
        if (as_written) {
            if (number >= low && number <= high) break;
            std::printf("Illegal %s %lld! (must be %d...%d)\n", what, number, int{low}, int{high});
            if (start_text != nullptr) return false;
            continue;
        }
        // Only the addresses of a range are taken as their low 16 bits.
        const bool taken = end_wanted || fits_16_bits(number);
        if (taken && start >= low && start <= high) break;
        // A value that does not fit is shown as written, and the bounds as the field has them
        // (the word's 0xffff as 65535, not -1).
        std::printf("Illegal %s %lld! (must be %d...%d)\n", what, taken ? shown(start) : number,
                    shown(low), taken ? shown(high) : int{high});
        if (start_text != nullptr) return false;
    }
    *start_out = start;
    if (!end_wanted) return true;

    std::uint16_t end = high;
    for (;;) {
        if (end_text != nullptr) {
            // An argument is always converted: an empty one gives 0.
            take_text(end_text, answer);
        } else {
            print_prompt(base, "ending address", name, start, high, high);
            if (!read_answer(console, answer)) return false;
            if (answer.length == 0) {
                end = high;
                break;
            }
        }
        if (!convert(answer, 0, number)) {
            std::printf("Non-numeric input!\n");
            return false;
        }
        end = low_16_bits(number);
        if (as_written) {
            if (number >= start && number <= high) break;
            std::printf("Illegal finish address %lld! (must be %d...%d)\n", number, int{start},
                        int{high});
            if (end_text != nullptr) return false;
            continue;
        }
        // Below the start compares as signed numbers, above the bound as unsigned.
        if (shown(end) >= shown(start) && end <= high) break;
        std::printf("Illegal finish address %d! (must be %d...%d)\n", shown(end), shown(start),
                    shown(high));
        if (end_text != nullptr) return false;
    }
    *end_out = end;
    return true;
}

}  // namespace lptprog

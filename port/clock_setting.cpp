#include "port/clock_setting.h"

#include "port/bad_value.h"
#include "port/frequency.h"

namespace lptprog {
namespace {

constexpr std::uint64_t LOWEST_HZ = 1 * KHZ;
constexpr std::uint64_t HIGHEST_HZ = 100 * MHZ;
// Digits before and after the point together: more than enough for 100 MHz to the Hz.
constexpr std::size_t MAX_DIGITS = 12;

// Why `value` is not a clock, empty when it is; the clock in `hz`.
std::string check(const std::string& value, std::uint64_t& hz)
{
    const std::string not_a_clock = "not a clock in Hz such as 1M, 128k or 3.6864M";
    std::string digits = value;
    std::uint64_t multiplier = 1;
    if (!digits.empty() && (digits.back() == 'k' || digits.back() == 'M')) {
        multiplier = digits.back() == 'k' ? KHZ : MHZ;
        digits.pop_back();
    }
    const std::size_t point = digits.find('.');
    const std::string whole = digits.substr(0, point);
    const std::string fraction = point == std::string::npos ? "" : digits.substr(point + 1);
    if (whole.empty() || (point != std::string::npos && fraction.empty())) return not_a_clock;
    if (whole.size() + fraction.size() > MAX_DIGITS) return not_a_clock;
    std::uint64_t number = 0;
    std::uint64_t scale = 1;
    for (const char c : whole + fraction) {
        if (c < '0' || c > '9') return not_a_clock;
        number = number * 10 + static_cast<unsigned>(c - '0');
    }
    for (std::size_t i = 0; i < fraction.size(); ++i) scale *= 10;
    // At most 12 digits times 10^6: well inside 64 bits.
    if (number * multiplier % scale != 0) return "not a whole number of Hz";
    hz = number * multiplier / scale;
    if (hz < LOWEST_HZ || hz > HIGHEST_HZ) return "not from 1k to 100M";
    return {};
}

}  // namespace

std::optional<std::uint64_t> parse_clock_setting(const char* variable, const std::string& value,
                                                 std::string& error)
{
    std::uint64_t hz = 0;
    const std::string reason = check(value, hz);
    if (reason.empty()) return hz;
    error = bad_value(variable, value, reason);
    return {};
}

}  // namespace lptprog

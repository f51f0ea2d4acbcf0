// LPTPROG_TARGET_CLOCK's grammar: the clocks it accepts, and the one line for each way it can be
// malformed.
#include "port_policy/target_clock_variable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "tests/case_name.h"

namespace lptprog {
namespace {

struct ClockValueCase {
    std::string name;
    std::string value;
    std::optional<std::uint64_t> clock_hz;  // none: malformed
    std::string reason;                     // in the error line's parentheses
};

void PrintTo(const ClockValueCase& c, std::ostream* out)
{
    *out << c.name;
}

class TargetClockVariable : public ::testing::TestWithParam<ClockValueCase> {};

TEST_P(TargetClockVariable, reads_the_clock_or_names_the_fault)
{
    const ClockValueCase& c = GetParam();
    std::string error;
    const std::optional<std::uint64_t> clock_hz = parse_target_clock(c.value, error);

    if (c.clock_hz) {
        ASSERT_TRUE(clock_hz) << error;
        EXPECT_EQ(*clock_hz, *c.clock_hz);
        EXPECT_EQ(error, "");
    } else {
        EXPECT_FALSE(clock_hz);
        EXPECT_EQ(error, "LPTPROG_TARGET_CLOCK: bad value \"" + c.value + "\" (" + c.reason + ")");
    }
}

const std::string NOT_A_CLOCK = "not a clock in Hz such as 1M, 128k or 3.6864M";
const std::string OUT_OF_RANGE = "not from 1k to 100M";

INSTANTIATE_TEST_SUITE_P(
    , TargetClockVariable,
    ::testing::Values(ClockValueCase{"hz", "16000000", 16'000'000, ""},
                      ClockValueCase{"kilohertz", "128k", 128'000, ""},
                      ClockValueCase{"megahertz", "1M", 1'000'000, ""},
                      ClockValueCase{"fraction_of_megahertz", "3.6864M", 3'686'400, ""},
                      ClockValueCase{"watch_crystal", "32.768k", 32'768, ""},
                      ClockValueCase{"fraction_below_one", "0.5M", 500'000, ""},
                      ClockValueCase{"trailing_zeros_of_a_fraction", "1.000000000M", 1'000'000, ""},
                      ClockValueCase{"lowest", "1k", 1'000, ""},
                      ClockValueCase{"highest", "100M", 100'000'000, ""},
                      ClockValueCase{"not_a_number", "fast", std::nullopt, NOT_A_CLOCK},
                      ClockValueCase{"suffix_alone", "k", std::nullopt, NOT_A_CLOCK},
                      ClockValueCase{"unit_written_out", "1MHz", std::nullopt, NOT_A_CLOCK},
                      ClockValueCase{"lower_case_mega", "1m", std::nullopt, NOT_A_CLOCK},
                      ClockValueCase{"upper_case_kilo", "128K", std::nullopt, NOT_A_CLOCK},
                      ClockValueCase{"blank", "1 M", std::nullopt, NOT_A_CLOCK},
                      ClockValueCase{"sign", "+1M", std::nullopt, NOT_A_CLOCK},
                      ClockValueCase{"point_without_fraction", "1.M", std::nullopt, NOT_A_CLOCK},
                      ClockValueCase{"point_without_whole", ".5M", std::nullopt, NOT_A_CLOCK},
                      ClockValueCase{"two_points", "1.2.3M", std::nullopt, NOT_A_CLOCK},
                      ClockValueCase{"too_many_digits", "1000000000000", std::nullopt, NOT_A_CLOCK},
                      ClockValueCase{"part_of_a_hz", "1000.5", std::nullopt,
                                     "not a whole number of Hz"},
                      ClockValueCase{"part_of_a_hz_in_megahertz", "1.0000001M", std::nullopt,
                                     "not a whole number of Hz"},
                      ClockValueCase{"zero", "0", std::nullopt, OUT_OF_RANGE},
                      ClockValueCase{"below_1k", "999", std::nullopt, OUT_OF_RANGE},
                      ClockValueCase{"above_100M", "100.000001M", std::nullopt, OUT_OF_RANGE}),
    test::CaseName());

}  // namespace
}  // namespace lptprog

#include "ui/rows/general_options.h"

#include <gtest/gtest.h>

namespace lptprog {
namespace {

struct NumberCase {
    const char* text;
    std::int16_t value;
};

class OptionNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(OptionNumberTest, reads_leading_decimal_digits_as_a_16_bit_number)
{
    EXPECT_EQ(option_number(GetParam().text), GetParam().value) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, OptionNumberTest,
    ::testing::Values(NumberCase{"", 0}, NumberCase{"abc", 0}, NumberCase{"-", 0},
                      NumberCase{"0", 0}, NumberCase{"2", 2}, NumberCase{"-5", -5},
                      NumberCase{"+7", 7}, NumberCase{" \t12", 12}, NumberCase{"100abc", 100},
                      NumberCase{"1 2", 1}, NumberCase{"32767", 32767}, NumberCase{"32768", -32768},
                      NumberCase{"65535", -1}, NumberCase{"65537", 1}, NumberCase{"-65537", -1},
                      // Far beyond any machine word: still the value modulo 65536.
                      NumberCase{"100000000000000000000", 0x0000},
                      NumberCase{"18446744073709551617", 1}));

}  // namespace
}  // namespace lptprog

// LPTPROG_GPIO's grammar: what it accepts and the one line for each way it can be malformed.
#include "port_policy/gpio_variable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "tests/case_name.h"

namespace lptprog {
namespace {

struct VariableCase {
    std::string name;
    std::string value;
    std::optional<GpioCableConfig> config;  // none: malformed
    std::string reason;                     // in the error line's parentheses
};

void PrintTo(const VariableCase& c, std::ostream* out)
{
    *out << c.name;
}

GpioCableConfig lines(std::uint32_t reset, std::uint32_t sck, std::uint32_t mosi,
                      std::uint32_t miso, int lpt = 1, std::string chip = "gpiochip0")
{
    return {std::move(chip), reset, sck, mosi, miso, lpt};
}

class GpioVariable : public ::testing::TestWithParam<VariableCase> {};

TEST_P(GpioVariable, reads_the_cable_or_names_the_fault)
{
    const VariableCase& c = GetParam();
    std::string error;
    const std::optional<GpioCableConfig> config = parse_gpio_variable(c.value, error);

    if (c.config) {
        ASSERT_TRUE(config) << error;
        EXPECT_EQ(config->chip, c.config->chip);
        EXPECT_EQ(config->reset, c.config->reset);
        EXPECT_EQ(config->sck, c.config->sck);
        EXPECT_EQ(config->mosi, c.config->mosi);
        EXPECT_EQ(config->miso, c.config->miso);
        EXPECT_EQ(config->lpt, c.config->lpt);
        EXPECT_EQ(error, "");
    } else {
        EXPECT_FALSE(config);
        EXPECT_EQ(error, "LPTPROG_GPIO: bad value \"" + c.value + "\" (" + c.reason + ")");
    }
}

const std::string PI = "chip=gpiochip0,reset=25,sck=11,mosi=10,miso=9";

INSTANTIATE_TEST_SUITE_P(
    , GpioVariable,
    ::testing::Values(
        VariableCase{"raspberry_pi_spi_pins_default_to_lpt1", PI, lines(25, 11, 10, 9), ""},
        VariableCase{"keys_in_any_order_with_an_lpt",
                     "lpt=0,miso=9,mosi=10,sck=11,reset=25,chip=gpiochip12",
                     lines(25, 11, 10, 9, 0, "gpiochip12"), ""},
        VariableCase{"line_zero_and_the_largest_offset",
                     "chip=gpiochip0,reset=0,sck=1,mosi=2,miso=4294967295",
                     lines(0, 1, 2, 4294967295u), ""},
        VariableCase{"lpt_two", PI + ",lpt=2", lines(25, 11, 10, 9, 2), ""},
        VariableCase{"unknown_key", PI + ",speed=1", {}, "unknown key \"speed\""},
        VariableCase{"keys_are_lower_case",
                     "chip=gpiochip0,RESET=25,sck=11,mosi=10,miso=9",
                     {},
                     "unknown key \"RESET\""},
        VariableCase{"missing_line", "chip=gpiochip0,reset=25,sck=11,mosi=10", {}, "no miso line"},
        VariableCase{"missing_chip", "reset=25,sck=11,mosi=10,miso=9", {}, "no chip"},
        // Every pair of the four lines.
        VariableCase{"reset_and_sck_on_one_line",
                     "chip=gpiochip0,reset=11,sck=11,mosi=10,miso=9",
                     {},
                     "line 11 is both reset and sck"},
        VariableCase{"reset_and_mosi_on_one_line",
                     "chip=gpiochip0,reset=10,sck=11,mosi=10,miso=9",
                     {},
                     "line 10 is both reset and mosi"},
        VariableCase{"reset_and_miso_on_one_line",
                     "chip=gpiochip0,reset=9,sck=11,mosi=10,miso=9",
                     {},
                     "line 9 is both reset and miso"},
        VariableCase{"sck_and_mosi_on_one_line",
                     "chip=gpiochip0,reset=25,sck=10,mosi=10,miso=9",
                     {},
                     "line 10 is both sck and mosi"},
        VariableCase{"sck_and_miso_on_one_line",
                     "chip=gpiochip0,reset=25,sck=9,mosi=10,miso=9",
                     {},
                     "line 9 is both sck and miso"},
        VariableCase{"mosi_and_miso_on_one_line",
                     "chip=gpiochip0,reset=25,sck=11,mosi=9,miso=9",
                     {},
                     "line 9 is both mosi and miso"},
        VariableCase{"key_given_twice", PI + ",sck=12", {}, "sck is given twice"},
        VariableCase{"non_number",
                     "chip=gpiochip0,reset=GPIO25,sck=11,mosi=10,miso=9",
                     {},
                     "reset: \"GPIO25\" is not a line number"},
        VariableCase{"negative_number",
                     "chip=gpiochip0,reset=-1,sck=11,mosi=10,miso=9",
                     {},
                     "reset: \"-1\" is not a line number"},
        VariableCase{"hexadecimal_number",
                     "chip=gpiochip0,reset=0x19,sck=11,mosi=10,miso=9",
                     {},
                     "reset: \"0x19\" is not a line number"},
        VariableCase{"blank_around_a_number",
                     "chip=gpiochip0,reset= 25,sck=11,mosi=10,miso=9",
                     {},
                     "reset: \" 25\" is not a line number"},
        VariableCase{"number_beyond_32_bits",
                     "chip=gpiochip0,reset=4294967296,sck=11,mosi=10,miso=9",
                     {},
                     "reset: \"4294967296\" is not a line number"},
        VariableCase{"empty_number",
                     "chip=gpiochip0,reset=,sck=11,mosi=10,miso=9",
                     {},
                     "reset: \"\" is not a line number"},
        VariableCase{"item_without_equals", PI + ",fast", {}, "\"fast\" is not key=value"},
        VariableCase{"trailing_comma", PI + ",", {}, "\"\" is not key=value"},
        VariableCase{"lpt_out_of_range", PI + ",lpt=3", {}, "lpt: \"3\" is not 0, 1 or 2"},
        VariableCase{"chip_as_a_path",
                     "chip=/dev/gpiochip0,reset=25,sck=11,mosi=10,miso=9",
                     {},
                     "chip: \"/dev/gpiochip0\" is not a name such as gpiochip0"},
        VariableCase{"chip_climbing_out_of_dev",
                     "chip=../etc/shadow,reset=25,sck=11,mosi=10,miso=9",
                     {},
                     "chip: \"../etc/shadow\" is not a name such as gpiochip0"},
        VariableCase{"chip_of_another_kind",
                     "chip=parport0,reset=25,sck=11,mosi=10,miso=9",
                     {},
                     "chip: \"parport0\" is not a name such as gpiochip0"},
        VariableCase{"chip_without_number",
                     "chip=gpiochip,reset=25,sck=11,mosi=10,miso=9",
                     {},
                     "chip: \"gpiochip\" is not a name such as gpiochip0"}),
    test::CaseName());

}  // namespace
}  // namespace lptprog

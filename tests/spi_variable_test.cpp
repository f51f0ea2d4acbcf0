// LPTPROG_SPI's grammar: what it accepts and the one line for each way it can be malformed.
#include "port_policy/spi_variable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "tests/case_name.h"

namespace lptprog {
namespace {

struct SpiVariableCase {
    std::string name;
    std::string value;
    std::optional<SpiCableConfig> config;  // none: malformed
    std::string reason;                    // in the error line's parentheses
};

void PrintTo(const SpiVariableCase& c, std::ostream* out)
{
    *out << c.name;
}

class SpiVariable : public ::testing::TestWithParam<SpiVariableCase> {};

TEST_P(SpiVariable, reads_the_cable_or_names_the_fault)
{
    const SpiVariableCase& c = GetParam();
    std::string error;
    const std::optional<SpiCableConfig> config = parse_spi_variable(c.value, error);

    if (c.config) {
        ASSERT_TRUE(config) << error;
        EXPECT_EQ(config->device, c.config->device);
        EXPECT_EQ(config->chip, c.config->chip);
        EXPECT_EQ(config->reset, c.config->reset);
        EXPECT_EQ(config->lpt, c.config->lpt);
        EXPECT_EQ(error, "");
    } else {
        EXPECT_FALSE(config);
        EXPECT_EQ(error, "LPTPROG_SPI: bad value \"" + c.value + "\" (" + c.reason + ")");
    }
}

const std::string PI_SPI = "device=spidev0.0,chip=gpiochip0,reset=25";

INSTANTIATE_TEST_SUITE_P(
    , SpiVariable,
    ::testing::Values(
        SpiVariableCase{"raspberry_pi_defaults_to_lpt1", PI_SPI,
                        SpiCableConfig{"spidev0.0", "gpiochip0", 25, 1}, ""},
        SpiVariableCase{"keys_in_any_order_with_an_lpt",
                        "lpt=2,reset=4294967295,chip=gpiochip12,device=spidev10.1",
                        SpiCableConfig{"spidev10.1", "gpiochip12", 4294967295u, 2}, ""},
        SpiVariableCase{"device_as_a_path",
                        "device=/dev/spidev0.0,chip=gpiochip0,reset=25",
                        {},
                        "device: \"/dev/spidev0.0\" is not a name such as spidev0.0"},
        SpiVariableCase{"device_without_its_chip_select",
                        "device=spidev0,chip=gpiochip0,reset=25",
                        {},
                        "device: \"spidev0\" is not a name such as spidev0.0"},
        SpiVariableCase{"device_with_an_empty_chip_select",
                        "device=spidev0.,chip=gpiochip0,reset=25",
                        {},
                        "device: \"spidev0.\" is not a name such as spidev0.0"},
        SpiVariableCase{"device_of_another_kind",
                        "device=ttyS0.0,chip=gpiochip0,reset=25",
                        {},
                        "device: \"ttyS0.0\" is not a name such as spidev0.0"},
        SpiVariableCase{"chip_as_a_path",
                        "device=spidev0.0,chip=/dev/gpiochip0,reset=25",
                        {},
                        "chip: \"/dev/gpiochip0\" is not a name such as gpiochip0"},
        SpiVariableCase{"reset_not_a_number",
                        "device=spidev0.0,chip=gpiochip0,reset=GPIO25",
                        {},
                        "reset: \"GPIO25\" is not a line number"},
        SpiVariableCase{"lpt_three", PI_SPI + ",lpt=3", {}, "lpt: \"3\" is not 0, 1 or 2"},
        SpiVariableCase{
            "gpio_cable_keys_are_not_taken", PI_SPI + ",sck=11", {}, "unknown key \"sck\""},
        SpiVariableCase{"key_given_twice", PI_SPI + ",reset=24", {}, "reset is given twice"},
        SpiVariableCase{"item_without_a_value", PI_SPI + ",lpt", {}, "\"lpt\" is not key=value"},
        SpiVariableCase{"missing_device", "chip=gpiochip0,reset=25", {}, "no device"},
        SpiVariableCase{"missing_chip", "device=spidev0.0,reset=25", {}, "no chip"},
        SpiVariableCase{"missing_reset", "device=spidev0.0,chip=gpiochip0", {}, "no reset line"}),
    test::CaseName());

}  // namespace
}  // namespace lptprog

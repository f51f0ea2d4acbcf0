// LPTPROG_FTDI's grammar: libftdi1's descriptions, the pin map and its default, and the one line
// for each way the value can be malformed.
#include "port_policy/ftdi_variable.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "tests/case_name.h"

namespace lptprog {
namespace {

// One row of the table: the text given as LPTPROG_FTDI, what it must parse to, and for a malformed
// value the reason the error line must carry.
struct FtdiVariableCase {
    std::string name;
    std::string value;
    std::optional<FtdiCableConfig> config;  // none: malformed
    std::string reason;                     // in the error line's parentheses
};

// Prints only the case's name, so a failing parameter shows as its name rather than as the
// struct's contents.
void PrintTo(const FtdiVariableCase& c, std::ostream* out)
{
    *out << c.name;
}

class FtdiVariable : public ::testing::TestWithParam<FtdiVariableCase> {};

// Each value is parsed once. A good value must give every field of the expected cable and leave
// the error empty. A bad value must give no cable and exactly one error line, with the value
// quoted as given.
TEST_P(FtdiVariable, reads_the_cable_or_names_the_fault)
{
    const FtdiVariableCase& c = GetParam();
    std::string error;
    const std::optional<FtdiCableConfig> config = parse_ftdi_variable(c.value, error);

    if (c.config) {
        // ASSERT rather than EXPECT, so that the field checks below never dereference an empty
        // optional; the error is streamed to show why the parse failed.
        ASSERT_TRUE(config) << error;
        EXPECT_EQ(config->device, c.config->device);
        EXPECT_EQ(config->sck, c.config->sck);
        EXPECT_EQ(config->mosi, c.config->mosi);
        EXPECT_EQ(config->miso, c.config->miso);
        EXPECT_EQ(config->reset, c.config->reset);
        EXPECT_EQ(config->lpt, c.config->lpt);
        EXPECT_EQ(error, "");
    } else {
        EXPECT_FALSE(config);
        // The whole line is built here, so each case's reason holds only the text inside the
        // parentheses.
        EXPECT_EQ(error, "LPTPROG_FTDI: bad value \"" + c.value + "\" (" + c.reason + ")");
    }
}

// This is the tail of every rejected device description, and it opens with the closing quote. For
// example, "device=d:3" must give the reason: device: "d:3" is not i:VENDOR:PRODUCT[:INDEX],
// s:VENDOR:PRODUCT:SERIAL or d:BUS/DEVICE.
const std::string NOT_A_DESCRIPTION =
    "\" is not i:VENDOR:PRODUCT[:INDEX], s:VENDOR:PRODUCT:SERIAL or d:BUS/DEVICE";

// The expected configs list device, sck, mosi, miso, reset and lpt in that order, so the default
// is D0, D1, D2, D3 on lpt 1. That default is why sck=D2 alone clashes: miso still holds D2.
// Decimal ids such as 1027 are accepted, while 0403 is refused.
INSTANTIATE_TEST_SUITE_P(
    , FtdiVariable,
    ::testing::Values(
        FtdiVariableCase{"vendor_and_product_take_the_default_wiring_on_lpt1",
                         "device=i:0x0403:0x6001",
                         FtdiCableConfig{"i:0x0403:0x6001", 0, 1, 2, 3, 1}, ""},
        FtdiVariableCase{"index_serial_and_bus_place_as_libftdi_reads_them",
                         "device=i:1027:24577:2", FtdiCableConfig{"i:1027:24577:2", 0, 1, 2, 3, 1},
                         ""},
        FtdiVariableCase{"serial_with_a_pin_map_in_any_order_and_an_lpt",
                         "lpt=2,reset=D7,miso=D3,device=s:0x0403:0x6014:FT4ZQ1B2,sck=D5,mosi=D6",
                         FtdiCableConfig{"s:0x0403:0x6014:FT4ZQ1B2", 5, 6, 3, 7, 2}, ""},
        FtdiVariableCase{"bus_and_device_number", "device=d:3/7",
                         FtdiCableConfig{"d:3/7", 0, 1, 2, 3, 1}, ""},
        FtdiVariableCase{"no_device", "sck=D0", std::nullopt, "no device"},
        FtdiVariableCase{"path_for_a_device", "device=/dev/ttyUSB0", std::nullopt,
                         "device: \"/dev/ttyUSB0" + NOT_A_DESCRIPTION},
        FtdiVariableCase{"octal_looking_id", "device=i:0403:6001", std::nullopt,
                         "device: \"i:0403:6001" + NOT_A_DESCRIPTION},
        FtdiVariableCase{"serial_missing", "device=s:0x0403:0x6001", std::nullopt,
                         "device: \"s:0x0403:0x6001" + NOT_A_DESCRIPTION},
        FtdiVariableCase{"bus_without_device", "device=d:3", std::nullopt,
                         "device: \"d:3" + NOT_A_DESCRIPTION},
        FtdiVariableCase{"id_beyond_sixteen_bits", "device=i:0x10403:0x6001", std::nullopt,
                         "device: \"i:0x10403:0x6001" + NOT_A_DESCRIPTION},
        FtdiVariableCase{"pin_beyond_the_byte", "device=i:0x0403:0x6001,sck=D8", std::nullopt,
                         "sck: \"D8\" is not a bit-bang pin D0 to D7"},
        FtdiVariableCase{"pin_by_its_uart_name", "device=i:0x0403:0x6001,reset=CTS", std::nullopt,
                         "reset: \"CTS\" is not a bit-bang pin D0 to D7"},
        FtdiVariableCase{"pin_named_for_two_signals", "device=i:0x0403:0x6001,sck=D2", std::nullopt,
                         "D2 is both sck and miso"},
        FtdiVariableCase{"key_given_twice", "device=d:1/5,device=d:1/6", std::nullopt,
                         "device is given twice"},
        FtdiVariableCase{"unknown_key", "device=d:1/5,chip=gpiochip0", std::nullopt,
                         "unknown key \"chip\""},
        FtdiVariableCase{"lpt_out_of_range", "device=d:1/5,lpt=3", std::nullopt,
                         "lpt: \"3\" is not 0, 1 or 2"}),
    test::CaseName());

}  // namespace
}  // namespace lptprog

// The bench's settings from the LPTPROG_SIM_* variables: what is accepted and the exact refusals.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "sim/config.h"
#include "tests/bench_environment.h"
#include "tests/case_name.h"

namespace bench {

namespace test = lptprog::test;

namespace {

using test::Environment;
using test::parse;

TEST(ConfigTest, unset_variables_give_a_fresh_chip_on_lpt1)
{
    for (const Environment& environment : {Environment{}, Environment{{"LPTPROG_SIM_CHIP", ""},
                                                                      {"LPTPROG_SIM_CABLE", ""},
                                                                      {"LPTPROG_SIM_FAULT", ""},
                                                                      {"LPTPROG_SIM_VCD", ""},
                                                                      {"LPTPROG_SIM_CLOCK", ""}}}) {
        BenchConfig config;
        config.no_target = true;
        std::string error;
        ASSERT_TRUE(parse(environment, config, error)) << error;
        EXPECT_EQ(config.chip_path, "");
        EXPECT_EQ(config.vcd_path, "");
        EXPECT_EQ(config.cable_ports, std::vector<int>{1});
        EXPECT_FALSE(config.no_target);
        EXPECT_EQ(config.target_faults.sync_attempt, 1);
        EXPECT_TRUE(config.target_faults.stuck_flash.none());
        EXPECT_TRUE(config.target_faults.stuck_eeprom.none());
        EXPECT_EQ(config.target_faults.write_cycle_percent, 100u);
        EXPECT_EQ(config.xtal_hz, DEFAULT_XTAL_HZ);
    }
}

TEST(ConfigTest, every_setting_is_taken)
{
    BenchConfig config;
    std::string error;
    ASSERT_TRUE(parse({{"LPTPROG_SIM_CHIP", "a.chip"},
                       {"LPTPROG_SIM_CABLE", "2,0,1"},
                       {"LPTPROG_SIM_FAULT",
                        "stuck-flash=4095,no-target,sync=0x8,stuck-eeprom=0x1FF,stuck-flash=0X0a,"
                        "stuck-eeprom=007,write-cycle=150"},
                       {"LPTPROG_SIM_VCD", "trace.vcd"},
                       {"LPTPROG_SIM_CLOCK", "3.6864M"}},
                      config, error))
        << error;
    EXPECT_EQ(config.xtal_hz, 3'686'400u);
    EXPECT_EQ(config.chip_path, "a.chip");
    EXPECT_EQ(config.vcd_path, "trace.vcd");
    EXPECT_EQ(config.cable_ports, (std::vector<int>{2, 0, 1}));
    EXPECT_TRUE(config.no_target);
    EXPECT_EQ(config.target_faults.sync_attempt, 8);
    std::bitset<FLASH_WORDS> stuck_flash;
    stuck_flash.set(4095).set(10);
    std::bitset<EEPROM_BYTES> stuck_eeprom;
    stuck_eeprom.set(511).set(7);
    EXPECT_EQ(config.target_faults.stuck_flash, stuck_flash);
    EXPECT_EQ(config.target_faults.stuck_eeprom, stuck_eeprom);
    EXPECT_EQ(config.target_faults.write_cycle_percent, 150u);

    ASSERT_TRUE(parse({{"LPTPROG_SIM_CABLE", "none"}}, config, error)) << error;
    EXPECT_TRUE(config.cable_ports.empty());
}

struct BadValueCase {
    const char* name;
    const char* variable;
    const char* value;
    const char* message;
};

class ConfigErrorTest : public ::testing::TestWithParam<BadValueCase> {};

TEST_P(ConfigErrorTest, bad_value_is_refused_naming_variable_and_value)
{
    const BadValueCase& bad = GetParam();
    BenchConfig config;
    config.chip_path = "untouched";
    std::string error;
    // The chip file is named too, for the case of a waveform that would overwrite it.
    EXPECT_FALSE(parse({{bad.variable, bad.value}, {"LPTPROG_SIM_CHIP", "x.vcd"}}, config, error));
    EXPECT_EQ(error, bad.message);
    EXPECT_EQ(config.chip_path, "untouched");
}

INSTANTIATE_TEST_SUITE_P(
    Variables, ConfigErrorTest,
    ::testing::Values(
        BadValueCase{"cable_outside_0_to_2", "LPTPROG_SIM_CABLE", "3",
                     "LPTPROG_SIM_CABLE: bad value \"3\" (LPT numbers are 0, 1 and 2, or none "
                     "alone)"},
        BadValueCase{"cable_not_a_number", "LPTPROG_SIM_CABLE", "0,lpt1",
                     "LPTPROG_SIM_CABLE: bad value \"lpt1\" (LPT numbers are 0, 1 and 2, or none "
                     "alone)"},
        BadValueCase{"none_with_cables", "LPTPROG_SIM_CABLE", "none,1",
                     "LPTPROG_SIM_CABLE: bad value \"none\" (LPT numbers are 0, 1 and 2, or none "
                     "alone)"},
        BadValueCase{"cable_listed_twice", "LPTPROG_SIM_CABLE", "1,2,1",
                     "LPTPROG_SIM_CABLE: bad value \"1\" (LPT1 is listed twice)"},
        BadValueCase{"cable_list_with_empty_entry", "LPTPROG_SIM_CABLE", "1,",
                     "LPTPROG_SIM_CABLE: bad value \"1,\" (an entry of the list is empty)"},
        BadValueCase{"sync_above_8", "LPTPROG_SIM_FAULT", "sync=9",
                     "LPTPROG_SIM_FAULT: bad value \"sync=9\" (sync takes 1 to 8)"},
        BadValueCase{"sync_below_1", "LPTPROG_SIM_FAULT", "sync=0",
                     "LPTPROG_SIM_FAULT: bad value \"sync=0\" (sync takes 1 to 8)"},
        BadValueCase{"sync_without_number", "LPTPROG_SIM_FAULT",
                     "sync=", "LPTPROG_SIM_FAULT: bad value \"sync=\" (sync takes 1 to 8)"},
        BadValueCase{"sync_given_twice", "LPTPROG_SIM_FAULT", "sync=2,sync=3",
                     "LPTPROG_SIM_FAULT: bad value \"sync=3\" (sync is given twice)"},
        BadValueCase{"stuck_flash_beyond_flash", "LPTPROG_SIM_FAULT", "stuck-flash=4096",
                     "LPTPROG_SIM_FAULT: bad value \"stuck-flash=4096\" (stuck-flash takes a word "
                     "address 0 to 4095)"},
        BadValueCase{"stuck_flash_trailing_text", "LPTPROG_SIM_FAULT", "stuck-flash=12x",
                     "LPTPROG_SIM_FAULT: bad value \"stuck-flash=12x\" (stuck-flash takes a word "
                     "address 0 to 4095)"},
        BadValueCase{"stuck_flash_hex_without_digits", "LPTPROG_SIM_FAULT", "stuck-flash=0x",
                     "LPTPROG_SIM_FAULT: bad value \"stuck-flash=0x\" (stuck-flash takes a word "
                     "address 0 to 4095)"},
        BadValueCase{"stuck_flash_huge_number", "LPTPROG_SIM_FAULT",
                     "stuck-flash=99999999999999999999",
                     "LPTPROG_SIM_FAULT: bad value \"stuck-flash=99999999999999999999\" "
                     "(stuck-flash takes a word address 0 to 4095)"},
        BadValueCase{"stuck_eeprom_negative", "LPTPROG_SIM_FAULT", "stuck-eeprom=-1",
                     "LPTPROG_SIM_FAULT: bad value \"stuck-eeprom=-1\" (stuck-eeprom takes a byte "
                     "address 0 to 511)"},
        BadValueCase{"stuck_eeprom_blank_before_number", "LPTPROG_SIM_FAULT", "stuck-eeprom= 5",
                     "LPTPROG_SIM_FAULT: bad value \"stuck-eeprom= 5\" (stuck-eeprom takes a byte "
                     "address 0 to 511)"},
        BadValueCase{"no_target_with_argument", "LPTPROG_SIM_FAULT", "no-target=1",
                     "LPTPROG_SIM_FAULT: bad value \"no-target=1\" (faults are no-target, sync=N, "
                     "stuck-flash=A, stuck-eeprom=A, codes=C and write-cycle=P)"},
        BadValueCase{"stuck_flash_without_address", "LPTPROG_SIM_FAULT", "stuck-flash",
                     "LPTPROG_SIM_FAULT: bad value \"stuck-flash\" (faults are no-target, sync=N, "
                     "stuck-flash=A, stuck-eeprom=A, codes=C and write-cycle=P)"},
        BadValueCase{"codes_too_short", "LPTPROG_SIM_FAULT", "codes=0x1e98",
                     "LPTPROG_SIM_FAULT: bad value \"codes=0x1e98\" (codes takes three bytes as "
                     "0x and six hex digits)"},
        BadValueCase{"codes_in_decimal", "LPTPROG_SIM_FAULT", "codes=12345678",
                     "LPTPROG_SIM_FAULT: bad value \"codes=12345678\" (codes takes three bytes "
                     "as 0x and six hex digits)"},
        BadValueCase{"write_cycle_of_none", "LPTPROG_SIM_FAULT", "write-cycle=0",
                     "LPTPROG_SIM_FAULT: bad value \"write-cycle=0\" (write-cycle takes 1 to "
                     "10000 (%))"},
        BadValueCase{"write_cycle_beyond_a_hundred_times", "LPTPROG_SIM_FAULT", "write-cycle=10001",
                     "LPTPROG_SIM_FAULT: bad value \"write-cycle=10001\" (write-cycle takes 1 "
                     "to 10000 (%))"},
        BadValueCase{"fault_list_with_empty_entry", "LPTPROG_SIM_FAULT", "no-target,,sync=2",
                     "LPTPROG_SIM_FAULT: bad value \"no-target,,sync=2\" (an entry of the list is "
                     "empty)"},
        BadValueCase{"clock_with_unit", "LPTPROG_SIM_CLOCK", "4MHz",
                     "LPTPROG_SIM_CLOCK: bad value \"4MHz\" (not a clock in Hz such as 1M, 128k or "
                     "3.6864M)"},
        BadValueCase{"vcd_same_file_as_chip", "LPTPROG_SIM_VCD", "x.vcd",
                     "LPTPROG_SIM_VCD: bad value \"x.vcd\" (the same file as LPTPROG_SIM_CHIP)"}),
    test::CaseName());

}  // namespace
}  // namespace bench

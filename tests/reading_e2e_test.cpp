// Runs of lptprog-sim that read the chip: device codes, lock bits, listings and their ranges.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "sim/chip.h"
#include "tests/case_name.h"
#include "tests/e2e_case.h"
#include "tests/program_texts.h"

namespace lptprog {
namespace {

using test::E2eCase;
using test::FOUND;
using test::PROMPT;
using test::READ_PROTECTED;
using test::USAGE;

const std::string CODES = "Device codes: 1e 93 01\n";
const std::string& MENU_START = test::MENU_ENTRY;
const std::string& QUIT = test::RESET_ACTIVE;
using test::LOCK_MENU;
const std::string& CHOICE_1 = test::LOCK_CHOICE_1;
const std::string& CHOICE_2 = test::LOCK_CHOICE_2;
const std::string DP_START = "start addressFlash memory list (0...4095) [0]: ";
// The chip of the listing runs: program word a holds 0xA000 + a, EEPROM byte a holds a's low
// byte, no lock bit programmed.
test::ChipCells patterned_chip()
{
    test::ChipCells chip;
    for (std::uint16_t a = 0; a < 4096; ++a) chip.flash.emplace_back(a, 0xA000 + a);
    for (std::uint16_t a = 0; a < 512; ++a) chip.eeprom.emplace_back(a, a & 0xFF);
    return chip;
}

// Only these lock bits programmed.
test::ChipCells locked(std::uint8_t lock_bits)
{
    test::ChipCells chip;
    chip.lock_bits = lock_bits;
    return chip;
}

// The EEPROM listing of 0 to 511 of the patterned chip: 32 lines headed 000, 010, ... 1f0.
std::string whole_eeprom_listing()
{
    std::string text = "\n";
    char item[8];
    for (int line = 0; line < 32; ++line) {
        std::snprintf(item, sizeof item, "%03x :", line * 16);
        text += item;
        for (int i = 0; i < 16; ++i) {
            std::snprintf(item, sizeof item, " %02x", (line * 16 + i) & 0xFF);
            text += item;
        }
        text += "\n";
    }
    return text;
}

// A run on the patterned chip.
E2eCase reads(const char* name, std::vector<std::string> args)
{
    return E2eCase(name).given_chip(patterned_chip()).args(std::move(args));
}

using ReadingRun = test::E2eTest;

TEST_P(ReadingRun, prints_ends_and_leaves_the_chip_as_expected)
{
    test::run_case(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadingRun,
    ::testing::Values(
        // Device codes and lock bits.
        reads("device_codes_twice", {"-x1", "-dd", "-dd"}).out(FOUND + CODES + CODES),
        reads("write_then_read_protect_each_report_once", {"-x1", "-wp", "-rp"})
            .out(FOUND + "Sent write protect bit\nSent write protect and read protect bits\n")
            .changes_chip(locked(bench::LOCK_LB1 | bench::LOCK_LB2)),
        reads("menu_device_codes", {"-x1"})
            .input("DD\nq\n")
            .out(MENU_START + PROMPT + CODES + PROMPT + QUIT),
        reads("menu_lock_bits_confirmed", {"-x1"})
            .input("WL\n1\ny\nq\n")
            .out(MENU_START + PROMPT + LOCK_MENU + CHOICE_1 + "Sending command\n" + PROMPT + QUIT)
            .changes_chip(locked(bench::LOCK_LB1)),
        reads("menu_ends_after_end_of_input_at_lock_choice", {"-x1"})
            .input("WL\n")
            .out(MENU_START + PROMPT + LOCK_MENU + PROMPT),
        reads("menu_ends_after_end_of_input_at_lock_confirmation", {"-x1"})
            .input("wl\n2\n")
            .out(MENU_START + PROMPT + LOCK_MENU + CHOICE_2 + PROMPT),
        // Listings.
        reads("program_listing_0_to_9", {"-x1", "-dp", "0", "9"})
            .out(FOUND + "\n0000 : a000 a001 a002 a003 a004 a005 a006 a007\n0008 : a008 a009\n"),
        reads("program_listing_lines_counted_from_start", {"-x1", "-dp", "5", "20"})
            .out(FOUND + "\n0005 : a005 a006 a007 a008 a009 a00a a00b a00c\n"
                         "000d : a00d a00e a00f a010 a011 a012 a013 a014\n"),
        reads("program_listing_single_address", {"-x1", "-dp", "0xfff", "4095"})
            .out(FOUND + "\n0fff : afff\n"),
        reads("eeprom_listing_whole", {"-x1", "-de", "0", "511"})
            .out(FOUND + whole_eeprom_listing()),
        reads("eeprom_listing_single_address", {"-x1", "-de", "0x1ff", "0x1ff"})
            .out(FOUND + "\n1ff : ff\n"),
        reads("menu_program_listing", {"-x1"})
            .input("dp\n5\n20\nq\n")
            .out(MENU_START + PROMPT + DP_START +
                 "ending addressFlash memory list (5...4095) [4095]: "
                 "\n0005 : a005 a006 a007 a008 a009 a00a a00b a00c\n"
                 "000d : a00d a00e a00f a010 a011 a012 a013 a014\n" +
                 PROMPT + QUIT),
        reads("menu_eeprom_listing_end_default", {"-x1"})
            .input("DE\n510\n\nQ\n")
            .out(MENU_START + PROMPT + "start addressEEPROM memory list (0...511) [0]: " +
                 "ending addressEEPROM memory list (510...511) [511]: \n1fe : fe ff\n" + PROMPT +
                 QUIT),
        // Ranges: an option's range is checked against the memory of the part that the chip says
        // it is, so the chip is asked first.
        reads("dp_with_one_argument_is_a_usage_error", {"-x1", "-dp", "5"}).err(USAGE).status(1),
        reads("dp_end_below_start_fails_untouched", {"-x1", "-dp", "10", "5"})
            .out(FOUND + "Illegal finish address 5! (must be 10...4095)\n")
            .status(1),
        reads("dp_empty_start_is_0", {"-x1", "-dp", "", "5"})
            .out(FOUND + "\n0000 : a000 a001 a002 a003 a004 a005\n"),
        reads("dp_empty_end_is_0_and_fails", {"-x1", "-dp", "10", ""})
            .out(FOUND + "Illegal finish address 0! (must be 10...4095)\n")
            .status(1),
        reads("de_above_511_fails", {"-x1", "-de", "512", "512"})
            .out(FOUND + "Illegal start address 512! (must be 0...511)\n")
            .status(1),
        reads("de_non_numeric_fails", {"-x1", "-de", "1x", "5"})
            .out(FOUND + "Non-numeric input!\n")
            .status(1),
        reads("menu_non_numeric_range_ends_with_0", {"-x1"})
            .input("DP\nabc\nDD\n")
            .out(MENU_START + PROMPT + DP_START + "Non-numeric input!\n"),
        reads("menu_end_of_input_in_range_ends_with_0", {"-x1"})
            .input("DP\n5\n")
            .out(MENU_START + PROMPT + DP_START +
                 "ending addressFlash memory list (5...4095) [4095]: ")),
    test::CaseName());

// Runs one after another on the same chip, starting erased: later runs see the lock.
INSTANTIATE_TEST_SUITE_P(
    LockAcrossRuns, ReadingRun,
    ::testing::Values(
        E2eCase("write_protect_refuses_later_writes_but_not_reads")
            .args({"-x1", "-wp"})
            .out(FOUND + "Sent write protect bit\n")
            .then()
            .args({"-x1", "-ae", "5", "12"})
            .out(FOUND)
            .err("Error! Write to EEPROM memory byte 0x005 failed! (0xff!=0x12)\n")
            .status(1)
            .then()
            .args({"-x1", "-dd", "-de", "0", "7"})
            .out(FOUND + CODES + "\n000 : ff ff ff ff ff ff ff ff\n")
            .changes_chip(locked(bench::LOCK_LB1)),
        E2eCase("read_protect_makes_reads_echo_the_address")
            .args({"-x1", "-rp"})
            .out(FOUND + "Sent write protect and read protect bits\n")
            .then()
            .args({"-x1", "-dd", "-dp", "0", "9", "-de", "0x1fd", "511"})
            .out(FOUND + "Device codes: 00 01 02\n" +
                 "\n0000 : 0000 0101 0202 0303 0404 0505 0606 0707\n0008 : 0808 0909\n" +
                 "\n1fd : fd fe ff\n")
            .err(READ_PROTECTED + READ_PROTECTED)
            .changes_chip(locked(bench::LOCK_LB1 | bench::LOCK_LB2)),
        E2eCase("lock_dialogue_choice_2_reaches_the_chip")
            .args({"-x1"})
            .input("WL\n2\nyes\nQ\n")
            .out(MENU_START + PROMPT + LOCK_MENU + CHOICE_2 + "Sending command\n" + PROMPT + QUIT)
            .then()
            .args({"-x1", "-dd"})
            .out(FOUND + "Device codes: 00 01 02\n")
            .changes_chip(locked(bench::LOCK_LB1 | bench::LOCK_LB2))),
    test::CaseName());

}  // namespace
}  // namespace lptprog

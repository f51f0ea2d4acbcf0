// The real lptprog and lptprog-ee, started as their main starts them, on the fake ppdev host with
// an ATtiny85 behind the cable whose fuses choose its clock: the SCK pace those fuses allow, the
// crawl that reaches a chip too slow for the default pace, LPTPROG_TARGET_CLOCK winning over
// them, a fuse write that slows the clock before a burn, and EEPROM written a page at a time. The
// chip garbles at a pace too fast for its clock on the host's clock, so a run that succeeds kept
// to it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "device/prog_mem_byte.h"
#include "sim/chip.h"
#include "sim/chip_file.h"
#include "sim/part.h"
#include "tests/attiny85_texts.h"
#include "tests/case_name.h"
#include "tests/chip_at_exit.h"
#include "tests/fake_cable.h"
#include "tests/fake_host.h"
#include "tests/hardware_start.h"
#include "tests/program_texts.h"
#include "tests/run_program.h"
#include "tests/scratch_folder.h"

namespace lptprog {
namespace {

using test::chip_at_exit;
using test::chip_file_at_exit;
using test::ERASE;
using test::FOUND;
using test::PACE_VARIABLE_128_KHZ;
using test::save_chip_at_exit;
using test::T85_FUSES_128_KHZ;
using test::T85_FUSES_1_MHZ;
using test::T85_FUSES_8_MHZ;
using test::T85_PACE_128_KHZ;
using test::T85_PACE_1_MHZ;
using test::T85_PACE_8_MHZ;
using test::T85_RC_128_KHZ;
using test::T85_RC_1_MHZ;
using test::T85_RC_8_MHZ;

using Cells = std::vector<std::pair<std::uint16_t, std::uint8_t>>;

bench::Chip attiny85(std::uint8_t low_fuse, const Cells& eeprom = {})
{
    bench::Chip chip(*bench::find_part("ATtiny85"));
    chip.fuses[bench::FUSE_LOW] = low_fuse;
    for (const auto& [address, value] : eeprom) chip.eeprom[address] = value;
    return chip;
}

// p.rom's four words, and what -lp p.rom -dp 0 3 prints.
const char PROGRAM_FILE[] = "000000:7fff\r\n000001:1234\r\n000002:ff7f\r\n000003:abcd\r\n";
const std::uint16_t PROGRAM_WORDS[] = {0x7FFF, 0x1234, 0xFF7F, 0xABCD};
const std::string BURN_AND_LIST = "writing Flash memory (0-3)\n.\n\n0000 : 7fff 1234 ff7f abcd\n";

bench::Chip with_program(bench::Chip chip)
{
    for (std::size_t a = 0; a < std::size(PROGRAM_WORDS); ++a) chip.flash[a] = PROGRAM_WORDS[a];
    return chip;
}

// e.eep's bytes 0 to 9: the first page but its 0xFF, the second page all 0xFF, two of the third.
const char EEPROM_FILE[] =
    "0000:11\r\n0001:ff\r\n0002:22\r\n0003:33\r\n0004:ff\r\n0005:ff\r\n0006:ff\r\n"
    "0007:ff\r\n0008:44\r\n0009:55\r\n";
const Cells EEPROM_BYTES = {{0, 0x11}, {1, 0xFF}, {2, 0x22}, {3, 0x33}, {4, 0xFF},
                            {5, 0xFF}, {6, 0xFF}, {7, 0xFF}, {8, 0x44}, {9, 0x55}};
const std::string EEPROM_BURN = "writing EEPROM memory (0-9)\n.\n";

bench::Chip with_eeprom_file(bench::Chip chip)
{
    for (const auto& [address, value] : EEPROM_BYTES) chip.eeprom[address] = value;
    return chip;
}

struct Attiny85Case {
    std::string name;
    // "lptprog", or "lptprog-ee", which leaves the EEPROM bytes alone that hold their values.
    std::string program;
    // LPTPROG_TARGET_CLOCK; unset when empty.
    std::string target_clock;
    bench::Chip before;
    std::vector<std::string> args;
    std::string out;
    bench::Chip after;
    // The EEPROM byte writes, page loads and page commits that reached the chip; not looked at
    // when empty.
    std::vector<std::string> eeprom_writes;
};

void PrintTo(const Attiny85Case& c, std::ostream* out)
{
    *out << c.name;
}

// The EEPROM writes among the instructions that the data-register writes of the call log clocked
// into the chip: MOSI is taken at each rising SCK, and RESET high restarts the frame. Only for
// runs whose chip enters at the first attempt: the extra clock of a failed one is not followed.
std::vector<std::string> eeprom_writes_sent(const std::vector<std::string>& calls)
{
    constexpr unsigned RESET = 0x01;
    constexpr unsigned SCK = 0x02;
    constexpr unsigned MOSI = 0x04;
    const std::string data_write = " PPWDATA ";
    std::vector<std::string> writes;
    std::string instruction;
    unsigned bits = 0;
    int bit_count = 0;
    unsigned previous = 0;
    for (const std::string& call : calls) {
        const std::size_t at = call.find(data_write);
        if (at == std::string::npos || call.find("failed") != std::string::npos) continue;
        const unsigned data = std::stoul(call.substr(at + data_write.size()), nullptr, 16);
        if ((data & RESET) != 0) {
            instruction.clear();
            bit_count = 0;
        } else if ((data & SCK) != 0 && (previous & SCK) == 0) {
            bits = (bits << 1 | ((data & MOSI) != 0 ? 1 : 0)) & 0xFF;
            if (++bit_count % 8 == 0) {
                char byte[4];
                std::snprintf(byte, sizeof byte, "%02x", bits);
                instruction += (instruction.empty() ? "" : " ") + std::string(byte);
            }
            if (bit_count == 32) {
                const std::string code = instruction.substr(0, 2);
                if (code == "c0" || code == "c1" || code == "c2") writes.push_back(instruction);
                instruction.clear();
                bit_count = 0;
            }
        }
        previous = data;
    }
    return writes;
}

class Attiny85OnHardware : public ::testing::TestWithParam<Attiny85Case> {
protected:
    test::ScratchFolder dir;
    test::CallLog log{dir.file("calls")};
};

TEST_P(Attiny85OnHardware, prints_and_leaves_exactly_the_expected_chip)
{
    const Attiny85Case& c = GetParam();
    const bool eeprom_traced = !c.eeprom_writes.empty();
    // Logged only where the EEPROM writes are looked at: a file write each is slow.
    test::FakeHost host{dir.path(), eeprom_traced ? &log : nullptr};
    // A host far faster than the ISA bus, whose clock reads of a microsecond keep the crawl's
    // waits short in turns of its loop.
    host.ioctl_ns = 100;
    host.clock_read_ns = 1000;
    test::CableOnFakePort cable{c.before};
    host.add_port(0, 0x378).wiring = &cable;
    chip_at_exit = &cable.chip();
    chip_file_at_exit = dir.file("left.chip");
    if (!c.target_clock.empty()) host.variables["LPTPROG_TARGET_CLOCK"] = c.target_clock;
    test::write_file(dir.file("p.rom"), PROGRAM_FILE);
    test::write_file(dir.file("e.eep"), EEPROM_FILE);
    std::vector<std::string> args = {c.program};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const std::string out_path = dir.file("stdout");
    const std::string err_path = dir.file("stderr");
    const EepromWrite eeprom_write =
        c.program == "lptprog-ee" ? EepromWrite::SKIP_EQUAL : EepromWrite::EVERY_BYTE;

    EXPECT_EXIT(
        {
            std::atexit(save_chip_at_exit);
            if (::chdir(dir.path().c_str()) != 0) std::_Exit(98);
            test::PlainUser user;
            test::start_on_fake_host(host, user, args, out_path, err_path, nullptr, eeprom_write);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(test::read_file(out_path), c.out);
    EXPECT_EQ(test::read_file(err_path), "");
    bench::Chip left(c.before.part());
    std::string error;
    ASSERT_TRUE(bench::load_chip_file(chip_file_at_exit, left, error)) << error;
    EXPECT_EQ(left, c.after);
    if (eeprom_traced) {
        EXPECT_EQ(eeprom_writes_sent(log.lines()), c.eeprom_writes);
    }
}

// Bytes of the EEPROM that the runs find held already.
const Cells HELD = {{1, 0x66}, {5, 0x77}, {12, 0x88}};
// Those that hold e.eep's values already: the first and third page in part, the third whole.
const Cells PARTLY_EQUAL = {{0, 0x11}, {4, 0x99}, {8, 0x44}, {9, 0x55}};

INSTANTIATE_TEST_SUITE_P(
    , Attiny85OnHardware,
    ::testing::Values(
        Attiny85Case{"factory_fuses_keep_the_default_phase_and_burn",
                     "lptprog",
                     "",
                     attiny85(T85_RC_1_MHZ),
                     {"-lp", "p.rom", "-dp", "0", "3", "-df"},
                     FOUND + BURN_AND_LIST + T85_FUSES_1_MHZ + T85_PACE_1_MHZ,
                     with_program(attiny85(T85_RC_1_MHZ)),
                     {}},
        Attiny85Case{"undivided_rc_is_paced_at_0_42_us_and_burns",
                     "lptprog",
                     "",
                     attiny85(T85_RC_8_MHZ),
                     {"-df", "-lp", "p.rom", "-dp", "0", "3"},
                     FOUND + T85_FUSES_8_MHZ + T85_PACE_8_MHZ + BURN_AND_LIST,
                     with_program(attiny85(T85_RC_8_MHZ)),
                     {}},
        // Too slow for the default pace: the crawl reaches it, then its fuses pace the burn.
        Attiny85Case{"chip_on_128_khz_enters_at_the_crawl_and_burns",
                     "lptprog",
                     "",
                     attiny85(T85_RC_128_KHZ),
                     {"-lp", "p.rom", "-dp", "0", "3", "-df"},
                     FOUND + BURN_AND_LIST + T85_FUSES_128_KHZ + T85_PACE_128_KHZ,
                     with_program(attiny85(T85_RC_128_KHZ)),
                     {}},
        Attiny85Case{"target_clock_variable_wins_over_the_fuses",
                     "lptprog",
                     "128k",
                     attiny85(T85_RC_8_MHZ),
                     {"-lp", "p.rom", "-dp", "0", "3", "-df"},
                     FOUND + BURN_AND_LIST + T85_FUSES_8_MHZ + PACE_VARIABLE_128_KHZ,
                     with_program(attiny85(T85_RC_8_MHZ)),
                     {}},
        // The pace slows as the fuses read back; the erase's entry finds the chip on its new
        // clock.
        Attiny85Case{"fuse_write_that_slows_the_clock_then_a_burn",
                     "lptprog",
                     "",
                     attiny85(T85_RC_8_MHZ),
                     {"-wf", "e4", "df", "ff", "-ce", "-lp", "p.rom", "-dp", "0", "3", "-df"},
                     FOUND + T85_FUSES_128_KHZ + ERASE + BURN_AND_LIST + T85_FUSES_128_KHZ +
                         T85_PACE_128_KHZ,
                     with_program(attiny85(T85_RC_128_KHZ)),
                     {}},
        // After the erase the page of 0xFF is neither loaded nor committed, nor are the erased
        // bytes of the others.
        Attiny85Case{"eeprom_pages_after_an_erase",
                     "lptprog",
                     "",
                     attiny85(T85_RC_1_MHZ, HELD),
                     {"-ce", "-le", "e.eep"},
                     FOUND + ERASE + EEPROM_BURN,
                     with_eeprom_file(attiny85(T85_RC_1_MHZ)),
                     {"c1 00 00 11", "c1 00 02 22", "c1 00 03 33", "c2 00 00 00", "c1 00 00 44",
                      "c1 00 01 55", "c2 00 08 00"}},
        // The third page holds its bytes: left alone; of the others only the bytes that differ.
        Attiny85Case{"lptprog_ee_loads_only_the_bytes_that_differ",
                     "lptprog-ee",
                     "",
                     attiny85(T85_RC_1_MHZ, PARTLY_EQUAL),
                     {"-le", "e.eep"},
                     FOUND + EEPROM_BURN,
                     with_eeprom_file(attiny85(T85_RC_1_MHZ)),
                     {"c1 00 02 22", "c1 00 03 33", "c2 00 00 00", "c1 00 00 ff", "c2 00 04 00"}}),
    test::CaseName());

}  // namespace
}  // namespace lptprog

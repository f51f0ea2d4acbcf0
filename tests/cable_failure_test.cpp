// A cable that fails in the middle of an operation, after it was found and the chip entered
// programming mode (or as the run ends), the whole program started as its main starts it on the
// fake host: each kind of cable names its failure once, under the name it was found by, with the
// reason its driver or library gave, and the operation then says what it could not do where it has
// a line of its own. Nothing read after the failure is listed or saved, a file that was to be saved
// keeps what it held, and the run ends with status 1: after the option's row, or at the menu's Q
// once the row has come back to the prompt.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "sim/chip.h"
#include "tests/cables_on_fake_host.h"
#include "tests/case_name.h"
#include "tests/fake_host.h"
#include "tests/hardware_start.h"
#include "tests/run_program.h"
#include "tests/scratch_folder.h"

namespace lptprog {
namespace {

using test::CableKind;

struct FailureCase {
    std::string name;
    CableKind cable;
    std::vector<std::string> args;
    // The calls of the cable's own kind that go through before it fails (fails_after).
    std::uint64_t fails_after;
    std::string out;
    std::string err;
    // The menu's, which a run without options reads.
    std::string input = "";
};

void PrintTo(const FailureCase& c, std::ostream* out)
{
    *out << c.name;
}

// The ROM file that -lp burns; the chip holds the same words, so that what a read lists is known.
const std::string WORDS_0_TO_3 = "000000:7fff\r\n000001:1234\r\n000002:ff7f\r\n000003:abcd\r\n";
// What out.rom holds before the run: a save of another chip.
const std::string EARLIER_SAVE = "000000:0c94\r\n000001:0034\r\n";

bench::Chip chip_holding_words_0_to_3()
{
    bench::Chip chip;
    chip.flash[0] = 0x7fff;
    chip.flash[1] = 0x1234;
    chip.flash[2] = 0xff7f;
    chip.flash[3] = 0xabcd;
    return chip;
}

class CableFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(CableFailure, is_named_once_and_ends_the_run_with_nothing_read_after_it)
{
    const FailureCase& c = GetParam();
    const test::ScratchFolder dir;
    test::FakeHost host{dir.path(), nullptr};
    host.add_port(0, 0x378);
    // 0.1 us an ioctl, as on a PC of today.
    host.ioctl_ns = 100;
    test::CableOnFakeHost cable{host, c.cable, chip_holding_words_0_to_3()};
    cable.fails_after(c.fails_after);
    test::write_file(dir.file("p.rom"), WORDS_0_TO_3);
    test::write_file(dir.file("out.rom"), EARLIER_SAVE);
    test::write_file(dir.file("answers"), c.input);
    std::vector<std::string> args = {"lptprog"};
    args.insert(args.end(), c.args.begin(), c.args.end());

    EXPECT_EXIT(
        {
            // The files go by the names the operator gives, in the folder the program runs in.
            if (::chdir(dir.path().c_str()) != 0 ||
                std::freopen(dir.file("answers").c_str(), "r", stdin) == nullptr) {
                std::_Exit(98);
            }
            test::PlainUser user;
            test::start_on_fake_host(host, user, args, dir.file("stdout"), dir.file("stderr"),
                                     &cable.ftdi);
        },
        ::testing::ExitedWithCode(1), "");
    EXPECT_EQ(test::read_file(dir.file("stdout")), c.out);
    EXPECT_EQ(test::read_file(dir.file("stderr")),
              test::with_paths(c.err, host.paths.dev, dir.path()));
    EXPECT_EQ(test::read_file(dir.file("out.rom")), EARLIER_SAVE);
}

// Each cable's one line: the name it was found by and the reason of its driver or library.
const std::string FAILED_PORT =
    "lptprog: LPT1 (I/O base 0x378): {dev}/parport0: Invalid argument\n";
const std::string FAILED_LINES =
    "lptprog: LPT1 (GPIO gpiochip0): {dev}/gpiochip0: No such device\n";
const std::string FAILED_DEVICE =
    "lptprog: LPT1 (SPI spidev0.0): {dev}/spidev0.0: Cannot send after transport endpoint "
    "shutdown\n";
const std::string FAILED_ADAPTER =
    "lptprog: LPT1 (FTDI FT232R A10K3XQJ): usb bulk read failed (the adapter is gone: plug it in "
    "again and start over; the chip holds what was written before)\n";

const std::vector<std::string> SAVE = {"-sp", "out.rom"};
const std::vector<std::string> LIST = {"-dp", "0", "3"};
const std::vector<std::string> BURN = {"-lp", "p.rom"};

const std::string NOT_SAVED = "Error! Program memory file out.rom not written: the cable failed\n";
// The burn's dot stands for the words written so far.
const std::string BURN_BEGUN = "writing Flash memory (0-3)\n.\n";

std::string unconfirmed(const char* byte, unsigned address)
{
    char line[96];
    std::snprintf(line, sizeof line,
                  "Error! Write to flash memory %s byte 0x%03x not confirmed: the cable failed\n",
                  byte, address);
    return line;
}

// A read fails where a word is half read, its high byte come back and its low byte not: a save in
// word 1000 of the 4096, a listing in a word after the first. A burn fails after its first word.
// The calls that the entry takes, and those of a word read, are the cable's own: 387 data writes
// and 192 a word on the port, 406 line value calls and 202 a word on the GPIO lines, 5 messages
// and 2 a word on the SPI device, 7 writes and 2 a word to the adapter, where the read of the
// samples after the last write that goes through fails.
INSTANTIATE_TEST_SUITE_P(
    , CableFailure,
    ::testing::Values(
        FailureCase{"port_fails_in_a_save", CableKind::PARALLEL_PORT, SAVE, 387 + 1000 * 192 + 150,
                    test::FOUND, FAILED_PORT + NOT_SAVED},
        FailureCase{"port_fails_in_a_listing", CableKind::PARALLEL_PORT, LIST, 387 + 2 * 192 + 150,
                    test::FOUND + "\n0000 : 7fff 1234\n", FAILED_PORT},
        FailureCase{"port_fails_in_a_burn", CableKind::PARALLEL_PORT, BURN, 2360,
                    test::FOUND + BURN_BEGUN, FAILED_PORT + unconfirmed("high", 1)},
        // Every word listed, the port fails as the end holds RESET.
        FailureCase{"port_fails_as_the_run_ends", CableKind::PARALLEL_PORT, LIST, 387 + 4 * 192,
                    test::FOUND + "\n0000 : 7fff 1234 ff7f abcd\n", FAILED_PORT},
        FailureCase{"lines_fail_in_a_save", CableKind::GPIO, SAVE, 406 + 1000 * 202 + 150,
                    test::FOUND_GPIO, FAILED_LINES + NOT_SAVED},
        FailureCase{"lines_fail_in_a_listing", CableKind::GPIO, LIST, 406 + 1 * 202 + 150,
                    test::FOUND_GPIO + "\n0000 : 7fff\n", FAILED_LINES},
        FailureCase{"lines_fail_in_a_burn", CableKind::GPIO, BURN, 3140,
                    test::FOUND_GPIO + BURN_BEGUN, FAILED_LINES + unconfirmed("low", 2)},
        FailureCase{"device_fails_in_a_save", CableKind::SPI, SAVE, 5 + 1000 * 2 + 1,
                    test::FOUND_SPI, FAILED_DEVICE + NOT_SAVED},
        FailureCase{"device_fails_in_a_listing", CableKind::SPI, LIST, 5 + 3 * 2 + 1,
                    test::FOUND_SPI + "\n0000 : 7fff 1234 ff7f\n", FAILED_DEVICE},
        FailureCase{"device_fails_in_a_burn", CableKind::SPI, BURN, 40,
                    test::FOUND_SPI + BURN_BEGUN, FAILED_DEVICE + unconfirmed("low", 3)},
        FailureCase{"adapter_fails_in_a_save", CableKind::FTDI, SAVE, 7 + 1000 * 2 + 2,
                    test::FOUND_FTDI, FAILED_ADAPTER + NOT_SAVED},
        FailureCase{"adapter_fails_in_a_listing", CableKind::FTDI, LIST, 7 + 2 * 2 + 2,
                    test::FOUND_FTDI + "\n0000 : 7fff 1234\n", FAILED_ADAPTER},
        FailureCase{"lines_fail_in_the_menus_save",
                    CableKind::GPIO,
                    {},
                    406 + 2 * 202 + 150,
                    "Placing chip into RESET\n" + test::FOUND_GPIO + test::MENU + test::PROMPT +
                        "Enter output ROM file name (.ROM): start addressProgram memory save "
                        "(0...4095) [0]: ending addressProgram memory save (0...4095) [4095]: " +
                        test::PROMPT,
                    FAILED_LINES + NOT_SAVED,
                    "SP\nout.rom\n0\n3\nQ\n"},
        FailureCase{"adapter_fails_in_a_burn", CableKind::FTDI, BURN, 21,
                    test::FOUND_FTDI + BURN_BEGUN, FAILED_ADAPTER + unconfirmed("high", 2)}),
    test::CaseName());

}  // namespace
}  // namespace lptprog

// The fuse rows through the real lptprog, started as its main starts it, on the fake ppdev host
// with a chip of the case's part behind the cable: every case of tests/fuse_cases.h and
// tests/part_fuse_cases.h, and the lines about a new clock measured against LPTPROG_TARGET_CLOCK,
// which only the programs for real hardware read.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "sim/chip.h"
#include "sim/chip_file.h"
#include "sim/part.h"
#include "tests/case_name.h"
#include "tests/chip_at_exit.h"
#include "tests/fake_cable.h"
#include "tests/fake_gpio_chip.h"
#include "tests/fake_host.h"
#include "tests/fake_spidev.h"
#include "tests/fuse_cases.h"
#include "tests/hardware_start.h"
#include "tests/part_fuse_cases.h"
#include "tests/part_images.h"
#include "tests/run_program.h"
#include "tests/scratch_folder.h"

namespace lptprog {
namespace {

using test::chip_at_exit;
using test::chip_file_at_exit;
using test::save_chip_at_exit;

using test::FuseCase;

// The texts of a run on the parallel cable, as the SPI cable prints them: only the line that says
// where the cable was found differs.
std::string as_on_spi(std::string text)
{
    const std::string found = "Found LPT1 (I/O base 0x378)\n";
    for (std::size_t at; (at = text.find(found)) != std::string::npos;) {
        text.replace(at, found.size(), "Found LPT1 (SPI spidev0.0)\n");
    }
    return text;
}

// Runs the case with LPTPROG_TARGET_CLOCK set to `target_clock` (unset when empty) and checks
// what it prints, returns and leaves on the chip; on the parallel cable, or on the SPI cable
// where `spi` says so.
void run_on_fake_host(const FuseCase& c, const std::string& target_clock, bool spi = false)
{
    test::ScratchFolder dir;
    test::FakeHost host{dir.path(), nullptr};
    const bench::Part& part = *bench::find_part(c.part);
    test::CableOnFakePort cable{bench::Chip(part)};
    host.add_port(0, 0x378).wiring = &cable;
    chip_at_exit = &cable.chip();
    // The board's SPI controller and its RESET line on a chip of their own.
    test::TargetOnPins target{bench::Chip(part)};
    std::optional<test::FakeGpioChip> gpio_chip;
    std::optional<test::FakeSpidev> spidev;
    if (spi) {
        host.parports.at(0).wiring = nullptr;
        gpio_chip.emplace(host, 0, &target);
        spidev.emplace(host, 0, 0, &target);
        host.variables["LPTPROG_SPI"] = "device=spidev0.0,chip=gpiochip0,reset=25";
        chip_at_exit = &target.chip();
    }
    host.ioctl_ns = 100;
    if (!target_clock.empty()) host.variables["LPTPROG_TARGET_CLOCK"] = target_clock;
    test::write_file(dir.file("answers"), c.input);
    std::vector<std::string> args = {"lptprog"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const std::string out_path = dir.file("stdout");
    const std::string err_path = dir.file("stderr");
    chip_file_at_exit = dir.file("left.chip");

    EXPECT_EXIT(
        {
            std::atexit(save_chip_at_exit);
            if (std::freopen(dir.file("answers").c_str(), "r", stdin) == nullptr) std::_Exit(98);
            test::PlainUser user;
            test::start_on_fake_host(host, user, args, out_path, err_path);
        },
        ::testing::ExitedWithCode(c.status), "");
    const std::string out = test::for_program(c.out, "lptprog");
    const std::string err = test::for_program(c.err, "lptprog");
    EXPECT_EQ(test::read_file(out_path), spi ? as_on_spi(out) : out);
    EXPECT_EQ(test::read_file(err_path), spi ? as_on_spi(err) : err);
    bench::Chip left(part);
    std::string error;
    ASSERT_TRUE(bench::load_chip_file(chip_file_at_exit, left, error)) << error;
    EXPECT_EQ(left.fuses, test::fuses_after(c, part));
}

class HardwareFuses : public ::testing::TestWithParam<FuseCase> {};

TEST_P(HardwareFuses, print_return_and_leave_the_fuses_as_on_the_bench)
{
    run_on_fake_host(GetParam(), "");
}

INSTANTIATE_TEST_SUITE_P(, HardwareFuses, ::testing::ValuesIn(test::fuse_cases), test::CaseName());

// The same through the SPI cable, whose SCK follows a clock that the fuses change.
class SpiFuses : public ::testing::TestWithParam<FuseCase> {};

TEST_P(SpiFuses, print_return_and_leave_the_fuses_as_on_the_parallel_cable)
{
    run_on_fake_host(GetParam(), "", true);
}

INSTANTIATE_TEST_SUITE_P(, SpiFuses, ::testing::ValuesIn(test::fuse_cases), test::CaseName());

// Each part's cases in one test, each run on a new chip.
class HardwarePartFuses : public ::testing::TestWithParam<const char*> {};

TEST_P(HardwarePartFuses, show_write_and_refuse_as_on_the_bench)
{
    const std::vector<FuseCase> cases = test::part_fuse_cases(GetParam());
    ASSERT_FALSE(cases.empty()) << "no reading written out for its factory fuses";
    for (const FuseCase& c : cases) {
        SCOPED_TRACE(c.name);
        run_on_fake_host(c, "");
    }
}

INSTANTIATE_TEST_SUITE_P(Parts, HardwarePartFuses, ::testing::ValuesIn(test::programmer_parts()),
                         [](const auto& part_name) { return std::string(part_name.param); });

struct ClockCase {
    FuseCase run;
    std::string target_clock;
};

void PrintTo(const ClockCase& c, std::ostream* os)
{
    *os << c.run.name;
}

const std::string T13_128K = "Clock: internal RC oscillator 128 kHz";

const ClockCase clock_cases[] = {
    {{"clock_that_the_variable_covers_needs_no_line",
      "ATtiny13",
      {"-wf", "7b", "ff"},
      "",
      test::FOUND + "Fuse bits: low 7b high ff\n" + T13_128K + "\n" + test::PINS_DW,
      "",
      0,
      test::Fuses{0x7B, 0xFF, 0xFF}},
     "128k"},
    {{"clock_below_the_variable_names_the_new_setting",
      "ATtiny13",
      {"-wf", "6b", "ff"},
      "",
      test::FOUND + "Fuse bits: low 6b high ff\n" + T13_128K + ", divided by 8: 16 kHz\n" +
          test::PINS_DW +
          "The chip will run at 16 kHz: set LPTPROG_TARGET_CLOCK=16k from then on\n",
      "",
      0,
      test::Fuses{0x6B, 0xFF, 0xFF}},
     "128k"},
    // Set for a 20 MHz chip, the variable does not cover the 8 MHz that the factory's 1 MHz does.
    {{"fast_setting_does_not_cover_a_slower_clock",
      "ATtiny85",
      {"-wf", "e2", "df", "ff"},
      "",
      test::FOUND + "Fuse bits: low e2 high df extended ff\nClock: internal RC oscillator 8 MHz\n" +
          test::PINS_DW + "The chip will run at 8 MHz: set LPTPROG_TARGET_CLOCK=8M from then on\n",
      "",
      0,
      test::Fuses{0xE2, 0xDF, 0xFF}},
     "20M"},
};

class HardwareFuseClock : public ::testing::TestWithParam<ClockCase> {};

TEST_P(HardwareFuseClock, is_told_against_the_target_clock_variable)
{
    run_on_fake_host(GetParam().run, GetParam().target_clock);
}

INSTANTIATE_TEST_SUITE_P(, HardwareFuseClock, ::testing::ValuesIn(clock_cases),
                         [](const ::testing::TestParamInfo<ClockCase>& clock_case) {
                             return clock_case.param.run.name;
                         });

}  // namespace
}  // namespace lptprog

// The GPIO cable at the character device's boundary: the one request for the four lines, the
// calls each register access makes, the registers as the parallel-port cable shows them, how long
// each access lasts, and the reason given for a chip or line that cannot be had.
#include "port_linux/gpio_cable.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "port/cable_wiring.h"
#include "port_policy/gpio_variable.h"
#include "tests/case_name.h"
#include "tests/fake_cable.h"
#include "tests/fake_gpio_chip.h"
#include "tests/fake_host.h"
#include "tests/run_program.h"
#include "tests/scratch_folder.h"

namespace lptprog {
namespace {

using test::CallLog;
using test::FakeGpioChip;
using test::FakeHost;
using ::testing::ElementsAre;

constexpr std::uint16_t DATA = 0;
constexpr std::uint16_t STATUS = 1;
constexpr std::uint16_t CONTROL = 2;

GpioCableConfig raspberry_pi_spi_pins()
{
    std::string error;
    const std::optional<GpioCableConfig> config =
        parse_gpio_variable("chip=gpiochip0,reset=25,sck=11,mosi=10,miso=9", error);
    if (!config) throw std::runtime_error(error);
    return *config;
}

class GpioCableTest : public ::testing::Test {
protected:
    std::vector<std::string> calls_since(std::size_t first) const
    {
        const std::vector<std::string> lines = log.lines();
        return {lines.begin() + static_cast<std::ptrdiff_t>(first), lines.end()};
    }

    // Opened and its lines taken, so that what follows is register traffic only.
    void take_lines()
    {
        cable.open_chip();
        cable.read(CONTROL);
    }

    test::ScratchFolder dir;
    CallLog log{dir.file("calls")};
    FakeHost host{dir.path(), log};
    test::TargetOnPins target;
    FakeGpioChip chip{host, 0, &target};
    GpioCable cable{host, raspberry_pi_spi_pins(), host.paths};
};

TEST_F(GpioCableTest, takes_the_four_lines_in_one_request_at_the_first_access_and_hands_them_back)
{
    {
        GpioCable own{host, raspberry_pi_spi_pins(), host.paths};
        own.open_chip();
        EXPECT_FALSE(chip.used(25));

        own.read(CONTROL);

        for (const std::uint32_t line : {25u, 11u, 10u}) {
            EXPECT_TRUE(chip.used(line) && chip.output(line)) << line;
            // RESET low: the chip is held in its programming state from the start.
            EXPECT_FALSE(chip.level(line)) << line;
            EXPECT_EQ(chip.consumer(line), "lptprog");
        }
        EXPECT_TRUE(chip.used(9));
        EXPECT_FALSE(chip.output(9));
    }
    EXPECT_THAT(log.lines(), ElementsAre("open /dev/gpiochip0", "ioctl 3 GPIO_GET_CHIPINFO_IOCTL",
                                         "ioctl 3 GPIO_V2_GET_LINE_IOCTL 25,11,10,9 -> 4",
                                         "close 4", "close 3"));
    for (const std::uint32_t line : {25u, 11u, 10u, 9u}) EXPECT_FALSE(chip.used(line)) << line;
}

TEST_F(GpioCableTest, data_write_sets_only_the_lines_that_move)
{
    take_lines();
    const std::size_t first = log.lines().size();

    for (const std::uint8_t data : {0x00, 0x01, 0x01, 0x03, 0x06, 0x04, 0xF4}) {
        cable.write(DATA, data);
        EXPECT_EQ(cable.read(DATA), data);
    }

    // Bits in the order of the request: RESET, SCK, MOSI.
    EXPECT_THAT(calls_since(first), ElementsAre("ioctl 4 GPIO_V2_LINE_SET_VALUES_IOCTL 0x01 0x01",
                                                "ioctl 4 GPIO_V2_LINE_SET_VALUES_IOCTL 0x03 0x02",
                                                "ioctl 4 GPIO_V2_LINE_SET_VALUES_IOCTL 0x06 0x05",
                                                "ioctl 4 GPIO_V2_LINE_SET_VALUES_IOCTL 0x04 0x02"));
    EXPECT_TRUE(chip.level(10));
    EXPECT_FALSE(chip.level(11));
    EXPECT_FALSE(chip.level(25));
}

TEST_F(GpioCableTest, status_reads_miso_and_the_cables_loop_back)
{
    take_lines();
    // In reset before any instruction, the target drives MISO low.
    cable.write(CONTROL, 0x0C);
    EXPECT_EQ(cable.read(STATUS), 0x6F);
    cable.write(CONTROL, 0x0E);
    EXPECT_EQ(cable.read(STATUS), 0x4F);
    // RESET high: the chip runs and MISO floats high.
    cable.write(DATA, 0x01);
    EXPECT_EQ(cable.read(STATUS), 0x5F);
    cable.write(CONTROL, 0xFD);
    EXPECT_EQ(cable.read(STATUS), 0x7F);

    const std::size_t first = log.lines().size();
    cable.read(STATUS);
    EXPECT_THAT(calls_since(first),
                ElementsAre("ioctl 4 GPIO_V2_LINE_GET_VALUES_IOCTL 0x08 -> 0x08"));
}

TEST_F(GpioCableTest, control_register_is_a_plain_copy_that_makes_no_call)
{
    take_lines();
    EXPECT_EQ(cable.read(CONTROL), 0x0C);
    const std::size_t first = log.lines().size();

    for (const std::uint8_t control : {0x0E, 0xFF, 0x00, 0x0C}) {
        cable.write(CONTROL, control);
        EXPECT_EQ(cable.read(CONTROL), control);
    }
    // The status register is read only: a write reaches nothing.
    cable.write(STATUS, 0x00);

    EXPECT_EQ(calls_since(first), std::vector<std::string>());
}

TEST_F(GpioCableTest, control_read_lasts_exactly_one_microsecond_and_every_access_at_least_one)
{
    host.ioctl_ns = 100;
    take_lines();
    std::uint64_t start = host.now_ns;
    for (int i = 0; i < 1000; ++i) cable.read(CONTROL);
    EXPECT_GE(host.now_ns - start, 1000 * 1000u);
    EXPECT_LE(host.now_ns - start, 1000 * 1000u + host.clock_read_ns);

    start = host.now_ns;
    for (int i = 0; i < 100; ++i) {
        cable.write(DATA, static_cast<std::uint8_t>(i & 0x07));
        cable.read(STATUS);
    }
    EXPECT_GE(host.now_ns - start, 200 * 1000u);
    EXPECT_LE(host.now_ns - start, 200 * 1000u + host.clock_read_ns);
}

TEST_F(GpioCableTest, access_that_took_longer_is_not_padded)
{
    host.ioctl_ns = 3000;
    take_lines();
    const std::uint64_t start = host.now_ns;

    for (int i = 0; i < 10; ++i) cable.read(STATUS);

    EXPECT_EQ(host.now_ns - start, 10 * (3000 + 2 * host.clock_read_ns));
}

struct FailureCase {
    std::string name;
    // The board's chip, and what stands in the way.
    int chip_number;
    std::function<void(FakeHost&, FakeGpioChip&)> arrange;
    std::string reason;  // "{dev}" stands for the host's /dev
};

void PrintTo(const FailureCase& c, std::ostream* out)
{
    *out << c.name;
}

class GpioCableFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(GpioCableFailure, lines_out_of_reach_read_ff_take_no_write_and_say_why)
{
    const FailureCase& c = GetParam();
    test::ScratchFolder dir;
    FakeHost host{dir.path(), nullptr};
    FakeGpioChip chip{host, c.chip_number, nullptr};
    c.arrange(host, chip);
    GpioCable cable{host, raspberry_pi_spi_pins(), host.paths};
    cable.open_chip();

    EXPECT_EQ(cable.read(STATUS), 0xFF);
    EXPECT_EQ(cable.read(CONTROL), 0xFF);
    cable.write(DATA, 0x01);

    std::string reason = c.reason;
    reason.replace(reason.find("{dev}"), 5, host.paths.dev);
    EXPECT_EQ(cable.unreachable_reason(), reason);
    EXPECT_FALSE(chip.level(25));
    EXPECT_FALSE(chip.used(25));
}

void nothing(FakeHost&, FakeGpioChip&) {}

// Where the names and the numbers of LPTPROG_GPIO are found.
const std::string CHIPS_HINT = "gpiodetect, from the gpiod package, lists the board's chips";
const std::string LINES_HINT =
    " (gpioinfo gpiochip0, from the gpiod package, lists its lines: the numbers are the chip's "
    "line numbers, not the header's pin numbers)";

INSTANTIATE_TEST_SUITE_P(
    , GpioCableFailure,
    ::testing::Values(
        FailureCase{"no_such_chip", 1, nothing,
                    "{dev}/gpiochip0: No such file or directory (the board has no such GPIO "
                    "chip: " +
                        CHIPS_HINT + ")"},
        FailureCase{
            "permission_denied", 0,
            [](FakeHost& host, FakeGpioChip&) { host.open_error["/dev/gpiochip0"] = EACCES; },
            "{dev}/gpiochip0: Permission denied (join the gpio group, or give access "
            "with a udev rule)"},
        FailureCase{
            "operation_not_permitted", 0,
            [](FakeHost& host, FakeGpioChip&) { host.open_error["/dev/gpiochip0"] = EPERM; },
            "{dev}/gpiochip0: Operation not permitted (join the gpio group, or give "
            "access with a udev rule)"},
        FailureCase{"plain_file", 1,
                    [](FakeHost& host, FakeGpioChip&) {
                        test::write_file(host.paths.dev + "/gpiochip0", "");
                    },
                    "{dev}/gpiochip0: not a GPIO chip device (" + CHIPS_HINT + ")"},
        FailureCase{
            "character_device_of_another_kind", 1,
            [](FakeHost& host, FakeGpioChip&) { host.add_device_file("/dev/gpiochip0", 1, 3); },
            "{dev}/gpiochip0: not a GPIO chip device (Inappropriate ioctl for device; " +
                CHIPS_HINT + ")"},
        FailureCase{"line_beyond_the_chip", 0,
                    [](FakeHost&, FakeGpioChip& chip) { chip.line_count = 16; },
                    "{dev}/gpiochip0: line 25 (reset) is not on this chip, which has lines 0 "
                    "to 15" +
                        LINES_HINT},
        FailureCase{"line_held_by_a_named_consumer", 0,
                    [](FakeHost&, FakeGpioChip& chip) { chip.hold(10, "spi0 MOSI"); },
                    "{dev}/gpiochip0: line 10 (mosi) is in use by \"spi0 MOSI\"" + LINES_HINT},
        FailureCase{"line_held_without_a_label", 0,
                    [](FakeHost&, FakeGpioChip& chip) { chip.hold(9, ""); },
                    "{dev}/gpiochip0: line 9 (miso) is in use by another consumer" + LINES_HINT},
        FailureCase{"chip_gone_after_the_request", 0,
                    [](FakeHost& host, FakeGpioChip&) {
                        host.ioctl_error[GPIO_V2_LINE_GET_VALUES_IOCTL] = ENODEV;
                    },
                    "{dev}/gpiochip0: No such device"}),
    test::CaseName());

}  // namespace
}  // namespace lptprog

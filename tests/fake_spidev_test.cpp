// The fake spidev clocks as the mode set on it tells, as the controller would: an AVR, which
// samples MOSI on the rising edge and shifts MISO out on the falling one, answers the Programming
// Enable handshake in mode 0 only, so a cable that set another mode cannot pass on the fake.
#include <gtest/gtest.h>

#include <linux/gpio.h>
#include <linux/spi/spi.h>
#include <linux/spi/spidev.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>

#include "tests/case_name.h"
#include "tests/fake_cable.h"
#include "tests/fake_gpio_chip.h"
#include "tests/fake_host.h"
#include "tests/fake_spidev.h"
#include "tests/scratch_folder.h"

namespace lptprog {
namespace {

using test::FakeGpioChip;

using Answer = std::array<std::uint8_t, 4>;

struct SpiModeCase {
    std::string name;
    std::uint8_t mode;
    bool sck_idles_high;
    Answer answer;
};

void PrintTo(const SpiModeCase& c, std::ostream* out)
{
    *out << c.name;
}

class FakeSpidevMode : public ::testing::TestWithParam<SpiModeCase> {
protected:
    // RESET taken low through the board's GPIO line, as the SPI cable holds it.
    void hold_reset_low()
    {
        const int chip_fd = host.open(host.paths.dev + "/gpiochip0");
        ASSERT_GE(chip_fd, 0);
        gpio_v2_line_request request{};
        request.offsets[0] = FakeGpioChip::RESET_LINE;
        request.num_lines = 1;
        request.config.flags = GPIO_V2_LINE_FLAG_OUTPUT;
        std::strncpy(request.consumer, "test", sizeof request.consumer - 1);
        ASSERT_EQ(host.ioctl(chip_fd, GPIO_V2_GET_LINE_IOCTL, &request), 0);
        ASSERT_FALSE(target.reset());
        reset_fd = request.fd;
    }

    void release_reset()
    {
        gpio_v2_line_values high{1, 1};
        ASSERT_EQ(host.ioctl(reset_fd, GPIO_V2_LINE_SET_VALUES_IOCTL, &high), 0);
        ASSERT_TRUE(target.reset());
    }

    test::ScratchFolder dir;
    test::FakeHost host{dir.path(), nullptr};
    test::TargetOnPins target;
    FakeGpioChip chip{host, 0, &target};
    test::FakeSpidev spidev{host, 0, 0, &target};
    int reset_fd = -1;
};

TEST_P(FakeSpidevMode, avr_answers_the_programming_enable_handshake_only_in_mode_0)
{
    const SpiModeCase& c = GetParam();
    hold_reset_low();
    const int fd = host.open(host.paths.dev + "/spidev0.0");
    ASSERT_GE(fd, 0);
    std::uint8_t mode = c.mode;
    ASSERT_EQ(host.ioctl(fd, SPI_IOC_WR_MODE, &mode), 0);

    const Answer programming_enable = {0xAC, 0x53, 0x00, 0x00};
    Answer answer{};
    spi_ioc_transfer transfer{};
    transfer.tx_buf = reinterpret_cast<std::uintptr_t>(programming_enable.data());
    transfer.rx_buf = reinterpret_cast<std::uintptr_t>(answer.data());
    transfer.len = answer.size();
    // Slow enough for every edge to reach the chip on its clock.
    transfer.speed_hz = 100'000;
    ASSERT_EQ(host.ioctl(fd, SPI_IOC_MESSAGE(1), &transfer), 4);

    EXPECT_EQ(answer, c.answer);
    // The controller keeps SCK at its idle level after the message, whatever RESET does.
    EXPECT_EQ(target.sck(), c.sck_idles_high);
    release_reset();
    EXPECT_EQ(target.sck(), c.sck_idles_high);
}

// In step, the chip answers nothing while 0xac comes in, then echoes each handshake byte one
// byte late. A bit out of step, it never sees 0xac and answers nothing at all: in mode 1 it samples
// MOSI on the edge where the controller changes it, so takes each bit one late; in modes 2 and 3
// SCK rising to its idle level as the message starts clocks in a bit more.
INSTANTIATE_TEST_SUITE_P(
    , FakeSpidevMode,
    ::testing::Values(SpiModeCase{"mode_0", SPI_MODE_0, false, {0x00, 0xAC, 0x53, 0x00}},
                      SpiModeCase{"mode_1", SPI_MODE_1, false, {0x00, 0x00, 0x00, 0x00}},
                      SpiModeCase{"mode_2", SPI_MODE_2, true, {0x00, 0x00, 0x00, 0x00}},
                      SpiModeCase{"mode_3", SPI_MODE_3, true, {0x00, 0x00, 0x00, 0x00}}),
    test::CaseName());

}  // namespace
}  // namespace lptprog

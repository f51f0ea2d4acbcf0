#include "link/programming_mode.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "link/cable.h"
#include "link/exchange.h"
#include "sim/bench.h"
#include "tests/program_state.h"
#include "tests/recording_port.h"

namespace lptprog {
namespace {

constexpr std::uint16_t BASE = 0x378;

std::vector<std::uint8_t> operator+(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The data-register writes of one instruction, as shift_byte makes them.
std::vector<std::uint8_t> instruction_writes(std::vector<std::uint8_t> bytes)
{
    std::vector<std::uint8_t> writes;
    for (std::uint8_t byte : bytes) {
        for (int bit = 7; bit >= 0; --bit) {
            const std::uint8_t mosi = (byte >> bit & 1) ? 0x04 : 0x00;
            writes.insert(writes.end(), {mosi, static_cast<std::uint8_t>(mosi | 0x02), mosi});
        }
    }
    return writes;
}

const std::vector<std::uint8_t> RESET_PULSE = {0x00, 0x01, 0x00};
const std::vector<std::uint8_t> SCK_PULSE = {0x02, 0x00};
const std::vector<std::uint8_t> ENABLE = instruction_writes({0xAC, 0x53, 0x00, 0x00});

class ProgrammingModeTest : public ::testing::Test {
protected:
    void SetUp() override { test::reset_program_state(); }

    void wire(const sim::TargetFaults& faults = {}, bool no_target = false)
    {
        sim::BenchConfig config;
        config.target_faults = faults;
        config.no_target = no_target;
        bench = std::make_unique<sim::Bench>(config);
        recorder = std::make_unique<test::RecordingPort>(bench.get());
        install_port(*recorder);
        port_base = BASE;  // located already: only the programming-mode traffic is recorded
        delay_factor = 1;
    }

    std::unique_ptr<sim::Bench> bench;
    std::unique_ptr<test::RecordingPort> recorder;
};

TEST_F(ProgrammingModeTest, echo_at_first_attempt_needs_no_extra_clock)
{
    wire();
    enable_programming();
    EXPECT_EQ(chip_enabled, 1);
    EXPECT_EQ(recorder->writes_to(BASE), RESET_PULSE + ENABLE);
    EXPECT_EQ(r1, 0x00);
    EXPECT_EQ(r2, 0xAC);
    EXPECT_EQ(r3, 0x53);
}

TEST_F(ProgrammingModeTest, chip_out_of_step_answers_after_an_extra_clock_per_failed_attempt)
{
    sim::TargetFaults faults;
    faults.sync_attempt = 3;
    wire(faults);
    enable_programming();
    EXPECT_EQ(chip_enabled, 1);
    EXPECT_EQ(recorder->writes_to(BASE),
              RESET_PULSE + ENABLE + SCK_PULSE + ENABLE + SCK_PULSE + ENABLE);
}

TEST_F(ProgrammingModeTest, delays_are_20_units_after_reset_steps_and_4_after_attempts)
{
    sim::TargetFaults faults;
    faults.sync_attempt = 2;
    wire(faults);
    delay_factor = 3;
    enable_programming();
    // 3 x 20 units of reset pulse, 4 after each of two attempts, 4 + 4 around the extra clock.
    EXPECT_EQ(recorder->reads_of(BASE + ctrl_offset), 3u * (60 + 4 + 4 + 8));
}

TEST_F(ProgrammingModeTest, second_call_sends_and_prints_nothing)
{
    wire();
    enable_programming();
    recorder->log.clear();
    debug_mode = 1;
    testing::internal::CaptureStdout();
    enable_programming();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(recorder->log.empty());
}

TEST_F(ProgrammingModeTest, debug_trace_of_a_successful_entry)
{
    wire();
    debug_mode = 1;
    testing::internal::CaptureStdout();
    enable_programming();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Sending the programming enable command\n"
              "[cmd: ac adr_hi: 53 adr_lo: 00 data: 00 -> 00 ac 53 00]\n"
              "r3=53 \n"
              "Chip enabled \n");
}

TEST_F(ProgrammingModeTest, chip_erase_releases_reset_then_enters_programming_mode_afresh)
{
    wire();
    enable_programming();
    bench->chip().flash[7] = 0x1234;
    bench->chip().eeprom[3] = 0x56;
    recorder->log.clear();
    testing::internal::CaptureStdout();
    chip_erase();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Sending the chip ERASE command\n");
    EXPECT_EQ(recorder->writes_to(BASE), instruction_writes({0xAC, 0x80, 0x00, 0x00}) +
                                             std::vector<std::uint8_t>{0x01} + RESET_PULSE +
                                             ENABLE);
    EXPECT_EQ(chip_enabled, 1);
    EXPECT_EQ(bench->chip(), sim::Chip{});
}

// Counts what reached the data register, reported on stderr when the program ends.
test::RecordingPort* ending_recorder = nullptr;

void report_data_writes()
{
    const std::vector<std::uint8_t> writes = ending_recorder->writes_to(BASE);
    std::fprintf(stderr, "writes=%zu last=%02x", writes.size(), writes.back());
}

using ProgrammingModeDeathTest = ProgrammingModeTest;

TEST_F(ProgrammingModeDeathTest, silent_chip_gets_ten_attempts_and_ten_clocks_then_status_1)
{
    wire({}, true);
    ending_recorder = recorder.get();
    // 3 reset writes, 10 x (96 + 2) and the final 0x00.
    EXPECT_EXIT(
        {
            std::atexit(report_data_writes);
            enable_programming();
        },
        ::testing::ExitedWithCode(1), "^writes=984 last=00$");
}

}  // namespace
}  // namespace lptprog

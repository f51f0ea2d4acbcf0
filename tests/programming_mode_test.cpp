#include "link/programming_mode.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "link/cable.h"
#include "link/exchange.h"
#include "process/debug_mode.h"
#include "sim/bench.h"
#include "tests/chip_on_bench.h"
#include "tests/recording_port.h"
#include "ui/program_state.h"

namespace lptprog {
namespace {

constexpr std::uint16_t BASE = 0x378;

using Events = std::vector<std::string>;

Events operator+(Events a, const Events& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const Events RESET_PULSE = {"write 00", "delay 20", "write 01", "delay 20", "write 00", "delay 20"};
const Events ENABLE = {"ac 53 00 00", "delay 4"};
// The extra clock that moves a chip out of step by one bit.
const Events SCK_PULSE = {"write 02", "delay 4", "write 00", "delay 4"};

class ProgrammingModeTest : public ::testing::Test {
protected:
    void SetUp() override { reset_program_state(); }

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

    Events events() const { return test::port_events(recorder->log, BASE, delay_factor); }

    std::unique_ptr<sim::Bench> bench;
    std::unique_ptr<test::RecordingPort> recorder;
};

TEST_F(ProgrammingModeTest, echo_at_first_attempt_needs_no_extra_clock)
{
    wire();
    enable_programming();
    EXPECT_EQ(chip_enabled, 1);
    EXPECT_EQ(events(), RESET_PULSE + ENABLE);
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
    EXPECT_EQ(events(), RESET_PULSE + ENABLE + SCK_PULSE + ENABLE + SCK_PULSE + ENABLE);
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
    const Events erase = {"ac 80 00 00", "delay 20", "write 01", "delay 20"};
    EXPECT_EQ(events(), erase + RESET_PULSE + ENABLE);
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

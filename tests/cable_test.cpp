#include "link/cable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "link/exit_handler.h"
#include "process/reporter.h"
#include "sim/bench.h"
#include "tests/link_on_port.h"
#include "tests/recording_port.h"

namespace lptprog {
namespace {

class CableTest : public ::testing::Test {
protected:
    test::RecordingPort port;
    Reporter reporter;
    test::LinkOnPort on_port{port, reporter};
    Link& link = on_port.link;
};

struct DelayCase {
    std::int16_t units;
    std::int32_t factor;
    std::size_t control_reads;
};

class PortDelayTest : public CableTest, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(PortDelayTest, reads_only_the_control_register_units_times_factor)
{
    on_port.place(0x278);
    link.delay_factor = GetParam().factor;
    port_delay(link, GetParam().units);
    EXPECT_EQ(port.reads_of(0x278 + ctrl_offset), GetParam().control_reads);
    EXPECT_EQ(port.log.size(), GetParam().control_reads);
}

INSTANTIATE_TEST_SUITE_P(Counts, PortDelayTest,
                         ::testing::Values(DelayCase{0, 2000, 0}, DelayCase{-1, 2000, 0},
                                           DelayCase{-32768, 2000, 0}, DelayCase{20, 2000, 40000},
                                           DelayCase{1, 7, 7}, DelayCase{100, 2000, 200000}));

TEST_F(CableTest, exit_handler_writes_nothing_before_a_cable_was_found)
{
    release_reset(link);
    EXPECT_TRUE(port.log.empty());
}

TEST_F(CableTest, exit_handler_keeps_reset_asserted_with_one_write)
{
    on_port.place(0x378);
    release_reset(link);
    EXPECT_EQ(port.log, (std::vector<test::PortAccess>{{true, 0x378, 0x00}}));
}

TEST_F(CableTest, exit_handler_after_enable_releases_reset_after_1000_writes)
{
    on_port.place(0x3BC);
    link.reset_held_at_end = false;
    release_reset(link);
    std::vector<std::uint8_t> expected(1000, 0x00);
    expected.push_back(0x01);
    EXPECT_EQ(port.writes_to(0x3BC), expected);
    EXPECT_EQ(port.log.size(), 1001u);
}

}  // namespace
}  // namespace lptprog

namespace lptprog {
namespace {

// find_cable against the bench's PC, with the cable where each case puts it.
class FindCableTest : public ::testing::Test {
protected:
    // A bench with cables on `ports`, recorded, behind the link.
    void wire(std::vector<int> ports)
    {
        bench::BenchConfig config;
        config.cable_ports = std::move(ports);
        bench = std::make_unique<bench::Bench>(config);
        recorder = std::make_unique<test::RecordingPort>(bench.get());
        on_port = std::make_unique<test::LinkOnPort>(*recorder, reporter);
        link = &on_port->link;
    }

    // The search on `lpt` (-1: all three); the base found, 0 when none was.
    std::uint16_t find(std::int16_t lpt)
    {
        link->lpt_number = lpt;
        return find_cable(*link) ? on_port->cable.base() : 0;
    }

    bool touched(std::uint16_t base) const
    {
        for (const test::PortAccess& access : recorder->log) {
            if (access.address >= base && access.address <= base + 2) return true;
        }
        return false;
    }

    std::unique_ptr<bench::Bench> bench;
    std::unique_ptr<test::RecordingPort> recorder;
    Reporter reporter;
    std::unique_ptr<test::LinkOnPort> on_port;
    Link* link = nullptr;
};

TEST_F(FindCableTest, cable_on_lpt1_only_probes_lpt0_restores_it_and_leaves_lpt2_alone)
{
    wire({1});
    reporter.tracing = true;
    testing::internal::CaptureStdout();
    EXPECT_EQ(find(-1), 0x378);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "LPT0 (0x3bc): status=0x7f\n"
              "\tstatus=0x7f\n"
              "LPT1 (0x378): status=0x4f\n"
              "\tstatus=0x6f\n"
              "Found LPT1 (I/O base 0x378)\n");
    const std::vector<test::PortAccess> expected = {
        {false, 0x3BE, 0x0C}, {true, 0x3BE, 0x0E},  {false, 0x3BD, 0x7F}, {false, 0x3BD, 0x7F},
        {true, 0x3BE, 0x0C},  {false, 0x37A, 0x0C}, {true, 0x37A, 0x0E},  {false, 0x379, 0x4F},
        {true, 0x37A, 0x0C},  {false, 0x379, 0x6F}};
    EXPECT_EQ(recorder->log, expected);
    EXPECT_FALSE(touched(0x278));
}

TEST_F(FindCableTest, first_of_two_cables_is_taken)
{
    wire({2, 0});
    testing::internal::CaptureStdout();
    EXPECT_EQ(find(-1), 0x3BC);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Found LPT0 (I/O base 0x3bc)\n");
    EXPECT_FALSE(touched(0x378));
}

TEST_F(FindCableTest, a_chosen_port_is_the_only_one_probed)
{
    wire({1, 2});
    testing::internal::CaptureStdout();
    EXPECT_EQ(find(2), 0x278);
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(touched(0x3BC));
    EXPECT_FALSE(touched(0x378));
}

TEST_F(FindCableTest,
       ports_that_fail_get_their_control_register_back_and_the_found_one_bit_1_cleared)
{
    wire({2});
    // Control values with other bits set show that only bit 1 is ever changed.
    bench->write(0x3BE, 0x05);
    bench->write(0x37A, 0xF1);
    bench->write(0x27A, 0xEF);
    testing::internal::CaptureStdout();
    EXPECT_EQ(find(-1), 0x278);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(bench->control_register(0), 0x05);
    EXPECT_EQ(bench->control_register(1), 0xF1);
    EXPECT_EQ(bench->control_register(2), 0xED);
}

TEST_F(FindCableTest, no_cable_fails_naming_the_ports_searched_and_keeps_the_base)
{
    wire({});
    for (const auto& [lpt, message] :
         {std::pair<std::int16_t, std::string>{-1, "any LPT port"}, {2, "LPT2"}}) {
        link->lpt_number = lpt;
        on_port->place(0x378);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_FALSE(find_cable(*link));
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "Can't find the AVR program cable on " + message + "!\n");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        // The exit handler still reaches the port that an earlier search found.
        EXPECT_EQ(on_port->cable.base(), 0x378);
        EXPECT_EQ(link->cable_lpt, 1);
    }
}

}  // namespace
}  // namespace lptprog

#include "link/cable.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/program_state.h"
#include "tests/recording_port.h"

namespace lptprog {
namespace {

class CableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::reset_program_state();
        install_port(port);
    }

    test::RecordingPort port;
};

struct DelayCase {
    std::int16_t units;
    std::int32_t factor;
    std::size_t control_reads;
};

class PortDelayTest : public CableTest, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(PortDelayTest, reads_only_the_control_register_units_times_factor)
{
    port_base = 0x278;
    delay_factor = GetParam().factor;
    port_delay(GetParam().units);
    EXPECT_EQ(port.reads_of(0x278 + ctrl_offset), GetParam().control_reads);
    EXPECT_EQ(port.log.size(), GetParam().control_reads);
}

INSTANTIATE_TEST_SUITE_P(Counts, PortDelayTest,
                         ::testing::Values(DelayCase{0, 2000, 0}, DelayCase{-1, 2000, 0},
                                           DelayCase{-32768, 2000, 0},
                                           DelayCase{20, 2000, 40000}, DelayCase{1, 7, 7},
                                           DelayCase{100, 2000, 200000}));

TEST_F(CableTest, exit_handler_writes_nothing_before_a_cable_was_found)
{
    release_reset();
    EXPECT_TRUE(port.log.empty());
}

TEST_F(CableTest, exit_handler_keeps_reset_asserted_with_one_write)
{
    port_base = 0x378;
    release_reset();
    EXPECT_EQ(port.log, (std::vector<test::PortAccess>{{true, 0x378, 0x00}}));
}

TEST_F(CableTest, exit_handler_after_enable_releases_reset_after_1000_writes)
{
    port_base = 0x3BC;
    hold_reset = 0;
    release_reset();
    std::vector<std::uint8_t> expected(1000, 0x00);
    expected.push_back(0x01);
    EXPECT_EQ(port.writes_to(0x3BC), expected);
    EXPECT_EQ(port.log.size(), 1001u);
}

}  // namespace
}  // namespace lptprog

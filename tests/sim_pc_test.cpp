// The PC side of the bench: its three parallel ports, the cable's loop-back and the clock.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "port/port.h"
#include "sim/bench.h"
#include "tests/case_name.h"
#include "tests/sim_test_cable.h"

namespace bench {

namespace test = lptprog::test;

namespace {

struct PortStatus {
    std::uint8_t loop_back_low;   // status with control bit 1 clear (as at power-up)
    std::uint8_t loop_back_high;  // status with control bit 1 set
};

struct WiringCase {
    const char* name;
    std::vector<int> cables;
    bool no_target;
    std::array<PortStatus, 3> status;
};

class PcWiringTest : public ::testing::TestWithParam<WiringCase> {};

TEST_P(PcWiringTest, ports_power_up_idle_and_cable_loops_back)
{
    BenchConfig config;
    config.cable_ports = GetParam().cables;
    config.no_target = GetParam().no_target;
    Bench bench(config);
    for (int lpt = 0; lpt < lptprog::LPT_COUNT; ++lpt) {
        SCOPED_TRACE("LPT" + std::to_string(lpt));
        const std::uint16_t base = lptprog::lpt_table[lpt];
        EXPECT_EQ(bench.read(base), 0x00);
        EXPECT_EQ(bench.read(base + 2), 0x0C);
        EXPECT_EQ(bench.read(base + 1), GetParam().status[lpt].loop_back_low);
        bench.write(base + 2, 0x0E);
        EXPECT_EQ(bench.read(base + 1), GetParam().status[lpt].loop_back_high);
    }
}

// Without a cable the status floats at 0x7F. A cable reads 0x4F plus MISO (bit 4) plus the
// inverted loop-back (bit 5); MISO is 0 only where the target, held in reset, drives it.
constexpr PortStatus NO_CABLE = {0x7F, 0x7F};
constexpr PortStatus CABLE = {0x7F, 0x5F};
constexpr PortStatus CABLE_TARGET = {0x6F, 0x4F};

INSTANTIATE_TEST_SUITE_P(
    Cables, PcWiringTest,
    ::testing::Values(WiringCase{"default_lpt1", {1}, false, {NO_CABLE, CABLE_TARGET, NO_CABLE}},
                      WiringCase{
                          "target_on_first_listed", {2, 0}, false, {CABLE, NO_CABLE, CABLE_TARGET}},
                      WiringCase{"none", {}, false, {NO_CABLE, NO_CABLE, NO_CABLE}},
                      WiringCase{"no_target", {1}, true, {NO_CABLE, CABLE, NO_CABLE}}),
    test::CaseName());

TEST(PcTest, target_answers_only_on_first_listed_cable)
{
    BenchConfig config;
    config.cable_ports = {2, 0};
    Bench bench(config);
    EXPECT_EQ(test::TestCable(bench, lptprog::lpt_table[0]).enable(), 0);
    EXPECT_EQ(test::TestCable(bench, lptprog::lpt_table[2]).enable(), 1);
}

TEST(PcTest, registers_read_back_and_unmapped_addresses_float)
{
    Bench bench(BenchConfig{});
    bench.write(0x3BC, 0x5A);
    bench.write(0x3BE, 0x33);
    bench.write(0x379, 0x00);  // status is input only
    for (const std::uint16_t address : {0x000, 0x277, 0x27B, 0x37B, 0x3BB, 0x3BF, 0xFFFF}) {
        bench.write(address, 0x00);
        EXPECT_EQ(bench.read(address), 0xFF) << std::hex << address;
    }
    EXPECT_EQ(bench.read(0x3BC), 0x5A);
    EXPECT_EQ(bench.read(0x3BE), 0x33);
    EXPECT_EQ(bench.read(0x379), 0x6F);
    EXPECT_EQ(bench.data_register(0), 0x5A);
    EXPECT_EQ(bench.control_register(0), 0x33);
    EXPECT_EQ(bench.data_register(1), 0x00);
    EXPECT_EQ(bench.control_register(1), 0x0C);
}

TEST(PcTest, every_port_access_takes_one_microsecond)
{
    Bench bench(BenchConfig{});
    EXPECT_EQ(bench.now(), 0u);
    bench.read(0x37A);
    bench.write(0x378, 0x01);
    bench.read(0x1234);
    bench.write(0x1234, 0x00);
    EXPECT_EQ(bench.now(), 4u);
}

}  // namespace
}  // namespace bench

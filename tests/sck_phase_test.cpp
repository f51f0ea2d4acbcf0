// The SCK phases that reach the port, on the fake host's clock: every high and every low phase of
// an instruction lasts more than the 2 cycles (3 from 12 MHz) that a chip on the given clock
// needs, counted at a clock 10 % slow, and no longer than that margin or the microsecond of each
// access asks; the delays counted in control reads keep their microsecond each.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>

#include "link/cable.h"
#include "link/exchange.h"
#include "link/link.h"
#include "port/cable_wiring.h"
#include "port/target_clock.h"
#include "port_linux/linux_port.h"
#include "process/reporter.h"
#include "tests/case_name.h"
#include "tests/fake_host.h"
#include "tests/link_on_port.h"
#include "tests/scratch_folder.h"

namespace lptprog {
namespace {

struct ClockCase {
    std::string name;
    std::uint64_t clock_hz;
    // The shortest phase that the ports keep for it.
    std::uint64_t phase_ns;
};

void PrintTo(const ClockCase& c, std::ostream* out)
{
    *out << c.name;
}

class SckPhase : public ::testing::TestWithParam<ClockCase> {};

// Per bit of an instruction the bus sees: data (SCK low), data (SCK rises), status, data (SCK
// falls). Control reads are answered from the driver's copy and never reach it.
constexpr std::size_t BUS_ACCESSES_PER_BIT = 4;
constexpr std::size_t RISE = 1;
constexpr std::size_t FALL = 3;

TEST_P(SckPhase, each_phase_outlasts_the_chips_cycles_on_ppdev_and_direct_io)
{
    const ClockCase& c = GetParam();
    ASSERT_EQ(sck_phase_ns(c.clock_hz), c.phase_ns);
    // Fewer than 12 MHz: more than 2 cycles; from there on more than 3. Counted at 0.9 f.
    const std::uint64_t cycles = c.clock_hz < 12'000'000 ? 2 : 3;
    // The phase that an access of a microsecond allows at the fastest: two accesses.
    const std::uint64_t floor_ns = std::max<std::uint64_t>(c.phase_ns, 2000);
    // The phase given when the port is made, or changed through the cable during the run.
    for (const auto& [direct, changed] :
         {std::pair{false, false}, std::pair{true, false}, std::pair{false, true}}) {
        SCOPED_TRACE(direct ? "direct I/O" : "ppdev");
        SCOPED_TRACE(changed ? "phase changed through the cable" : "phase given at start");
        test::ScratchFolder dir;
        test::FakeHost host{dir.path(), nullptr};
        Reporter reporter;
        // A host far faster than the ISA bus.
        host.ioctl_ns = 100;
        if (direct) {
            host.load_driver();
            host.ioperm_error = 0;
        } else {
            host.add_port(0, 0x378);
        }
        const std::uint64_t start_phase_ns = changed ? DEFAULT_SCK_PHASE_NS : c.phase_ns;
        LinuxPort port{host, lpt_table, "lptprog", host.paths, start_phase_ns};
        test::LinkOnPort on_port(port, reporter);
        on_port.place(0x378);
        Link& link = on_port.link;
        if (changed) link.set_sck_phase_ns(c.phase_ns);
        port.write(0x378, 0x00);
        host.keep_bus_times = true;

        send_instruction(link, 0xAC, 0x53, 0x00, 0x00);

        ASSERT_EQ(host.bus_times.size(), 32 * BUS_ACCESSES_PER_BIT);
        const auto at = [&](std::size_t bit, std::size_t access) {
            return host.bus_times[bit * BUS_ACCESSES_PER_BIT + access];
        };
        for (std::size_t bit = 0; bit < 32; ++bit) {
            const std::uint64_t high = at(bit, FALL) - at(bit, RISE);
            EXPECT_GT(high * 9 * c.clock_hz, cycles * 10'000'000'000) << "high, bit " << bit;
            EXPECT_GE(high, floor_ns) << "bit " << bit;
            EXPECT_LE(high, floor_ns + 200) << "bit " << bit;
            if (bit == 31) break;
            const std::uint64_t low = at(bit + 1, RISE) - at(bit, FALL);
            EXPECT_GT(low * 9 * c.clock_hz, cycles * 10'000'000'000) << "low, bit " << bit;
            EXPECT_GE(low, floor_ns) << "bit " << bit;
            EXPECT_LE(low, floor_ns + 200) << "bit " << bit;
        }

        // Right after the last falling edge, a delay unit still lasts its reads and no more.
        const std::uint64_t start = host.now_ns;
        port_delay(link, 1);
        EXPECT_GE(host.now_ns - start, DEFAULT_DELAY_FACTOR * 1000u);
        EXPECT_LE(host.now_ns - start, DEFAULT_DELAY_FACTOR * 1000u + host.clock_read_ns);
    }
}

INSTANTIATE_TEST_SUITE_P(
    , SckPhase,
    ::testing::Values(ClockCase{"factory_1_mhz_rc_by_default", DEFAULT_TARGET_CLOCK_HZ, 3334},
                      ClockCase{"rc_128_khz", 128'000, 26042},
                      ClockCase{"rc_128_khz_divided_by_8", 16'000, 208334},
                      ClockCase{"watch_crystal", 32'768, 101726},
                      ClockCase{"crystal_3_6864_mhz", 3'686'400, 905},
                      ClockCase{"crystal_12_mhz_three_cycles", 12'000'000, 371},
                      ClockCase{"crystal_20_mhz", 20'000'000, 223}),
    test::CaseName());

}  // namespace
}  // namespace lptprog

// A burn of the ATtiny85's whole flash through the SPI cable, on the tests' fake spidev whose
// controller rounds the rate as a Raspberry Pi's does and whose every message costs 10 us before
// its first edge, with the target keeping the bench's page timing by the fake host's clock. The
// burn's time on that clock against its floor: every page's self-timed write (4.5 ms), every bit
// of the instructions the burn cannot do without (the page's word loads, its commit and the
// read-back of each byte) at the SCK rate in use, and the cost the fake counts for each message
// those take, in batches as large as the cable sends. The polls of a page's write overlap its
// 4.5 ms and are not in the floor.
// On the factory clock (1 MHz) and on the 8 MHz RC oscillator undivided (low fuse e2): the target
// misses SCK edges closer than two of its cycles, so the pace must fit the chip's clock.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "benchmarks/burn_bench_support.h"
#include "burn/burn.h"
#include "device/part.h"
#include "device/programming_mode.h"
#include "image/memory_image.h"
#include "image/memory_kind.h"
#include "link/link.h"
#include "port/frequency.h"
#include "port/target_clock.h"
#include "port_linux/spi_cable.h"
#include "process/reporter.h"
#include "sim/chip.h"
#include "sim/part.h"
#include "tests/fake_cable.h"
#include "tests/fake_gpio_chip.h"
#include "tests/fake_host.h"
#include "tests/fake_spidev.h"
#include "tests/scratch_folder.h"

namespace {

using namespace lptprog;
using benchmarks::attiny85_on;
using benchmarks::BITS_PER_INSTRUCTION;
using benchmarks::burn_whole_flash;
using benchmarks::exchanges_per_page;
using benchmarks::instructions_per_page;
using benchmarks::PAGE_WRITE_SECONDS;

void full_attiny85_burn_through_the_spi_cable(benchmark::State& state)
{
    const Part& part = *find_part_named("ATtiny85");
    const std::uint64_t target_clock_hz = static_cast<std::uint64_t>(state.range(0)) * MHZ;
    double burn_seconds = 0;
    double floor_seconds = 0;
    double messages = 0;
    double transfers = 0;
    double rate_hz = 0;
    for (auto _ : state) {
        const test::ScratchFolder dir;
        test::FakeHost host(dir.path(), nullptr);
        host.ioctl_ns = 100;
        test::TargetOnPins target{attiny85_on(target_clock_hz)};
        test::FakeGpioChip gpio_chip(host, 0, &target);
        test::FakeSpidev spidev(host, 0, 0, &target);
        SpiCable cable(host, {"spidev0.0", "gpiochip0", test::FakeGpioChip::RESET_LINE, 1},
                       "lptprog", host.paths, sck_phase_ns(target_clock_hz));
        benchmarks::NoPorts no_ports;
        BoardCableSearch search(cable, no_ports);
        std::uint64_t start_ns = 0;
        std::uint64_t start_messages = 0;
        std::uint64_t start_transfers = 0;
        burn_whole_flash(state, search, part, target.chip(), [&] {
            start_ns = host.now_ns;
            start_messages = spidev.messages;
            start_transfers = spidev.transfers;
        });
        const double burn_messages = static_cast<double>(spidev.messages - start_messages);
        const double pages = static_cast<double>(part.flash_words / part.page_words);
        const double instructions = pages * instructions_per_page(part);
        const double needed_messages = pages * exchanges_per_page(part, cable.batch_limit());
        const double rate = static_cast<double>(spidev.last_speed_hz);
        burn_seconds += static_cast<double>(host.now_ns - start_ns) * 1e-9;
        floor_seconds +=
            pages * PAGE_WRITE_SECONDS + instructions * BITS_PER_INSTRUCTION / rate +
            needed_messages * static_cast<double>(spidev.message_ns + host.ioctl_ns) * 1e-9;
        messages += burn_messages;
        transfers += static_cast<double>(spidev.transfers - start_transfers);
        rate_hz = rate;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["clock_burn_s"] = burn_seconds / iterations;
    state.counters["floor_s"] = floor_seconds / iterations;
    state.counters["burn_over_floor"] = burn_seconds / floor_seconds;
    state.counters["sck_hz"] = rate_hz;
    state.counters["messages"] = messages / iterations;
    state.counters["transfers"] = transfers / iterations;
}
BENCHMARK(full_attiny85_burn_through_the_spi_cable)
    ->Arg(1)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace

// A burn of the ATtiny85's whole flash through the FTDI cable, on the tests' fake FT232R, whose
// every read is a USB round trip of 1 ms and whose pins step at 16 times the chip's baud rate,
// with the target keeping the bench's page timing by the fake host's clock. The burn's time on
// that clock against its floor: every page's self-timed write (4.5 ms), every pin state of the
// instructions the burn cannot do without (the page's word loads, its commit and the read-back of
// each byte: two per bit, each held a phase) at the pin rate in use, and a round trip for each
// FIFO's worth of them the cable sends. The polls of a page's write overlap its 4.5 ms and are not
// in the floor. Also the USB round trips the burn took per page.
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
#include "port_linux/ftdi_cable.h"
#include "process/reporter.h"
#include "sim/chip.h"
#include "sim/part.h"
#include "tests/fake_cable.h"
#include "tests/fake_ftdi.h"
#include "tests/fake_host.h"
#include "tests/scratch_folder.h"

namespace {

using namespace lptprog;
using benchmarks::attiny85_on;
using benchmarks::BITS_PER_INSTRUCTION;
using benchmarks::burn_whole_flash;
using benchmarks::exchanges_per_page;
using benchmarks::instructions_per_page;
using benchmarks::PAGE_WRITE_SECONDS;

void full_attiny85_burn_through_the_ftdi_cable(benchmark::State& state)
{
    const Part& part = *find_part_named("ATtiny85");
    const std::uint64_t target_clock_hz = static_cast<std::uint64_t>(state.range(0)) * MHZ;
    double burn_seconds = 0;
    double floor_seconds = 0;
    double round_trips = 0;
    double pin_rate_hz = 0;
    double pages = 0;
    for (auto _ : state) {
        const test::ScratchFolder dir;
        test::FakeHost host(dir.path(), nullptr);
        test::TargetOnPins target{attiny85_on(target_clock_hz)};
        test::FakeFtdi ftdi(host, &target);
        ftdi.adapters = {test::FakeFtdi::Adapter{}};
        ftdi.adapters[0].serial = "A10K3XQJ";
        FtdiCable cable(ftdi, host, FtdiCableConfig{"i:0x0403:0x6001"}, "lptprog",
                        sck_phase_ns(target_clock_hz));
        benchmarks::NoPorts no_ports;
        BoardCableSearch search(cable, no_ports);
        std::uint64_t start_ns = 0;
        std::uint64_t start_reads = 0;
        burn_whole_flash(state, search, part, target.chip(), [&] {
            start_ns = host.now_ns;
            start_reads = ftdi.reads;
        });
        if (ftdi.fifo_overflows != 0) state.SkipWithError("the FIFO overflowed");
        pages = static_cast<double>(part.flash_words / part.page_words);
        const double instructions = pages * instructions_per_page(part);
        const double needed_round_trips = pages * exchanges_per_page(part, cable.batch_limit());
        const double rate = static_cast<double>(ftdi.pin_rate());
        const double states = instructions * 2 * BITS_PER_INSTRUCTION * cable.states_per_phase();
        burn_seconds += static_cast<double>(host.now_ns - start_ns) * 1e-9;
        floor_seconds += pages * PAGE_WRITE_SECONDS + states / rate +
                         needed_round_trips * static_cast<double>(ftdi.round_trip_ns) * 1e-9;
        round_trips += static_cast<double>(ftdi.reads - start_reads);
        pin_rate_hz = rate;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["clock_burn_s"] = burn_seconds / iterations;
    state.counters["floor_s"] = floor_seconds / iterations;
    state.counters["burn_over_floor"] = burn_seconds / floor_seconds;
    state.counters["pin_hz"] = pin_rate_hz;
    state.counters["round_trips"] = round_trips / iterations;
    state.counters["round_trips_per_page"] = round_trips / iterations / pages;
}
BENCHMARK(full_attiny85_burn_through_the_ftdi_cable)
    ->Arg(1)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace

// A full program-memory cycle on the bench, in-process and at the default delay factor: erase,
// burn 4096 words, read them back and save them to a ROM file. Reports the simulated time of the
// burn against the chip's own write time for 8192 bytes (8192 x 4 ms, the floor no programmer
// can beat), and the host's wall time per simulated port access over the whole cycle.
// The same burn through the Linux backend, on a fake ppdev whose ioctls cost 0.1 us of a fake
// monotonic clock and whose target keeps time by that clock: what the pacing of the accesses
// makes of a host far faster than the ISA bus, against the same floor. And once more through the
// GPIO cable on a fake GPIO chip, with the fake clock's time per register access.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "benchmarks/burn_bench_support.h"
#include "burn/burn.h"
#include "device/part.h"
#include "device/programming_mode.h"
#include "device/read_out.h"
#include "image/memory_image.h"
#include "image/memory_kind.h"
#include "image/rom_file.h"
#include "link/link.h"
#include "port/cable_wiring.h"
#include "port/port.h"
#include "port_linux/gpio_cable.h"
#include "port_linux/gpio_port.h"
#include "port_linux/linux_port.h"
#include "process/reporter.h"
#include "sim/bench.h"
#include "tests/fake_cable.h"
#include "tests/fake_gpio_chip.h"
#include "tests/fake_host.h"
#include "tests/link_on_port.h"
#include "tests/scratch_folder.h"

namespace {

using namespace lptprog;
using benchmarks::image_of_a_program;
using benchmarks::QuietStdout;

constexpr double SECONDS_PER_ACCESS = 1e-6;
constexpr double WRITE_CYCLE_SECONDS = 4e-3;
// The AT90S8515's whole flash.
const std::uint32_t PROGRAM_WORDS = default_part().flash_words;
const double PROGRAM_BYTES = 2.0 * PROGRAM_WORDS;

void full_program_memory_cycle(benchmark::State& state)
{
    bench::Bench bench(bench::BenchConfig{});
    Reporter reporter;
    test::LinkOnPort on_port(bench, reporter);
    on_port.place(lpt_table[1]);
    Link& link = on_port.link;
    const std::string rom = (std::filesystem::temp_directory_path() /
                             ("lptprog-bench-" + std::to_string(::getpid()) + ".rom"))
                                .string();

    std::uint64_t burn_accesses = 0;
    std::uint64_t cycle_accesses = 0;
    for (auto _ : state) {
        const QuietStdout quiet;
        const std::uint64_t cycle_start = bench.now();
        if (!enable_programming(link, codes_entering_without_echo()) ||
            !chip_erase(link, default_part().waits.erase_us, codes_entering_without_echo()))
            state.SkipWithError("no chip");
        const MemoryImage burnt = image_of_a_program(PROGRAM_WORDS);
        const std::uint64_t burn_start = bench.now();
        if (!burn_memory(link, default_part(), EepromWrite::EVERY_BYTE, MemoryKind::FILE_PROGRAM,
                         burnt))
            state.SkipWithError("the burn failed");
        burn_accesses += bench.now() - burn_start;
        MemoryImage read_back;
        read_back.end = PROGRAM_WORDS - 1;
        read_program_memory(link, 0, last_program_address(default_part()), read_back.words);
        if (!write_data_file(PROGRAM_MEMORY, rom.c_str(), read_back, FileReports{reporter})) {
            state.SkipWithError("the save failed");
        }
        cycle_accesses += bench.now() - cycle_start;
    }
    std::filesystem::remove(rom);

    const double burn_seconds =
        static_cast<double>(burn_accesses) * SECONDS_PER_ACCESS / state.iterations();
    const double floor_seconds = PROGRAM_BYTES * WRITE_CYCLE_SECONDS;
    state.counters["sim_burn_s"] = burn_seconds;
    state.counters["chip_floor_s"] = floor_seconds;
    state.counters["burn_over_floor"] = burn_seconds / floor_seconds;
    state.counters["accesses"] =
        benchmark::Counter(static_cast<double>(cycle_accesses), benchmark::Counter::kAvgIterations);
    // Seconds of wall time per access: shown with its unit prefix, e.g. 5.2n.
    state.counters["s_per_access"] =
        benchmark::Counter(static_cast<double>(cycle_accesses),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(full_program_memory_cycle)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The burn through the installed backend, timed by the fake host's clock, against the floor.
void burn_on_the_fake_clock(benchmark::State& state, Port& port, const test::FakeHost& host,
                            const bench::Chip& chip)
{
    double burn_seconds = 0;
    for (auto _ : state) {
        Reporter reporter;
        test::LinkOnPort on_port(port, reporter);
        on_port.place(lpt_table[1]);
        Link& link = on_port.link;
        const QuietStdout quiet;
        if (!enable_programming(link, codes_entering_without_echo()) ||
            !chip_erase(link, default_part().waits.erase_us, codes_entering_without_echo()))
            state.SkipWithError("no chip");
        const MemoryImage burnt = image_of_a_program(PROGRAM_WORDS);
        const std::uint64_t burn_start = host.now_ns;
        if (!burn_memory(link, default_part(), EepromWrite::EVERY_BYTE, MemoryKind::FILE_PROGRAM,
                         burnt))
            state.SkipWithError("the burn failed");
        burn_seconds += static_cast<double>(host.now_ns - burn_start) * 1e-9;
        for (std::size_t a = 0; a < PROGRAM_WORDS; ++a) {
            if (chip.flash[a] != burnt.words[a]) state.SkipWithError("the chip differs");
        }
    }

    const double floor_seconds = PROGRAM_BYTES * WRITE_CYCLE_SECONDS;
    state.counters["clock_burn_s"] = burn_seconds / state.iterations();
    state.counters["chip_floor_s"] = floor_seconds;
    state.counters["burn_over_floor"] = burn_seconds / state.iterations() / floor_seconds;
}

void full_burn_through_the_linux_backend(benchmark::State& state)
{
    const test::ScratchFolder dir;
    test::FakeHost host(dir.path(), nullptr);
    host.ioctl_ns = 100;
    test::CableOnFakePort cable;
    host.add_port(0, lpt_table[1]).wiring = &cable;
    LinuxPort port(host, lpt_table, "lptprog", host.paths);
    burn_on_the_fake_clock(state, port, host, cable.chip());
}
BENCHMARK(full_burn_through_the_linux_backend)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// The Raspberry Pi's SPI pins on gpiochip0, as LPT1.
GpioCableConfig pi_spi_pins()
{
    GpioCableConfig config;
    config.chip = "gpiochip0";
    config.reset = test::FakeGpioChip::RESET_LINE;
    config.sck = test::FakeGpioChip::SCK_LINE;
    config.mosi = test::FakeGpioChip::MOSI_LINE;
    config.miso = test::FakeGpioChip::MISO_LINE;
    return config;
}

void full_burn_through_the_gpio_cable(benchmark::State& state)
{
    const test::ScratchFolder dir;
    test::FakeHost host(dir.path(), nullptr);
    host.ioctl_ns = 100;
    test::TargetOnPins target;
    test::FakeGpioChip chip(host, 0, &target);
    LinuxPort others(host, lpt_table, "lptprog", host.paths);
    GpioCable cable(host, pi_spi_pins(), host.paths);
    GpioPort port(others, cable, 1, lpt_table[1], "lptprog");
    burn_on_the_fake_clock(state, port, host, target.chip());
}
BENCHMARK(full_burn_through_the_gpio_cable)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// One SCK pulse and a MISO read, as the instruction exchange makes them: the fake clock's time
// per access (each at least one microsecond) and the host's own time per access.
void gpio_cable_access_on_the_fake_host(benchmark::State& state)
{
    const test::ScratchFolder dir;
    test::FakeHost host(dir.path(), nullptr);
    host.ioctl_ns = static_cast<std::uint64_t>(state.range(0));
    test::FakeGpioChip chip(host, 0, nullptr);
    GpioCable cable(host, pi_spi_pins(), host.paths);
    cable.read(2);
    const std::uint64_t start = host.now_ns;
    std::int64_t accesses = 0;
    for (auto _ : state) {
        cable.write(0, 0x02);
        cable.write(0, 0x00);
        benchmark::DoNotOptimize(cable.read(1));
        accesses += 3;
    }
    state.counters["clock_ns_per_access"] =
        static_cast<double>(host.now_ns - start) / static_cast<double>(accesses);
    state.counters["host_ns_per_access"] = benchmark::Counter(
        static_cast<double>(accesses), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(gpio_cable_access_on_the_fake_host)->Arg(100)->Arg(3000)->UseRealTime();

}  // namespace

// Host cost of one simulated port access through the program's parallel-port cable, the unit every
// bench test and simulated burn pays; and on this machine what the real backend's pacing costs: one
// paced access (due to last one microsecond), a read of the monotonic clock it busy-waits on, and a
// bare ioctl system call, the cost of a ppdev register access before pacing.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "port/access_pacer.h"
#include "port/register_cable.h"
#include "port_linux/host.h"
#include "process/reporter.h"
#include "sim/bench.h"

namespace {

using bench::Bench;
using bench::BenchConfig;
using lptprog::RegisterCable;

// The cable on LPT1, as the search leaves it.
constexpr int LPT1 = 1;

std::uint8_t send(RegisterCable& cable, std::uint8_t cmd, std::uint8_t adr_hi, std::uint8_t adr_lo,
                  std::uint8_t data)
{
    const lptprog::Instruction instruction = {cmd, adr_hi, adr_lo, data};
    lptprog::Answer answer{};
    // The bench never fails.
    static_cast<void>(cable.exchange(&instruction, &answer, 1));
    return answer[3];
}

void report_per_access(benchmark::State& state, const Bench& bench, std::uint64_t start)
{
    state.counters["ns_per_access"] =
        benchmark::Counter(static_cast<double>(bench.now() - start),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The programmer's delay loop: nothing but control-register reads.
void delay_loop(benchmark::State& state)
{
    Bench bench(BenchConfig{});
    lptprog::Reporter reporter;
    RegisterCable cable(bench, reporter);
    cable.place_at(lptprog::lpt_table[LPT1]);
    for (auto _ : state) static_cast<void>(cable.pause(1000 * lptprog::ACCESS_NS));
    report_per_access(state, bench, 0);
}
BENCHMARK(delay_loop);

// One byte of a burn: the write instruction, a delay, then polling until the byte reads back.
void program_and_poll(benchmark::State& state)
{
    Bench bench(BenchConfig{});
    lptprog::Reporter reporter;
    RegisterCable cable(bench, reporter);
    cable.place_at(lptprog::lpt_table[LPT1]);
    static_cast<void>(cable.hold_reset(0));
    static_cast<void>(cable.release_reset());
    static_cast<void>(cable.hold_reset(0));
    send(cable, 0xAC, 0x53, 0x00, 0x00);
    if (send(cable, 0x30, 0x00, 0x00, 0x00) != 0x1E) state.SkipWithError("no programming mode");
    const std::uint64_t start = bench.now();
    unsigned address = 0;
    for (auto _ : state) {
        const auto hi = static_cast<std::uint8_t>((address >> 8) & 0x01);
        const auto lo = static_cast<std::uint8_t>(address & 0xFF);
        send(cable, 0xC0, hi, lo, 0x5A);
        static_cast<void>(cable.pause(2000 * lptprog::ACCESS_NS));
        while (send(cable, 0xA0, hi, lo, 0x00) != 0x5A) {
        }
        address = (address + 1) % 512;
    }
    report_per_access(state, bench, start);
}
BENCHMARK(program_and_poll);

// Back to back, as in a delay: the mean shows whether the clock reads pile up over a microsecond.
void paced_access_on_this_host(benchmark::State& state)
{
    lptprog::SystemHost host;
    lptprog::AccessPacer pacer(host);
    for (auto _ : state) {
        pacer.start();
        pacer.finish();
    }
}
BENCHMARK(paced_access_on_this_host)->UseRealTime();

void monotonic_clock_read(benchmark::State& state)
{
    lptprog::SystemHost host;
    for (auto _ : state) benchmark::DoNotOptimize(host.monotonic_ns());
}
BENCHMARK(monotonic_clock_read);

// PPRCONTROL on /dev/null, which refuses it: the system call's round trip without driver work.
void ioctl_system_call(benchmark::State& state)
{
    const int fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (fd < 0) state.SkipWithError("cannot open /dev/null");
    unsigned char value = 0;
    for (auto _ : state) benchmark::DoNotOptimize(::ioctl(fd, PPRCONTROL, &value));
    if (fd >= 0) ::close(fd);
}
BENCHMARK(ioctl_system_call);

}  // namespace

// Host cost of one simulated port access through the program's link, the unit every bench test
// and simulated burn pays; and on this machine what the real backend's pacing costs: one paced
// access (due to last one microsecond), a read of the monotonic clock it busy-waits on, and a
// bare ioctl system call, the cost of a ppdev register access before pacing.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "link/link.h"
#include "port/access_pacer.h"
#include "port_linux/host.h"
#include "process/reporter.h"
#include "sim/bench.h"

namespace {

using bench::Bench;
using bench::BenchConfig;
using lptprog::Link;

constexpr std::uint16_t DATA = 0x378;
constexpr std::uint16_t STATUS = 0x379;
constexpr std::uint16_t CONTROL = 0x37A;

std::uint8_t shift_byte(Link& link, std::uint8_t value)
{
    std::uint8_t received = 0;
    for (int bit = 7; bit >= 0; --bit) {
        const std::uint8_t mosi = ((value >> bit) & 1) != 0 ? 0x04 : 0x00;
        link.write(DATA, mosi);
        link.write(DATA, mosi | 0x02);
        if ((link.read(STATUS) & 0x10) != 0) received |= static_cast<std::uint8_t>(1 << bit);
        link.write(DATA, mosi);
    }
    return received;
}

std::uint8_t send(Link& link, std::uint8_t cmd, std::uint8_t adr_hi, std::uint8_t adr_lo,
                  std::uint8_t data)
{
    shift_byte(link, cmd);
    shift_byte(link, adr_hi);
    shift_byte(link, adr_lo);
    return shift_byte(link, data);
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
    Link link(bench, reporter);
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) benchmark::DoNotOptimize(link.read(CONTROL));
    }
    report_per_access(state, bench, 0);
}
BENCHMARK(delay_loop);

// One byte of a burn: the write instruction, a delay, then polling until the byte reads back.
void program_and_poll(benchmark::State& state)
{
    Bench bench(BenchConfig{});
    lptprog::Reporter reporter;
    Link link(bench, reporter);
    link.write(DATA, 0x00);
    link.write(DATA, 0x01);
    link.write(DATA, 0x00);
    send(link, 0xAC, 0x53, 0x00, 0x00);
    if (send(link, 0x30, 0x00, 0x00, 0x00) != 0x1E) state.SkipWithError("no programming mode");
    const std::uint64_t start = bench.now();
    unsigned address = 0;
    for (auto _ : state) {
        const auto hi = static_cast<std::uint8_t>((address >> 8) & 0x01);
        const auto lo = static_cast<std::uint8_t>(address & 0xFF);
        send(link, 0xC0, hi, lo, 0x5A);
        for (int i = 0; i < 2000; ++i) benchmark::DoNotOptimize(link.read(CONTROL));
        while (send(link, 0xA0, hi, lo, 0x00) != 0x5A) {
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

// An ATtiny85 whose fuses choose its clock, behind the cable on the fake ppdev host, reached as
// lptprog reaches it: the port made at the pace LPTPROG_TARGET_CLOCK gives (or the default), the
// entry into programming mode, then the pace that the chip's fuses allow. Timed by the host's
// fake clock, on which the chip keeps its own clock and garbles an SCK phase too short for it:
// a full flash burn on the factory clock (1 MHz), with the shortest SCK phase against the 3.334
// us the chip needs; the same burn on the undivided 8 MHz oscillator with no variable against the
// variable set to 8M; the chip on its 128 kHz oscillator, which only the crawl reaches; and the
// whole EEPROM written by pages against its floor (every page's self-timed write and the
// instructions a page cannot do without) and against byte writes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

#include "benchmarks/burn_bench_support.h"
#include "burn/burn.h"
#include "device/clock_pace.h"
#include "device/device_codes.h"
#include "device/part.h"
#include "device/programming_mode.h"
#include "image/memory_image.h"
#include "image/memory_kind.h"
#include "link/link.h"
#include "link/sck_pace.h"
#include "port/cable_wiring.h"
#include "port/target_clock.h"
#include "port_linux/linux_port.h"
#include "process/reporter.h"
#include "sim/chip.h"
#include "sim/part.h"
#include "tests/attiny85_texts.h"
#include "tests/fake_cable.h"
#include "tests/fake_host.h"
#include "tests/link_on_port.h"
#include "tests/scratch_folder.h"

namespace {

using namespace lptprog;
using benchmarks::eeprom_image;
using benchmarks::image_of_a_program;
using benchmarks::instruction_ns;
using benchmarks::QuietStdout;

// The shortest SCK phase that reached the cable while the chip was held in reset, on the host's
// clock; the cable and its target behind.
class SckPhaseMeter final : public test::FakeWiring {
public:
    explicit SckPhaseMeter(const bench::Chip& chip) : cable_(chip) {}

    void data_written(std::uint8_t data, std::uint64_t now_ns) override
    {
        const bool reset = (data & 0x01) != 0;
        const bool sck = (data & 0x02) != 0;
        if (reset) {
            edge_seen_ = false;
        } else if (sck != sck_) {
            if (edge_seen_) shortest_ns = std::min(shortest_ns, now_ns - last_edge_ns_);
            edge_seen_ = true;
            last_edge_ns_ = now_ns;
        }
        sck_ = sck;
        cable_.data_written(data, now_ns);
    }
    void control_written(std::uint8_t control) override { cable_.control_written(control); }
    std::uint8_t status() override { return cable_.status(); }

    const bench::Chip& chip() const { return cable_.chip(); }

    std::uint64_t shortest_ns = std::numeric_limits<std::uint64_t>::max();

private:
    test::CableOnFakePort cable_;
    bool sck_ = false;
    bool edge_seen_ = false;
    std::uint64_t last_edge_ns_ = 0;
};

bench::Chip attiny85(std::uint8_t low_fuse)
{
    bench::Chip chip(*bench::find_part("ATtiny85"));
    chip.fuses[bench::FUSE_LOW] = low_fuse;
    return chip;
}

// The fake ppdev host with the cable on LPT1 and a new ATtiny85 behind it.
struct FakePpdevWithCable {
    // clock_read_ns: how much of the fake clock a read of it costs, the precision of every wait.
    FakePpdevWithCable(std::uint8_t low_fuse, std::uint64_t clock_read_ns)
        : host(dir.path(), nullptr), meter(attiny85(low_fuse))
    {
        // A host far faster than the ISA bus.
        host.ioctl_ns = 100;
        host.clock_read_ns = clock_read_ns;
        host.add_port(0, lpt_table[1]).wiring = &meter;
    }

    test::ScratchFolder dir;
    test::FakeHost host;
    SckPhaseMeter meter;
};

// The port and the link made as lptprog's start makes them: at the pace LPTPROG_TARGET_CLOCK
// gives, which the fuses then cannot move, or at the default.
struct Attiny85OnFakePpdev {
    Attiny85OnFakePpdev(std::uint8_t low_fuse, std::optional<std::uint64_t> target_clock_hz,
                        std::uint64_t clock_read_ns)
        : machine(low_fuse, clock_read_ns),
          port(machine.host, lpt_table, "lptprog", machine.host.paths,
               sck_phase_ns(target_clock_hz.value_or(DEFAULT_TARGET_CLOCK_HZ))),
          on_port(port, reporter)
    {
        on_port.place(lpt_table[1]);
        if (target_clock_hz) fix_sck_pace(on_port.link, *target_clock_hz, "LPTPROG_TARGET_CLOCK");
    }

    // The program's entry: programming mode, the part the chip names, and the pace its fuses
    // allow.
    const Part* enter()
    {
        const std::optional<DeviceCodes> codes =
            enable_programming(on_port.link, codes_entering_without_echo());
        const Part* part = codes ? find_part(*codes) : nullptr;
        if (part != nullptr) pace_by_fuses(on_port.link, *part);
        return part;
    }

    std::uint64_t now_ns() const { return machine.host.now_ns; }
    const bench::Chip& chip() const { return machine.meter.chip(); }

    FakePpdevWithCable machine;
    Reporter reporter;
    LinuxPort port;
    test::LinkOnPort on_port;
};

struct BurnTimes {
    double entry_s = 0;
    double burn_s = 0;
    std::uint64_t shortest_phase_ns = 0;
};

// A full flash burn of a new chip after the program's entry, on the fake clock; nothing when the
// chip did not enter or does not hold the image afterwards.
std::optional<BurnTimes> full_flash_burn(std::uint8_t low_fuse,
                                         std::optional<std::uint64_t> target_clock_hz,
                                         std::uint64_t clock_read_ns)
{
    Attiny85OnFakePpdev t85(low_fuse, target_clock_hz, clock_read_ns);
    const QuietStdout quiet;
    const Part* part = t85.enter();
    if (part == nullptr) return std::nullopt;
    BurnTimes times;
    times.entry_s = static_cast<double>(t85.now_ns()) * 1e-9;
    const MemoryImage burnt = image_of_a_program(part->flash_words);
    t85.machine.meter.shortest_ns = std::numeric_limits<std::uint64_t>::max();
    const std::uint64_t start = t85.now_ns();
    if (!burn_memory(t85.on_port.link, *part, EepromWrite::EVERY_BYTE, MemoryKind::FILE_PROGRAM,
                     burnt)) {
        return std::nullopt;
    }
    times.burn_s = static_cast<double>(t85.now_ns() - start) * 1e-9;
    times.shortest_phase_ns = t85.machine.meter.shortest_ns;
    for (std::uint32_t a = 0; a < part->flash_words; ++a) {
        if (t85.chip().flash[a] != burnt.words[a]) return std::nullopt;
    }
    return times;
}

// Clock reads of 25 ns keep a wait within 25 ns of its end; 250 ns, within 1 % of the 128 kHz
// chip's phase of 26 us, keep its burn short in turns of the loop.
constexpr std::uint64_t FINE_CLOCK_READ_NS = 25;
constexpr std::uint64_t COARSE_CLOCK_READ_NS = 250;

void factory_fuses_full_flash_burn(benchmark::State& state)
{
    std::optional<BurnTimes> times;
    for (auto _ : state) {
        times = full_flash_burn(test::T85_RC_1_MHZ, std::nullopt, FINE_CLOCK_READ_NS);
        if (!times) state.SkipWithError("the burn failed");
    }
    if (!times) return;
    state.counters["clock_burn_s"] = times->burn_s;
    state.counters["shortest_phase_us"] = static_cast<double>(times->shortest_phase_ns) * 1e-3;
    state.counters["chip_needs_us"] = static_cast<double>(sck_phase_ns(1'000'000)) * 1e-3;
}
BENCHMARK(factory_fuses_full_flash_burn)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// The pace the fuses give against the pace the operator gives, on the same chip.
void undivided_rc_full_flash_burn_by_fuses_against_the_variable(benchmark::State& state)
{
    std::optional<BurnTimes> by_fuses;
    std::optional<BurnTimes> by_variable;
    for (auto _ : state) {
        by_fuses = full_flash_burn(test::T85_RC_8_MHZ, std::nullopt, FINE_CLOCK_READ_NS);
        by_variable = full_flash_burn(test::T85_RC_8_MHZ, 8'000'000, FINE_CLOCK_READ_NS);
        if (!by_fuses || !by_variable) state.SkipWithError("a burn failed");
    }
    if (!by_fuses || !by_variable) return;
    state.counters["fuses_burn_s"] = by_fuses->burn_s;
    state.counters["variable_burn_s"] = by_variable->burn_s;
    state.counters["fuses_over_variable"] = by_fuses->burn_s / by_variable->burn_s;
    state.counters["shortest_phase_us"] = static_cast<double>(by_fuses->shortest_phase_ns) * 1e-3;
}
BENCHMARK(undivided_rc_full_flash_burn_by_fuses_against_the_variable)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// No variable: the default pace fails, the crawl enters, the fuses pace the burn.
void rc_128_khz_full_flash_burn(benchmark::State& state)
{
    std::optional<BurnTimes> times;
    for (auto _ : state) {
        times = full_flash_burn(test::T85_RC_128_KHZ, std::nullopt, COARSE_CLOCK_READ_NS);
        if (!times) state.SkipWithError("the entry or the burn failed");
    }
    if (!times) return;
    state.counters["clock_entry_s"] = times->entry_s;
    state.counters["clock_burn_s"] = times->burn_s;
    state.counters["shortest_phase_us"] = static_cast<double>(times->shortest_phase_ns) * 1e-3;
}
BENCHMARK(rc_128_khz_full_flash_burn)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

struct EepromTimes {
    double write_s = 0;
    double instruction_s = 0;
};

// The whole EEPROM of a new chip on its factory clock, by pages or byte by byte as before the
// part had them; nothing when the chip does not hold the image afterwards.
std::optional<EepromTimes> full_eeprom_write(bool by_pages)
{
    Attiny85OnFakePpdev t85(test::T85_RC_1_MHZ, std::nullopt, FINE_CLOCK_READ_NS);
    const QuietStdout quiet;
    const Part* part = t85.enter();
    if (part == nullptr) return std::nullopt;
    Part written_as = *part;
    if (!by_pages) written_as.eeprom_page_bytes = 0;
    Link& link = t85.on_port.link;
    EepromTimes times;
    times.instruction_s = static_cast<double>(instruction_ns(link)) * 1e-9;
    const MemoryImage burnt = eeprom_image(part->eeprom_bytes);
    const std::uint64_t start = t85.now_ns();
    if (!burn_memory(link, written_as, EepromWrite::EVERY_BYTE, MemoryKind::FILE_EEPROM, burnt)) {
        return std::nullopt;
    }
    times.write_s = static_cast<double>(t85.now_ns() - start) * 1e-9;
    for (std::uint32_t a = 0; a < part->eeprom_bytes; ++a) {
        if (t85.chip().eeprom[a] != burnt.words[a]) return std::nullopt;
    }
    return times;
}

void full_eeprom_write_by_pages(benchmark::State& state)
{
    std::optional<EepromTimes> pages;
    std::optional<EepromTimes> bytes;
    for (auto _ : state) {
        pages = full_eeprom_write(true);
        bytes = full_eeprom_write(false);
        if (!pages || !bytes) state.SkipWithError("a write failed");
    }
    if (!pages || !bytes) return;
    const bench::Part& part = *bench::find_part("ATtiny85");
    const double page_count = static_cast<double>(part.eeprom_bytes) / part.eeprom_page_bytes;
    // A load and a read per byte, the commit.
    const double instructions_per_page = 2.0 * part.eeprom_page_bytes + 1;
    const double floor_s =
        page_count * (part.times.eeprom * 1e-6 + instructions_per_page * pages->instruction_s);
    state.counters["pages_s"] = pages->write_s;
    state.counters["page_floor_s"] = floor_s;
    state.counters["pages_over_floor"] = pages->write_s / floor_s;
    state.counters["byte_writes_s"] = bytes->write_s;
}
BENCHMARK(full_eeprom_write_by_pages)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

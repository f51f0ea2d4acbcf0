// A write of the ATtiny85's whole EEPROM (512 bytes) on its bench, in-process: the simulated time
// (one microsecond a port access) against the floor of a page burn, and the time of the byte
// writes that the pages replace. The floor is what no programmer of this protocol can beat: every
// page's self-timed write (128 pages of 4 bytes, each the part's EEPROM wait), plus the
// instructions the burn cannot do without (a load per byte, a commit per page, a read per byte to
// confirm it) at the port accesses one instruction takes at the SCK rate in use.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "benchmarks/burn_bench_support.h"
#include "burn/burn.h"
#include "device/device_codes.h"
#include "device/part.h"
#include "device/programming_mode.h"
#include "image/memory_image.h"
#include "image/memory_kind.h"
#include "link/link.h"
#include "port/cable_wiring.h"
#include "port/register_cable.h"
#include "sim/bench.h"
#include "sim/chip.h"
#include "sim/part.h"

namespace {

using namespace lptprog;
using benchmarks::eeprom_image;
using benchmarks::instruction_ns;
using benchmarks::QuietStdout;

constexpr double SECONDS_PER_ACCESS = 1e-6;

// Floor of a page burn of every byte of the part's EEPROM, in port accesses.
double eeprom_page_floor(const bench::Part& part, std::uint64_t instruction_accesses)
{
    const double pages = static_cast<double>(part.eeprom_bytes) / part.eeprom_page_bytes;
    // A load and a read per byte, the commit.
    const double instructions_per_page = 2.0 * part.eeprom_page_bytes + 1;
    return pages * (part.times.eeprom + instructions_per_page * instruction_accesses);
}

// by_pages false: the same part written byte by byte, as before it had EEPROM pages.
void full_eeprom_write(benchmark::State& state, const char* part_name, bool by_pages)
{
    const bench::Part* part = bench::find_part(part_name);
    const Part* programmers = find_part_named(part_name);
    if (part == nullptr || programmers == nullptr) {
        state.SkipWithError("not a part of the bench");
        return;
    }
    Part written_as = *programmers;
    if (!by_pages) written_as.eeprom_page_bytes = 0;
    bench::BenchConfig config;
    config.part = part;
    const MemoryImage burnt = eeprom_image(part->eeprom_bytes);
    std::uint64_t burn_accesses = 0;
    std::uint64_t instruction_accesses = 0;
    for (auto _ : state) {
        bench::Bench bench(config, bench::Chip(*part));
        Reporter reporter;
        RegisterCable cable(bench, reporter);
        Link link(cable, reporter, "lptprog");
        // The cable on LPT1, as the search leaves it.
        cable.place_at(lpt_table[1]);
        link.use_cable(cable, 1, cable.location());
        const QuietStdout quiet;
        if (!enable_programming(link, codes_entering_without_echo())) {
            state.SkipWithError("no chip");
            break;
        }
        instruction_accesses = instruction_ns(link) / 1000;
        const std::uint64_t burn_start = bench.now();
        if (!burn_memory(link, written_as, EepromWrite::EVERY_BYTE, MemoryKind::FILE_EEPROM,
                         burnt)) {
            state.SkipWithError("the burn failed");
            break;
        }
        burn_accesses += bench.now() - burn_start;
        for (std::size_t a = 0; a < part->eeprom_bytes; ++a) {
            if (bench.chip().eeprom[a] != burnt.words[a]) state.SkipWithError("the chip differs");
        }
    }
    if (state.iterations() == 0) return;

    const double burn_seconds =
        static_cast<double>(burn_accesses) * SECONDS_PER_ACCESS / state.iterations();
    const double floor_seconds =
        eeprom_page_floor(*part, instruction_accesses) * SECONDS_PER_ACCESS;
    state.counters["sim_burn_s"] = burn_seconds;
    state.counters["page_floor_s"] = floor_seconds;
    state.counters["burn_over_floor"] = burn_seconds / floor_seconds;
    state.counters["accesses_per_instruction"] = static_cast<double>(instruction_accesses);
}
BENCHMARK_CAPTURE(full_eeprom_write, ATtiny85_pages, "ATtiny85", true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK_CAPTURE(full_eeprom_write, ATtiny85_byte_writes, "ATtiny85", false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace

// A burn of a part's whole flash on the bench of that part, in-process: the simulated time (one
// microsecond a port access) against the floor of a page-mode burn. The floor is what no
// programmer of this protocol can beat: every page's self-timed write, plus every instruction the
// burn cannot do without (the page's word loads, its commit and the read-back that confirms each
// word) at the port accesses one instruction takes at the SCK rate in use. The parts differ in how
// the end of a page write is found: the ATmega8515 is polled by value, the ATtiny85, the ATmega88
// and the ATmega328P (16384 words, the Arduino Uno's) answer the ready/busy poll. The AT90S8515
// writes byte by byte: its burn is reported on its own.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>

#include "benchmarks/burn_bench_support.h"
#include "burn/burn.h"
#include "device/device_codes.h"
#include "device/part.h"
#include "device/programming_mode.h"
#include "image/memory_kind.h"
#include "link/link.h"
#include "port/cable_wiring.h"
#include "port/register_cable.h"
#include "sim/bench.h"
#include "sim/chip.h"
#include "sim/part.h"

namespace {

using namespace lptprog;
using benchmarks::image_of_a_program;
using benchmarks::instruction_ns;
using benchmarks::QuietStdout;

constexpr double SECONDS_PER_ACCESS = 1e-6;

// Floor of a page-mode burn of every word of the part's flash, in port accesses.
double page_burn_floor(const bench::Part& part, std::uint64_t instruction_accesses)
{
    const double pages = static_cast<double>(part.flash_words) / part.page_words;
    // Two loads per word, the commit, two reads per word.
    const double instructions_per_page = 4.0 * part.page_words + 1;
    return pages * (part.times.flash + instructions_per_page * instruction_accesses);
}

void full_burn(benchmark::State& state, const char* part_name)
{
    const bench::Part* part = bench::find_part(part_name);
    const Part* programmers = find_part_named(part_name);
    if (part == nullptr || programmers == nullptr) {
        state.SkipWithError("not a part of the bench");
        return;
    }
    const Part& programmers_part = *programmers;
    bench::BenchConfig config;
    config.part = part;
    const MemoryImage burnt = image_of_a_program(part->flash_words);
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
        if (!enable_programming(link, codes_entering_without_echo()) ||
            !chip_erase(link, programmers_part.waits.erase_us, codes_entering_without_echo())) {
            state.SkipWithError("no chip");
            break;
        }
        instruction_accesses = instruction_ns(link) / 1000;
        const std::uint64_t burn_start = bench.now();
        if (!burn_memory(link, programmers_part, EepromWrite::EVERY_BYTE, MemoryKind::FILE_PROGRAM,
                         burnt)) {
            state.SkipWithError("the burn failed");
            break;
        }
        burn_accesses += bench.now() - burn_start;
        for (std::size_t a = 0; a < part->flash_words; ++a) {
            if (bench.chip().flash[a] != burnt.words[a]) state.SkipWithError("the chip differs");
        }
    }
    if (state.iterations() == 0) return;

    const double burn_seconds =
        static_cast<double>(burn_accesses) * SECONDS_PER_ACCESS / state.iterations();
    state.counters["sim_burn_s"] = burn_seconds;
    state.counters["accesses_per_instruction"] = static_cast<double>(instruction_accesses);
    if (part->page_mode()) {
        const double floor_seconds =
            page_burn_floor(*part, instruction_accesses) * SECONDS_PER_ACCESS;
        state.counters["page_floor_s"] = floor_seconds;
        state.counters["burn_over_floor"] = burn_seconds / floor_seconds;
    }
}
BENCHMARK_CAPTURE(full_burn, ATmega8515, "ATmega8515")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK_CAPTURE(full_burn, ATtiny85, "ATtiny85")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK_CAPTURE(full_burn, ATmega88, "ATmega88")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK_CAPTURE(full_burn, ATmega328P, "ATmega328P")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK_CAPTURE(full_burn, AT90S8515_byte_mode, "AT90S8515")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace

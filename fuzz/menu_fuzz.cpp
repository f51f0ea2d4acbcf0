// Fuzz target: the command menu, fed arbitrary console input, against the bench in programming
// mode, through to the program's end.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "fuzz/fuzz_support.h"
#include "sim/bench.h"
#include "ui/menu.h"
#include "ui/program.h"

namespace {

using namespace lptprog;

}  // namespace

// The first byte picks the bench's faults (fuzz::bench_from_bytes, always with a target that
// answers), the second the target's part; the rest is the console's input. A '/' in it is taken
// as '_', so typed file names stay in the scratch folder.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr std::size_t skip = fuzz::ProgramOnBench::BENCH_BYTES;
    if (size < skip) return 0;
    fuzz::ProgramOnBench run(data, false);
    const fuzz::ConsoleInput console(
        fuzz::confined(std::string(reinterpret_cast<const char*>(data + skip), size - skip)));
    run.program().console = console.console();

    const std::optional<int> status = fuzz::run_to_end([&] {
        enter_programming_mode(run.program());
        run_menu(run.program());
    });
    // A target that answers never makes the menu fail: every way out is a normal end.
    fuzz::check(!status || *status == 0, "the menu ends with status 0");

    run.check_exit_handler(0x00, "the exit handler leaves RESET asserted, the other lines low");
    return 0;
}

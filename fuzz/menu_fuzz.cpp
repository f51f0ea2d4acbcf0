// Fuzz target: the command menu, fed arbitrary console input, against the bench in programming
// mode, through to the program's end.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "fuzz/fuzz_support.h"
#include "link/cable.h"
#include "link/programming_mode.h"
#include "port/port.h"
#include "sim/bench.h"
#include "ui/console.h"
#include "ui/menu.h"

namespace {

using namespace lptprog;

// Files that typed names can reach, from the corpus's dictionary.
void put_sample_files()
{
    const char* const files[][2] = {
        {"p.rom", "000000:c00e\r\n000001:9518\r\n000003:ffff\r\n"},
        {"e.eep", "0000:12\r\n0001:34\r\n0003:56\r\n"},
    };
    for (const auto& file : files) {
        std::FILE* stream = std::fopen(file[0], "wb");
        fuzz::check(
            stream != nullptr && std::fputs(file[1], stream) >= 0 && std::fclose(stream) == 0,
            "the sample files can be written");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::start_fuzzing();
    return 0;
}

// The first byte picks the bench's faults (fuzz::bench_from_byte, always with a target that
// answers); the rest is the console's input. A '/' in it is taken as '_', so typed file names
// stay in the scratch folder.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    fuzz::reset_program();
    const fuzz::InScratchFolder folder;
    put_sample_files();
    fuzz::BoundedBench port(fuzz::bench_from_byte(data[0], false));
    install_port(port);
    delay_factor = 1;
    std::string input =
        fuzz::confined(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    std::FILE* console = fmemopen(input.data(), input.size(), "r");
    // fmemopen refuses an empty buffer.
    if (input.empty()) console = std::fopen("/dev/null", "r");
    fuzz::check(console != nullptr, "the console input opens");
    set_console_input(console);

    const std::optional<int> status = fuzz::run_to_end([] {
        enable_programming();
        run_menu();
    });
    // A target that answers never makes the menu fail: every way out is a normal end.
    fuzz::check(!status || *status == 0, "the menu ends with status 0");

    port.refill();
    fuzz::check(!fuzz::run_to_end(release_reset), "the exit handler does not end the program");
    for (int lpt = 0; lpt < 3; ++lpt) {
        if (port_base == sim::LPT_BASES[lpt]) {
            fuzz::check(port.bench().data_register(lpt) == 0x00,
                        "the exit handler leaves RESET asserted, the other lines low");
        }
    }
    set_console_input(nullptr);
    std::fclose(console);
    return 0;
}

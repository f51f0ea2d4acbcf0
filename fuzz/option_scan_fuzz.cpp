// Fuzz target: the option scan on arbitrary argument vectors, every row it runs against the
// bench, and the exit handler after it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "link/cable.h"
#include "sim/bench.h"
#include "ui/option_scan.h"

namespace {

using namespace lptprog;

constexpr std::size_t MAX_ARGUMENTS = 32;

}  // namespace

// The first byte picks the bench (fuzz::bench_from_bytes), the second the target's part; the
// rest are the arguments after argv[0], separated by NUL bytes. A '/' in them is taken as '_', so
// files stay in the scratch folder.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr std::size_t skip = fuzz::ProgramOnBench::BENCH_BYTES;
    if (size < skip) return 0;
    fuzz::ProgramOnBench run(data, true);
    fuzz::BoundedBench& port = run.port();

    std::vector<std::string> arguments =
        fuzz::split_input(data + skip, size - skip, '\0', MAX_ARGUMENTS);
    std::vector<char*> argv{const_cast<char*>(fuzz::PROGRAM_NAME)};
    for (std::string& argument : arguments) {
        argument = fuzz::confined(argument);
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    const int argc = static_cast<int>(argv.size() - 1);
    // No row reads the console; if one did, it would find the input at its end.
    const fuzz::ConsoleInput console("");
    run.program().console = console.console();

    int next = 0;
    const std::optional<int> status =
        fuzz::run_to_end([&] { next = scan_options(run.program(), argc, argv.data()); });
    // --help and --version end the program with status 0 (1 after a failed file option).
    bool tells = false;
    for (const std::string& argument : arguments) {
        tells |= argument == "--help" || argument == "--version";
    }
    fuzz::check(!status || *status == 1 || (*status == 0 && tells),
                "an end during the option scan has status 1, or 0 after --help or --version");
    fuzz::check(status || port.spent() || (next >= 1 && next <= argc),
                "a scan that returns stops at an argument or after the last");

    // The exit handler, as at the end of the program: RESET asserted unless -en released it.
    run.check_exit_handler(run.program().link.reset_held_at_end ? 0x00 : RESET,
                           "the exit handler leaves RESET as -en chose, the other lines low");
    return 0;
}

// Fuzz target: the bench's LPTPROG_SIM_* settings, and a bench wired as they say.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "port/cable_wiring.h"
#include "sim/bench.h"
#include "sim/config.h"

namespace {

using namespace lptprog;

constexpr const char* VARIABLES[] = {"LPTPROG_SIM_CHIP", "LPTPROG_SIM_CABLE", "LPTPROG_SIM_FAULT",
                                     "LPTPROG_SIM_VCD"};

bool starts_with(const std::string& text, const std::string& lead)
{
    return text.compare(0, lead.size(), lead) == 0;
}

bool names_a_variable(const std::string& error)
{
    return std::any_of(std::begin(VARIABLES), std::end(VARIABLES), [&](const char* variable) {
        return starts_with(error, std::string(variable) + ": bad value \"");
    });
}

bool valid(const bench::BenchConfig& config)
{
    std::vector<int> ports = config.cable_ports;
    std::sort(ports.begin(), ports.end());
    return std::all_of(ports.begin(), ports.end(),
                       [](int port) { return port >= 0 && port < 3; }) &&
           std::adjacent_find(ports.begin(), ports.end()) == ports.end() &&
           config.target_faults.sync_attempt >= 1 && config.target_faults.sync_attempt <= 8 &&
           (config.vcd_path.empty() || config.vcd_path != config.chip_path);
}

}  // namespace

// The values of the four variables in the order above, separated by NUL bytes; a byte 0x01
// alone leaves a variable unset.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::string> values = fuzz::split_input(data, size, '\0', 4);
    const bench::EnvLookup env = [&](const char* name) -> const char* {
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (name == std::string(VARIABLES[i])) {
                return values[i] == "\x01" ? nullptr : values[i].c_str();
            }
        }
        return nullptr;
    };

    bench::BenchConfig config;
    config.chip_path = "untouched";
    std::string error;
    if (!bench::parse_bench_config(env, config, error)) {
        fuzz::check(names_a_variable(error), "a refusal names the variable and the value");
        fuzz::check(config.chip_path == "untouched", "a refusal leaves the settings alone");
        return 0;
    }
    fuzz::check(error.empty(), "an accepted setting reports nothing");
    fuzz::check(valid(config), "accepted settings are within their ranges");

    // The bench wired as they say answers every register of the three ports.
    bench::Bench bench(config);
    for (const std::uint16_t base : lpt_table) {
        for (std::uint16_t offset = 0; offset < 3; ++offset) {
            bench.write(static_cast<std::uint16_t>(base + offset), 0x0F);
            static_cast<void>(bench.read(static_cast<std::uint16_t>(base + offset)));
            bench.write(static_cast<std::uint16_t>(base + offset), 0x00);
            static_cast<void>(bench.read(static_cast<std::uint16_t>(base + offset)));
        }
    }
    return 0;
}

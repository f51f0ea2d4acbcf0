// The bench's settings, taken from the LPTPROG_SIM_* environment variables.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sim/part.h"
#include "sim/target.h"

namespace bench {

struct BenchConfig {
    // The part the target is, a row of the part table; a chip file must hold this part.
    const Part* part = &default_part();
    // Chip file to load at start and save at the end; empty: a fresh erased chip, nothing saved.
    std::string chip_path;
    // Value Change Dump of the cable's lines; empty: none.
    std::string vcd_path;
    // LPT numbers (0 to 2) whose port carries a cable, in the order given. The target sits on
    // the first; the others have the loop-back only. Empty: no cable at all.
    std::vector<int> cable_ports{1};
    // The cable has no target on it: MISO always reads 1.
    bool no_target = false;
    TargetFaults target_faults;
    // What drives the target's XTAL1 where its fuses choose a crystal, a resonator or an external
    // clock, and the clock of the AT90S parts, whose fuses choose none.
    std::uint64_t xtal_hz = DEFAULT_XTAL_HZ;
};

// Returns the value of an environment variable, or nullptr when it is not set.
using EnvLookup = std::function<const char*(const char* name)>;

// Reads LPTPROG_SIM_PART, LPTPROG_SIM_CHIP, LPTPROG_SIM_CABLE, LPTPROG_SIM_FAULT,
// LPTPROG_SIM_VCD and LPTPROG_SIM_CLOCK through env. An empty value counts as unset. The stuck
// cells of LPTPROG_SIM_FAULT must lie within the part's memories. On a bad value returns false with
// a line in error that names the variable and the value, e.g. `LPTPROG_SIM_FAULT: bad value
// "sync=9" (sync takes 1 to 8)`. Touches no file: whether the chip file can be read is found out
// when the bench opens it.
bool parse_bench_config(const EnvLookup& env, BenchConfig& out, std::string& error);

}  // namespace bench

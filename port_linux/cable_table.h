// The cable table: every cable the programs for real hardware drive, one row each, and the choice
// of the run's cable from the environment. A cable is its own files plus one row here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "port/cable_search.h"
#include "port/port.h"
#include "port_linux/host_devices.h"
#include "port_linux/linux_port.h"
#include "process/reporter.h"

namespace lptprog {

// What a row's start is handed.
struct CableStart {
    HostDevices& devices;
    // Where the search traces its probes.
    Reporter& reporter;
    // The beginning of the search's lines.
    std::string program_name;
    // The shortest SCK phase the chip's clock allows, from the start.
    std::uint64_t sck_phase_ns;
    // The host's parallel ports, and the parallel-port cable's search on them: every LPT number
    // that a cable of a board's own does not stand in for.
    Port& ports;
    CableSearch& port_search;
};

struct CableRow {
    // The variable whose value selects and describes the cable; none for the parallel port,
    // the cable when no variable is set.
    const char* variable;
    // What the cable is on, for the line that says more than one variable is set.
    const char* place;
    // Whether a parallel port out of reach sends the operator to the parallel-port drivers: a run
    // on a cable of a board's own has no use for them.
    bool driver_advice;
    // Reads the variable's `value` and opens the cable it describes with the rights the program
    // was started with (so before lent privileges are given up); the run's search. None, with one
    // line for the operator (without its line end) in `error`, when the value is malformed. Called
    // once per process: the cable lives until the process ends, after the exit handler's last
    // call.
    CableSearch* (*start)(const CableStart& start, const std::string& value, std::string& error);
};

// The run's cable as the environment chooses it, started, and the host's parallel ports beside
// it, whose devices open_all() opens before lent privileges are given up.
struct LinuxCables {
    CableSearch& search;
    LinuxPort& ports;
};

// Chooses the cable whose variable is set (and not empty), the parallel port when none is, and
// starts it. None, with one line for the operator (without its line end) in `error`, when more
// than one is set (naming every one) or the value is malformed. Call it once per process.
std::optional<LinuxCables> start_linux_cables(HostDevices& devices, Reporter& reporter,
                                              const std::string& program_name,
                                              std::uint64_t sck_phase_ns, std::string& error);

}  // namespace lptprog

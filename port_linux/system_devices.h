// The machine's own devices for the programs on real hardware: the running kernel's calls, and
// each cable's library itself. Only those programs link it; their tests put fakes in its place.
#pragma once

#include "port_linux/host_devices.h"

namespace lptprog {

// Made on the first call and kept until the process ends: the exit handler still reaches the
// cable through them after main has returned.
HostDevices& system_devices();

}  // namespace lptprog

// What the operator is told about a parallel port that the ppdev driver or direct I/O could not
// reach, and what to do about it: each line once, from the facts the port backend found.
#pragma once

#include <cstdint>
#include <string>

namespace lptprog {

// LPTPROG_LPT<lpt>, the variable that gives LPT `lpt` a ppdev device whatever its address.
std::string lpt_variable(int lpt);

// Refusals of a variable's `value`: the file could not be looked at (`error`, an errno), or it
// is not a ppdev device.
std::string lpt_value_unreadable(const std::string& variable, const std::string& value, int error);
std::string lpt_value_not_ppdev(const std::string& variable, const std::string& value);

// Why `device` failed with `error` (an errno), and what to do about it. `driver_advice`: the
// operator may be sent to the parallel-port drivers, which a run on a cable of a board's own has
// no use for. `kernel_has_port`: the kernel has a port behind the device.
std::string ppdev_failure(const std::string& device, int error, bool driver_advice,
                          bool kernel_has_port);

// Why LPT `lpt` has no port at its address: `driver_loaded`, the kernel's parallel-port driver
// is loaded; `legacy_port`, the kernel has a port at one of the legacy addresses.
std::string no_port_reason(int lpt, bool driver_loaded, bool legacy_port, bool driver_advice);

// A kernel's port at `base` behind `device` that no LPT number reaches, and the variable that
// makes it LPT `lpt`, without a line end.
std::string unsearched_report(const std::string& program_name, const std::string& device,
                              std::uint16_t base, int lpt);

}  // namespace lptprog

// The GPIO cable put in place at start-up, when LPTPROG_GPIO asks for it.
#pragma once

#include <cstdint>
#include <string>

#include "port/port.h"
#include "port_linux/host.h"
#include "process/reporter.h"

namespace lptprog {

// The port the program is to run on: `ports` as they are while LPTPROG_GPIO is unset or empty;
// otherwise the GPIO cable in place of the LPT that the variable names, at its address in
// `bases`, and the chip already opened with the rights the program was started with, so call it
// before lent privileges are given up. None, with one line for the operator (without its line
// end) in `error`, when the variable is malformed. Call it once per process: the cable lives
// until the process ends, after the exit handler's last write. The cable holds each SCK phase
// to `sck_phase_ns`, as the ports do, and reports through `reporter` as they do.
Port* port_with_gpio_cable(Host& host, Reporter& reporter, Port& ports,
                           const std::uint16_t (&bases)[3], const std::string& program_name,
                           const HostPaths& paths, std::uint64_t sck_phase_ns, std::string& error);

}  // namespace lptprog

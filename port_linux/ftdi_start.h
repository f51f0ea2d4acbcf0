// The FTDI cable put in place at start-up, when LPTPROG_FTDI asks for it.
#pragma once

#include <cstdint>
#include <string>

#include "port_linux/ftdi_cable.h"
#include "port_linux/ftdi_usb.h"
#include "port_linux/host.h"
#include "process/reporter.h"

namespace lptprog {

// The cable that LPTPROG_FTDI (set, and not empty) describes on `usb`, its adapter opened with the
// rights the program was started with, so call it before lent privileges are given up. None, with
// one line for the operator (without its line end) in `error`, when the variable is malformed.
// Call it once per process: the cable lives until the process ends, after the exit handler's last
// call. The cable keeps each SCK phase to `sck_phase_ns` and reports through `reporter`, in lines
// that begin with `program_name`.
FtdiCable* start_ftdi_cable(FtdiUsb& usb, Host& host, Reporter& reporter,
                            const std::string& program_name, std::uint64_t sck_phase_ns,
                            std::string& error);

}  // namespace lptprog

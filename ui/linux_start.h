// Start-up on the machine's own devices under Linux: the run's cable chosen from the cable table
// and opened, with the host's parallel ports, with whatever rights the program was started with,
// those rights given up, then the program as on any cable.
#pragma once

#include "device/prog_mem_byte.h"
#include "port_linux/host_devices.h"
#include "port_policy/privileges.h"

namespace lptprog {

// Ends the program with status 1, after one line on stderr, when LPTPROG_TARGET_CLOCK or the
// chosen cable's variable is malformed, when more than one cable's variable is set, or when the
// lent rights cannot be given up. Never returns; call it once per process, with devices that
// outlive the exit handler.
[[noreturn]] void run_on_linux_ports(HostDevices& devices, Credentials& credentials, int argc,
                                     char** argv, EepromWrite eeprom_write);

}  // namespace lptprog

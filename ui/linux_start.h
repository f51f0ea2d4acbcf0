// Start-up on the PC's own parallel ports under Linux: the ports (and the GPIO cable in place of
// one of them when LPTPROG_GPIO is set, the SPI cable when LPTPROG_SPI is, or the FTDI cable
// when LPTPROG_FTDI is) opened with whatever rights the program was started with, those rights
// given up, then the program as on any port.
#pragma once

#include "device/prog_mem_byte.h"
#include "port_linux/ftdi_usb.h"
#include "port_linux/host.h"
#include "port_policy/privileges.h"

namespace lptprog {

// `paths`: where the host publishes its ports; `usb`: the FTDI cable's calls. Ends the program
// with status 1, after one line on stderr, when LPTPROG_TARGET_CLOCK, LPTPROG_GPIO, LPTPROG_SPI or
// LPTPROG_FTDI is malformed, when two of the last three are set, or when the lent rights cannot be
// given up. Never returns; call it once per process.
[[noreturn]] void run_on_linux_ports(Host& host, FtdiUsb& usb, const HostPaths& paths,
                                     Credentials& credentials, int argc, char** argv,
                                     EepromWrite eeprom_write);

}  // namespace lptprog

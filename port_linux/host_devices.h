// What the cables reach the machine through: the host's system calls and where it publishes its
// devices, and each library that a cable drives its device with, behind an interface of the
// cable's own that tests replace.
#pragma once

#include "port_linux/ftdi_usb.h"
#include "port_linux/host.h"

namespace lptprog {

struct HostDevices {
    Host& host;
    HostPaths paths;
    // libftdi1, for the FTDI cable.
    FtdiUsb& ftdi_usb;
};

}  // namespace lptprog

#include "port_linux/system_devices.h"

#include "port_linux/libftdi_usb.h"

namespace lptprog {

HostDevices& system_devices()
{
    static SystemHost host;
    static LibFtdiUsb ftdi_usb;
    static HostDevices devices{host, HostPaths{}, ftdi_usb};
    return devices;
}

}  // namespace lptprog

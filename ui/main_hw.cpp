// lptprog and lptprog-ee on the PC's own parallel ports under Linux.
#include "port_linux/host.h"
#include "port_linux/libftdi_usb.h"
#include "port_policy/privileges.h"
#include "ui/eeprom_setting.h"
#include "ui/linux_start.h"

int main(int argc, char** argv)
{
    // Static: the exit handler still reaches the ports through the host after main has returned.
    static lptprog::SystemHost host;
    // Static for the same reason: the exit handler's last RESET goes out through the adapter.
    static lptprog::LibFtdiUsb usb;
    lptprog::SystemCredentials credentials;
    lptprog::run_on_linux_ports(host, usb, lptprog::HostPaths{}, credentials, argc, argv,
                                lptprog::EEPROM_SETTING);
}

// lptprog and lptprog-ee on the machine's own devices under Linux.
#include "port_linux/system_devices.h"
#include "port_policy/privileges.h"
#include "ui/eeprom_setting.h"
#include "ui/linux_start.h"

int main(int argc, char** argv)
{
    lptprog::SystemCredentials credentials;
    lptprog::run_on_linux_ports(lptprog::system_devices(), credentials, argc, argv,
                                lptprog::EEPROM_SETTING);
}

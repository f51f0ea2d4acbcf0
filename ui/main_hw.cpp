// lptprog and lptprog-ee on the PC's own parallel ports under Linux.
#include <cstdio>
#include <string>

#include "link/cable.h"
#include "port/host.h"
#include "port/linux_port.h"
#include "port/port.h"
#include "port/privileges.h"
#include "ui/startup.h"

int main(int argc, char** argv)
{
    const char* name = lptprog::program_name_from(argc > 0 ? argv[0] : nullptr);
    static lptprog::SystemHost host;
    // Built before run_program registers the exit handler, so the ports are released and closed
    // only after the handler's last write.
    static lptprog::LinuxPort port(host, lptprog::lpt_table, name);
    lptprog::SystemCredentials credentials;
    std::string error;
    // Before any option is looked at: nothing the operator names may be opened with lent rights.
    if (!lptprog::open_ports_and_drop_privileges(credentials, port, error)) {
        std::fprintf(stderr, "%s: %s\n", name, error.c_str());
        return 1;
    }
    lptprog::install_port(port);
    lptprog::run_program(argc, argv);
}

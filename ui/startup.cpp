#include "ui/startup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "image/memory_image.h"
#include "link/cable.h"
#include "link/programming_mode.h"
#include "port/port.h"
#include "process/end_program.h"
#include "process/stop_signals.h"
#include "ui/menu.h"
#include "ui/option_scan.h"
#include "ui/usage.h"

namespace lptprog {

const char* prog_name = "";

const char* program_name_from(const char* argv0)
{
    if (argv0 == nullptr) return "";
    const char* name = argv0;
    if (const char* slash = std::strrchr(name, '/')) name = slash + 1;
    if (const char* backslash = std::strrchr(name, '\\')) name = backslash + 1;
    return name;
}

void run_program(int argc, char** argv)
{
    prog_name = program_name_from(argc > 0 ? argv[0] : nullptr);
    clear_mem_image();
    std::atexit(release_reset);
    install_stop_signals(end_program);

    const int next = scan_options(argc, argv);
    if (next < argc) usage();
    if (chip_enabled) end_program(0);

    std::printf("Placing chip into RESET\n");
    if (port_base == 0) port_base = find_cable(lpt_number);
    port_write(port_base, 0x00);
    port_delay(100);
    enable_programming();
    run_menu();
}

}  // namespace lptprog

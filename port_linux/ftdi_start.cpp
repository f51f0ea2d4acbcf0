#include "port_linux/ftdi_start.h"

#include <optional>

#include "port_linux/ftdi_cable.h"
#include "port_policy/ftdi_variable.h"

namespace lptprog {

CableSearch* start_ftdi_cable(const CableStart& start, const std::string& value, std::string& error)
{
    const std::optional<FtdiCableConfig> config = parse_ftdi_variable(value, error);
    if (!config) return nullptr;
    // Static: the exit handler still sets RESET through it after the program has ended.
    static FtdiCable cable(start.devices.ftdi_usb, start.devices.host, *config, start.program_name,
                           start.sck_phase_ns);
    static BoardCableSearch search(cable, start.port_search);
    // libftdi1 finds the adapter on the bus from the description alone, which never names a file,
    // so it may be opened with the rights the program was started with.
    cable.open();
    return &search;
}

}  // namespace lptprog

#include "port_linux/spi_start.h"

#include <optional>

#include "port_linux/spi_cable.h"
#include "port_policy/spi_variable.h"

namespace lptprog {

CableSearch* start_spi_cable(const CableStart& start, const std::string& value, std::string& error)
{
    const std::optional<SpiCableConfig> config = parse_spi_variable(value, error);
    if (!config) return nullptr;
    // Static: the exit handler still sets RESET through it after the program has ended.
    static SpiCable cable(start.devices.host, *config, start.program_name, start.devices.paths,
                          start.sck_phase_ns);
    static BoardCableSearch search(cable, start.port_search);
    // The devices are only ever nodes under /dev named as the kernel names them, so they may be
    // opened with the rights the program was started with.
    cable.open();
    return &search;
}

}  // namespace lptprog

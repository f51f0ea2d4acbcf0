#include "port_linux/spi_start.h"

#include <optional>

#include "port_policy/spi_variable.h"

namespace lptprog {

SpiCable* start_spi_cable(Host& host, Reporter& reporter, const std::string& program_name,
                          const HostPaths& paths, std::uint64_t sck_phase_ns, std::string& error)
{
    const std::optional<SpiCableConfig> config =
        parse_spi_variable(host.environment(SPI_VARIABLE).value_or(""), error);
    if (!config) return nullptr;
    // Static: the exit handler still sets RESET through it after the program has ended.
    static SpiCable cable(host, reporter, *config, program_name, paths, sck_phase_ns);
    // The devices are only ever nodes under /dev named as the kernel names them, so they may be
    // opened with the rights the program was started with.
    cable.open();
    return &cable;
}

}  // namespace lptprog

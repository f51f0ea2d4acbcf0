#include "port_linux/ftdi_start.h"

#include <optional>

#include "port_policy/ftdi_variable.h"

namespace lptprog {

FtdiCable* start_ftdi_cable(FtdiUsb& usb, Host& host, Reporter& reporter,
                            const std::string& program_name, std::uint64_t sck_phase_ns,
                            std::string& error)
{
    const std::optional<FtdiCableConfig> config =
        parse_ftdi_variable(host.environment(FTDI_VARIABLE).value_or(""), error);
    if (!config) return nullptr;
    // Static: the exit handler still sets RESET through it after the program has ended.
    static FtdiCable cable(usb, host, reporter, *config, program_name, sck_phase_ns);
    // libftdi1 finds the adapter on the bus from the description alone, which never names a file,
    // so it may be opened with the rights the program was started with.
    cable.open();
    return &cable;
}

}  // namespace lptprog

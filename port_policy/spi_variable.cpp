#include "port_policy/spi_variable.h"

#include <cstddef>
#include <set>

#include "port/bad_value.h"
#include "port_policy/cable_fields.h"

namespace lptprog {
namespace {

// spidev<bus>.<chip select>, as the kernel names the device.
bool spidev_name(const std::string& name)
{
    const std::size_t dot = name.find('.');
    if (dot == std::string::npos) return false;
    return numbered_name(name.substr(0, dot), "spidev") &&
           numbered_name("." + name.substr(dot + 1), ".");
}

// Why the value is malformed; empty when it is not.
std::string check(const std::string& value, SpiCableConfig& config)
{
    std::set<std::string> given;
    const std::string reason = read_fields(
        value, {"device", "chip", "reset", "lpt"},
        [&config](const std::string& key, const std::string& text) -> std::string {
            if (key == "chip") return read_chip(text, config.chip);
            if (key == "lpt") return read_lpt(text, config.lpt);
            if (key == "reset") return read_line(key, text, config.reset);
            if (!spidev_name(text)) {
                return "device: " + quoted(text) + " is not a name such as spidev0.0";
            }
            config.device = text;
            return {};
        },
        given);
    if (!reason.empty()) return reason;
    if (given.count("device") == 0) return "no device";
    if (given.count("chip") == 0) return "no chip";
    if (given.count("reset") == 0) return "no reset line";
    return {};
}

}  // namespace

std::optional<SpiCableConfig> parse_spi_variable(const std::string& value, std::string& error)
{
    SpiCableConfig config;
    const std::string reason = check(value, config);
    if (reason.empty()) return config;
    error = bad_value(SPI_VARIABLE, value, reason);
    return {};
}

}  // namespace lptprog

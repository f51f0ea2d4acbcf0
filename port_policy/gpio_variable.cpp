#include "port_policy/gpio_variable.h"

#include <cstddef>
#include <set>

#include "port/bad_value.h"
#include "port_policy/cable_fields.h"

namespace lptprog {
namespace {

constexpr const char* LINE_KEYS[] = {"reset", "sck", "mosi", "miso"};

std::uint32_t* line_field(GpioCableConfig& config, const std::string& key)
{
    if (key == "reset") return &config.reset;
    if (key == "sck") return &config.sck;
    if (key == "mosi") return &config.mosi;
    if (key == "miso") return &config.miso;
    return nullptr;
}

// Why the value is malformed; empty when it is not.
std::string check(const std::string& value, GpioCableConfig& config)
{
    std::set<std::string> given;
    const std::string reason = read_fields(
        value, {"chip", "reset", "sck", "mosi", "miso", "lpt"},
        [&config](const std::string& key, const std::string& text) {
            if (key == "chip") return read_chip(text, config.chip);
            if (key == "lpt") return read_lpt(text, config.lpt);
            return read_line(key, text, *line_field(config, key));
        },
        given);
    if (!reason.empty()) return reason;
    if (given.count("chip") == 0) return "no chip";
    for (const char* key : LINE_KEYS) {
        if (given.count(key) == 0) return std::string("no ") + key + " line";
    }
    for (std::size_t i = 0; i < 4; ++i) {
        for (std::size_t j = i + 1; j < 4; ++j) {
            const std::uint32_t line = *line_field(config, LINE_KEYS[i]);
            if (line == *line_field(config, LINE_KEYS[j])) {
                return "line " + std::to_string(line) + " is both " + LINE_KEYS[i] + " and " +
                       LINE_KEYS[j];
            }
        }
    }
    return {};
}

}  // namespace

std::optional<GpioCableConfig> parse_gpio_variable(const std::string& value, std::string& error)
{
    GpioCableConfig config;
    const std::string reason = check(value, config);
    if (reason.empty()) return config;
    error = bad_value(GPIO_VARIABLE, value, reason);
    return {};
}

}  // namespace lptprog

#include "port_policy/gpio_variable.h"

#include <cstddef>
#include <set>
#include <vector>

#include "port/bad_value.h"

namespace lptprog {
namespace {

constexpr const char* LINE_KEYS[] = {"reset", "sck", "mosi", "miso"};

// Decimal digits only: no sign, no blanks, no other base.
std::optional<std::uint32_t> decimal(const std::string& text)
{
    if (text.empty() || text.size() > 10) return {};
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return {};
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > 0xFFFFFFFFu) return {};
    return static_cast<std::uint32_t>(value);
}

// Only a name that the kernel gives a GPIO chip: the device is looked up under /dev by this name,
// so a set-user-ID start can never be led to open a file of the operator's choosing.
bool chip_name(const std::string& name)
{
    const std::string prefix = "gpiochip";
    if (name.size() <= prefix.size() || name.size() > prefix.size() + 4) return false;
    if (name.compare(0, prefix.size(), prefix) != 0) return false;
    for (std::size_t i = prefix.size(); i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return false;
    }
    return true;
}

std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1) {
        parts.push_back(text.substr(start, at - start));
    }
    parts.push_back(text.substr(start));
    return parts;
}

std::uint32_t* line_field(GpioCableConfig& config, const std::string& key)
{
    if (key == "reset") return &config.reset;
    if (key == "sck") return &config.sck;
    if (key == "mosi") return &config.mosi;
    if (key == "miso") return &config.miso;
    return nullptr;
}

std::string quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// Why the value is malformed; empty when it is not.
std::string check(const std::string& value, GpioCableConfig& config)
{
    std::set<std::string> given;
    for (const std::string& item : split(value, ',')) {
        const std::size_t equals = item.find('=');
        if (equals == std::string::npos) return quoted(item) + " is not key=value";
        const std::string key = item.substr(0, equals);
        const std::string text = item.substr(equals + 1);
        std::uint32_t* line = line_field(config, key);
        if (line == nullptr && key != "chip" && key != "lpt") return "unknown key " + quoted(key);
        if (!given.insert(key).second) return key + " is given twice";
        if (key == "chip") {
            if (!chip_name(text))
                return "chip: " + quoted(text) + " is not a name such as gpiochip0";
            config.chip = text;
            continue;
        }
        const std::optional<std::uint32_t> number = decimal(text);
        if (key == "lpt") {
            if (!number || *number > 2) return "lpt: " + quoted(text) + " is not 0, 1 or 2";
            config.lpt = static_cast<int>(*number);
            continue;
        }
        if (!number) return key + ": " + quoted(text) + " is not a line number";
        *line = *number;
    }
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

bool gpio_cable_wanted(const std::optional<std::string>& value)
{
    return value && !value->empty();
}

std::optional<GpioCableConfig> parse_gpio_variable(const std::string& value, std::string& error)
{
    GpioCableConfig config;
    const std::string reason = check(value, config);
    if (reason.empty()) return config;
    error = bad_value(GPIO_VARIABLE, value, reason);
    return {};
}

}  // namespace lptprog

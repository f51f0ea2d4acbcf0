#include "port_policy/ftdi_variable.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>

#include "port/bad_value.h"
#include "port_policy/cable_fields.h"

namespace lptprog {
namespace {

constexpr const char* PIN_KEYS[] = {"sck", "mosi", "miso", "reset"};

int* pin_field(FtdiCableConfig& config, const std::string& key)
{
    if (key == "sck") return &config.sck;
    if (key == "mosi") return &config.mosi;
    if (key == "miso") return &config.miso;
    return &config.reset;
}

// A USB ID as libftdi1 reads it with strtoul: 0x and one to four hexadecimal digits, or decimal
// up to 65535 (a leading 0 would make it octal, so it is refused).
bool usb_id(const std::string& text)
{
    if (text.size() > 2 && text.size() <= 6 && text.compare(0, 2, "0x") == 0) {
        for (std::size_t i = 2; i < text.size(); ++i) {
            const char c = text[i];
            if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
                return false;
            }
        }
        return true;
    }
    const std::optional<std::uint32_t> number = decimal(text);
    return number && *number <= 0xFFFF && (text == "0" || text[0] != '0');
}

// One to three decimal digits without a leading zero that would make it octal.
bool small_decimal(const std::string& text)
{
    return text.size() <= 3 && decimal(text) && (text == "0" || text[0] != '0');
}

// Printable ASCII without blanks: what an adapter's serial number holds.
bool serial_number(const std::string& text)
{
    if (text.empty() || text.size() > 64) return false;
    for (const char c : text) {
        if (c < '!' || c > '~') return false;
    }
    return true;
}

bool description(const std::string& text)
{
    if (text.size() < 3 || text[1] != ':') return false;
    const std::string rest = text.substr(2);
    if (text[0] == 'd') {
        const std::size_t slash = rest.find('/');
        if (slash == std::string::npos) return false;
        return small_decimal(rest.substr(0, slash)) && small_decimal(rest.substr(slash + 1));
    }
    if (text[0] != 'i' && text[0] != 's') return false;
    const std::size_t first = rest.find(':');
    if (first == std::string::npos || !usb_id(rest.substr(0, first))) return false;
    const std::size_t second = rest.find(':', first + 1);
    if (!usb_id(rest.substr(first + 1, second - first - 1))) return false;
    if (text[0] == 's')
        return second != std::string::npos && serial_number(rest.substr(second + 1));
    return second == std::string::npos || small_decimal(rest.substr(second + 1));
}

std::string read_pin(const std::string& key, const std::string& text, int& bit)
{
    if (text.size() != 2 || text[0] != 'D' || text[1] < '0' || text[1] > '7') {
        return key + ": " + quoted(text) + " is not a bit-bang pin D0 to D7";
    }
    bit = text[1] - '0';
    return {};
}

// Why the value is malformed; empty when it is not.
std::string check(const std::string& value, FtdiCableConfig& config)
{
    std::set<std::string> given;
    const std::string reason = read_fields(
        value, {"device", "sck", "mosi", "miso", "reset", "lpt"},
        [&config](const std::string& key, const std::string& text) -> std::string {
            if (key == "lpt") return read_lpt(text, config.lpt);
            if (key != "device") return read_pin(key, text, *pin_field(config, key));
            if (!description(text)) {
                return "device: " + quoted(text) +
                       " is not i:VENDOR:PRODUCT[:INDEX], s:VENDOR:PRODUCT:SERIAL or "
                       "d:BUS/DEVICE";
            }
            config.device = text;
            return {};
        },
        given);
    if (!reason.empty()) return reason;
    if (given.count("device") == 0) return "no device";
    for (std::size_t i = 0; i < 4; ++i) {
        for (std::size_t j = i + 1; j < 4; ++j) {
            const int bit = *pin_field(config, PIN_KEYS[i]);
            if (bit == *pin_field(config, PIN_KEYS[j])) {
                return "D" + std::to_string(bit) + " is both " + PIN_KEYS[i] + " and " +
                       PIN_KEYS[j];
            }
        }
    }
    return {};
}

}  // namespace

std::optional<FtdiCableConfig> parse_ftdi_variable(const std::string& value, std::string& error)
{
    FtdiCableConfig config;
    const std::string reason = check(value, config);
    if (reason.empty()) return config;
    error = bad_value(FTDI_VARIABLE, value, reason);
    return {};
}

}  // namespace lptprog

#include "port_policy/cable_fields.h"

#include <cstddef>

namespace lptprog {
namespace {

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

}  // namespace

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

// A device is looked up under /dev by such a name only, so a set-user-ID start can never be led
// to open a file of the operator's choosing.
bool numbered_name(const std::string& name, const std::string& prefix)
{
    if (name.size() <= prefix.size() || name.size() > prefix.size() + 4) return false;
    if (name.compare(0, prefix.size(), prefix) != 0) return false;
    for (std::size_t i = prefix.size(); i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return false;
    }
    return true;
}

std::string quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

std::string read_fields(
    const std::string& value, const std::vector<std::string>& keys,
    const std::function<std::string(const std::string& key, const std::string& text)>& take,
    std::set<std::string>& given)
{
    const std::set<std::string> known(keys.begin(), keys.end());
    for (const std::string& item : split(value, ',')) {
        const std::size_t equals = item.find('=');
        if (equals == std::string::npos) return quoted(item) + " is not key=value";
        const std::string key = item.substr(0, equals);
        if (known.count(key) == 0) return "unknown key " + quoted(key);
        if (!given.insert(key).second) return key + " is given twice";
        if (std::string reason = take(key, item.substr(equals + 1)); !reason.empty()) {
            return reason;
        }
    }
    return {};
}

std::string read_chip(const std::string& text, std::string& chip)
{
    if (!numbered_name(text, "gpiochip")) {
        return "chip: " + quoted(text) + " is not a name such as gpiochip0";
    }
    chip = text;
    return {};
}

std::string read_line(const std::string& key, const std::string& text, std::uint32_t& line)
{
    const std::optional<std::uint32_t> number = decimal(text);
    if (!number) return key + ": " + quoted(text) + " is not a line number";
    line = *number;
    return {};
}

std::string read_lpt(const std::string& text, int& lpt)
{
    const std::optional<std::uint32_t> number = decimal(text);
    if (!number || *number > 2) return "lpt: " + quoted(text) + " is not 0, 1 or 2";
    lpt = static_cast<int>(*number);
    return {};
}

}  // namespace lptprog

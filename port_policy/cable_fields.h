// The grammar that the settings of the cables on a board's devices share: a list of key=value
// fields, decimal numbers, device names that are only ever looked up under /dev, and the LPT
// number that the cable stands in for.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace lptprog {

// Decimal digits only, up to 2^32 - 1: no sign, no blanks, no other base.
std::optional<std::uint32_t> decimal(const std::string& text);

// `prefix` followed by one to four decimal digits, as the kernel names a GPIO chip (gpiochip0).
bool numbered_name(const std::string& name, const std::string& prefix);

std::string quoted(const std::string& text);

// Reads "key=value,key=value...": each key one of `keys`, each given once, each value handed to
// `take`, which says why it refuses it (empty when it takes it). Why the list is malformed, or
// empty; `given` holds the keys that were read.
std::string read_fields(
    const std::string& value, const std::vector<std::string>& keys,
    const std::function<std::string(const std::string& key, const std::string& text)>& take,
    std::set<std::string>& given);

// The values that the cables' settings share, each with why it is refused, or empty.
std::string read_chip(const std::string& text, std::string& chip);
std::string read_line(const std::string& key, const std::string& text, std::uint32_t& line);
std::string read_lpt(const std::string& text, int& lpt);

}  // namespace lptprog

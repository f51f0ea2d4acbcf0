// LPTPROG_GPIO, the one setting of the GPIO cable: which chip, which of its lines carry RESET,
// SCK, MOSI and MISO, and which LPT the cable stands in for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace lptprog {

constexpr const char* GPIO_VARIABLE = "LPTPROG_GPIO";

struct GpioCableConfig {
    // A name under /dev such as gpiochip0, never a path.
    std::string chip;
    // Line offsets on that chip.
    std::uint32_t reset = 0;
    std::uint32_t sck = 0;
    std::uint32_t mosi = 0;
    std::uint32_t miso = 0;
    int lpt = 1;
};

// Reads "chip=gpiochip0,reset=25,sck=11,mosi=10,miso=9[,lpt=N]". None, with one line for the
// operator (without its line end) in `error`, when the value is malformed.
std::optional<GpioCableConfig> parse_gpio_variable(const std::string& value, std::string& error);

}  // namespace lptprog

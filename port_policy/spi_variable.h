// LPTPROG_SPI, the one setting of the cable on a board's SPI controller: which spidev device moves
// the bytes, which GPIO line carries RESET, and which LPT the cable stands in for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace lptprog {

constexpr const char* SPI_VARIABLE = "LPTPROG_SPI";

struct SpiCableConfig {
    // Names under /dev such as spidev0.0 and gpiochip0, never paths.
    std::string device;
    std::string chip;
    // RESET's line offset on that chip.
    std::uint32_t reset = 0;
    int lpt = 1;
};

// Reads "device=spidev0.0,chip=gpiochip0,reset=25[,lpt=N]". None, with one line for the operator
// (without its line end) in `error`, when the value is malformed.
std::optional<SpiCableConfig> parse_spi_variable(const std::string& value, std::string& error);

}  // namespace lptprog

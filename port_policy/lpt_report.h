// The line that says why an LPT of the host could not be reached.
#pragma once

#include <cstdint>
#include <string>

namespace lptprog {

// "<program>: LPT<n> (0x<base>): <reason>", without a line end.
std::string lpt_report(const std::string& program_name, int lpt, std::uint16_t base,
                       const std::string& reason);

// "<program>: LPT<n> (<where>): <reason>", without a line end, for a cable that has no I/O base:
// `where` says what it is, such as "SPI spidev0.0".
std::string lpt_report(const std::string& program_name, int lpt, const std::string& where,
                       const std::string& reason);

}  // namespace lptprog

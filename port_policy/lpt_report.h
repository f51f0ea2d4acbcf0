// The line that says why an LPT of the host could not be reached.
#pragma once

#include <cstdint>
#include <string>

namespace lptprog {

// "<program>: LPT<n> (0x<base>): <reason>", without a line end.
std::string lpt_report(const std::string& program_name, int lpt, std::uint16_t base,
                       const std::string& reason);

}  // namespace lptprog

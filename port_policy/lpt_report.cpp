#include "port_policy/lpt_report.h"

#include <cstdio>

namespace lptprog {

std::string lpt_report(const std::string& program_name, int lpt, std::uint16_t base,
                       const std::string& reason)
{
    char prefix[64];
    std::snprintf(prefix, sizeof prefix, "LPT%d (0x%x): ", lpt, base);
    return program_name + ": " + prefix + reason;
}

}  // namespace lptprog

#include "port_policy/lpt_report.h"

#include <cstdio>

namespace lptprog {

std::string lpt_report(const std::string& program_name, int lpt, std::uint16_t base,
                       const std::string& reason)
{
    char address[16];
    std::snprintf(address, sizeof address, "0x%x", base);
    return lpt_report(program_name, lpt, std::string(address), reason);
}

std::string lpt_report(const std::string& program_name, int lpt, const std::string& where,
                       const std::string& reason)
{
    return program_name + ": LPT" + std::to_string(lpt) + " (" + where + "): " + reason;
}

}  // namespace lptprog

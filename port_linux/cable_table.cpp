#include "port_linux/cable_table.h"

#include <vector>

#include "port/cable_wiring.h"
#include "port/register_cable.h"
#include "port_linux/ftdi_start.h"
#include "port_linux/gpio_start.h"
#include "port_linux/spi_start.h"
#include "port_policy/ftdi_variable.h"
#include "port_policy/gpio_variable.h"
#include "port_policy/spi_variable.h"

namespace lptprog {

namespace {

CableSearch* start_parallel_port_cable(const CableStart& start, const std::string&, std::string&)
{
    return &start.port_search;
}

const CableRow CABLE_TABLE[] = {
    {nullptr, "the parallel port", true, start_parallel_port_cable},
    {GPIO_VARIABLE, "the GPIO lines", false, start_gpio_cable},
    {SPI_VARIABLE, "the SPI controller", false, start_spi_cable},
    {FTDI_VARIABLE, "the FTDI adapter", false, start_ftdi_cable},
};

// "A and B", "A, B and C".
std::string listed(const std::vector<std::string>& items, const std::string& last_joint)
{
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i != 0) text += i + 1 == items.size() ? last_joint : ", ";
        text += items[i];
    }
    return text;
}

std::string several_cables_wanted(const std::vector<const CableRow*>& rows)
{
    std::vector<std::string> variables;
    std::vector<std::string> places;
    for (const CableRow* row : rows) {
        variables.emplace_back(row->variable);
        places.push_back(std::string("on ") + row->place);
    }
    const bool two = rows.size() == 2;
    return listed(variables, " and ") + (two ? " are both set" : " are all set") +
           " (the cable is " + listed(places, " or ") +
           (two ? ": unset one of them)" : ": unset all but one of them)");
}

}  // namespace

std::optional<LinuxCables> start_linux_cables(HostDevices& devices, Reporter& reporter,
                                              const std::string& program_name,
                                              std::uint64_t sck_phase_ns, std::string& error)
{
    const CableRow* chosen = &CABLE_TABLE[0];
    std::string value;
    std::vector<const CableRow*> wanted;
    for (const CableRow& row : CABLE_TABLE) {
        if (row.variable == nullptr) continue;
        const std::optional<std::string> set = devices.host.environment(row.variable);
        if (!set || set->empty()) continue;
        wanted.push_back(&row);
        chosen = &row;
        value = *set;
    }
    if (wanted.size() > 1) {
        error = several_cables_wanted(wanted);
        return std::nullopt;
    }
    // Built before the exit handler is registered, so the ports are released and closed only
    // after the handler's last call.
    static LinuxPort ports(devices.host, lpt_table, program_name, devices.paths, sck_phase_ns,
                           chosen->driver_advice);
    static RegisterCable port_cable(ports, reporter);
    const CableStart start{devices, reporter, program_name, sck_phase_ns, ports, port_cable};
    CableSearch* search = chosen->start(start, value, error);
    if (search == nullptr) return std::nullopt;
    return LinuxCables{*search, ports};
}

}  // namespace lptprog

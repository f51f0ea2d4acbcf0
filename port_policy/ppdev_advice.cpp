#include "port_policy/ppdev_advice.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "port/bad_value.h"

namespace lptprog {

std::string lpt_variable(int lpt)
{
    return "LPTPROG_LPT" + std::to_string(lpt);
}

std::string lpt_value_unreadable(const std::string& variable, const std::string& value, int error)
{
    return bad_value(variable, value, std::strerror(error));
}

std::string lpt_value_not_ppdev(const std::string& variable, const std::string& value)
{
    return bad_value(variable, value, "not a ppdev device such as /dev/parport0");
}

std::string ppdev_failure(const std::string& device, int error, bool driver_advice,
                          bool kernel_has_port)
{
    std::string text = device + ": " + std::strerror(error);
    switch (error) {
        case ENOENT:
            if (!driver_advice) return text;
            return text + " (the ppdev module is not loaded: modprobe ppdev)";
        case EACCES:
        case EPERM:
            return text + " (join the lp group, or give access with a udev rule)";
        case EBUSY:
            return text + " (the lp printer driver holds the port: rmmod lp)";
        case ENXIO:
            // Even a shared registration is refused: either there is no port behind the
            // device, or a driver holds it for itself alone.
            if (kernel_has_port) return text + " (another driver has the port for itself alone)";
            return text + " (the kernel has no parallel port behind this device)";
        default:
            return text;
    }
}

std::string no_port_reason(int lpt, bool driver_loaded, bool legacy_port, bool driver_advice)
{
    if (!driver_loaded) {
        if (!driver_advice) return "no parallel port at this address";
        return "no parallel port at this address (no parallel-port driver is loaded: "
               "modprobe -a parport_pc ppdev)";
    }
    if (!legacy_port) {
        return "no parallel port at this address, and the kernel has no parport" +
               std::to_string(lpt);
    }
    return "no parallel port at this address";
}

std::string unsearched_report(const std::string& program_name, const std::string& device,
                              std::uint16_t base, int lpt)
{
    char address[16];
    std::snprintf(address, sizeof address, "0x%x", base);
    const std::string number = std::to_string(lpt);
    return program_name + ": " + device + " (" + address + ") was not searched: set LPTPROG_LPT" +
           number + "=" + device + " to use it as LPT" + number;
}

}  // namespace lptprog

// Which of the kernel's parallel ports each LPT reaches: the ports that /proc lists with their
// addresses, and the LPT each is given, by an LPTPROG_LPTn variable or by its address. Read from
// the host once, at first need.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "port/cable_wiring.h"
#include "port_linux/host.h"

namespace lptprog {

class ParportMap {
public:
    // `bases`: the base addresses of LPT0, LPT1 and LPT2.
    ParportMap(Host& host, const std::uint16_t (&bases)[LPT_COUNT], HostPaths paths);

    // The number N of the kernel's /dev/parportN that LPT `lpt` reaches; none when it reaches
    // none, or when its variable is refused.
    std::optional<int> parport(int lpt);
    // Why LPT `lpt`'s variable is refused, one line without its line end; empty when it is not.
    const std::string& refusal(int lpt);
    // The kernel's ppdev device of port N.
    std::string parport_device(int number) const;
    // The base address of the kernel's port N, when the kernel lists one.
    std::optional<std::uint16_t> base_of(int number);
    // The kernel's parallel-port driver is loaded.
    bool driver_loaded();
    // The kernel has a port at one of the LPTs' addresses.
    bool legacy_port_present();
    // The kernel's ports that no LPT reaches, by number, with their base addresses.
    std::map<int, std::uint16_t> unsearched();
    // The LPT that a variable had best give the kernel's port N.
    int suggested_lpt(int parport);

private:
    // What /proc tells about the kernel's parallel ports.
    struct KernelPorts {
        bool driver_loaded = false;
        std::map<std::uint16_t, int> number_at;  // base address -> N of /dev/parportN
        std::map<int, std::uint16_t> base_of;    // N -> base address
    };
    // Which kernel port each LPT uses.
    struct Mapping {
        std::array<std::optional<int>, LPT_COUNT> parport;
        // A variable that names no ppdev device: the LPT is unreachable with this reason.
        std::array<std::string, LPT_COUNT> refusal;
    };

    const KernelPorts& kernel_ports();
    const Mapping& mapping();
    std::optional<int> variable_parport(int lpt, std::string& refusal);

    Host& host_;
    std::array<std::uint16_t, LPT_COUNT> bases_{};
    const HostPaths paths_;
    std::optional<KernelPorts> kernel_ports_;
    std::optional<Mapping> mapping_;
};

}  // namespace lptprog

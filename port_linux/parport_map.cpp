#include "port_linux/parport_map.h"

#include <linux/major.h>

#include <cerrno>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "port_policy/ppdev_advice.h"

namespace lptprog {
namespace {

// "parport" followed by digits only, as the kernel names its ports.
std::optional<int> parport_entry_number(const std::string& name)
{
    const std::string prefix = "parport";
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return {};
    int number = 0;
    for (std::size_t i = prefix.size(); i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9' || number > 9999) return {};
        number = number * 10 + (name[i] - '0');
    }
    return number;
}

// base-addr holds the base and the ECP base address in decimal; the first is the port's.
std::optional<std::uint16_t> first_number(const std::string& text)
{
    const char* start = text.c_str();
    char* end = nullptr;
    errno = 0;
    const unsigned long value = std::strtoul(start, &end, 10);
    if (end == start || errno != 0 || value == 0 || value > 0xFFFF) return {};
    return static_cast<std::uint16_t>(value);
}

}  // namespace

ParportMap::ParportMap(Host& host, const std::uint16_t (&bases)[LPT_COUNT], HostPaths paths)
    : host_(host), paths_(std::move(paths))
{
    for (int lpt = 0; lpt < LPT_COUNT; ++lpt) bases_[lpt] = bases[lpt];
}

std::optional<int> ParportMap::parport(int lpt)
{
    return mapping().parport[lpt];
}

const std::string& ParportMap::refusal(int lpt)
{
    return mapping().refusal[lpt];
}

std::string ParportMap::parport_device(int number) const
{
    return paths_.dev + "/parport" + std::to_string(number);
}

std::optional<std::uint16_t> ParportMap::base_of(int number)
{
    const std::map<int, std::uint16_t>& bases = kernel_ports().base_of;
    const auto found = bases.find(number);
    if (found == bases.end()) return {};
    return found->second;
}

bool ParportMap::driver_loaded()
{
    return kernel_ports().driver_loaded;
}

bool ParportMap::legacy_port_present()
{
    const KernelPorts& ports = kernel_ports();
    for (const std::uint16_t base : bases_) {
        if (ports.number_at.count(base) != 0) return true;
    }
    return false;
}

std::map<int, std::uint16_t> ParportMap::unsearched()
{
    const Mapping& lpt_parports = mapping();
    std::map<int, std::uint16_t> ports;
    for (const auto& [number, base] : kernel_ports().base_of) {
        bool searched = false;
        for (const std::optional<int>& parport : lpt_parports.parport)
            searched |= parport == number;
        if (!searched) ports.emplace(number, base);
    }
    return ports;
}

int ParportMap::suggested_lpt(int parport)
{
    const Mapping& lpt_parports = mapping();
    std::vector<int> candidates;
    // The same number as the kernel's reads best; otherwise an LPT that reaches no port yet, so
    // that the card does not displace a port in use.
    if (parport < LPT_COUNT) candidates.push_back(parport);
    for (int lpt = 0; lpt < LPT_COUNT; ++lpt) candidates.push_back(lpt);
    for (const int lpt : candidates) {
        if (!lpt_parports.parport[lpt] && lpt_parports.refusal[lpt].empty()) return lpt;
    }
    return candidates.front();
}

const ParportMap::KernelPorts& ParportMap::kernel_ports()
{
    if (kernel_ports_) return *kernel_ports_;
    KernelPorts ports;
    const std::vector<std::string> names = host_.list_directory(paths_.parport_proc);
    // The directory exists, with its "default" entry, once the parport driver is loaded, even
    // while it has found no port.
    ports.driver_loaded = !names.empty();
    for (const std::string& name : names) {
        const std::optional<int> number = parport_entry_number(name);
        if (!number) continue;
        std::string text;
        if (!host_.read_text_file(paths_.parport_proc + "/" + name + "/base-addr", text)) continue;
        if (const std::optional<std::uint16_t> base = first_number(text)) {
            ports.number_at.emplace(*base, *number);
            ports.base_of.emplace(*number, *base);
        }
    }
    kernel_ports_ = ports;
    return *kernel_ports_;
}

const ParportMap::Mapping& ParportMap::mapping()
{
    if (mapping_) return *mapping_;
    Mapping chosen;
    std::set<int> named;
    for (int lpt = 0; lpt < LPT_COUNT; ++lpt) {
        chosen.parport[lpt] = variable_parport(lpt, chosen.refusal[lpt]);
        if (chosen.parport[lpt]) named.insert(*chosen.parport[lpt]);
    }
    const KernelPorts& ports = kernel_ports();
    const bool legacy = legacy_port_present();
    for (int lpt = 0; lpt < LPT_COUNT; ++lpt) {
        if (chosen.parport[lpt] || !chosen.refusal[lpt].empty()) continue;
        std::optional<int> number;
        if (const auto found = ports.number_at.find(bases_[lpt]); found != ports.number_at.end()) {
            number = found->second;
        } else if (!legacy && ports.base_of.count(lpt) != 0) {
            // Cards on PCI or PCIe sit at addresses of their own: with no port at a legacy
            // address, LPTn is the kernel's n-th port, so -lpt0 reaches the first card.
            number = lpt;
        }
        // A port that a variable gives to another LPT is not reached twice.
        if (number && named.count(*number) == 0) chosen.parport[lpt] = number;
    }
    mapping_ = chosen;
    return *mapping_;
}

std::optional<int> ParportMap::variable_parport(int lpt, std::string& refusal)
{
    const std::string name = lpt_variable(lpt);
    const std::optional<std::string> value = host_.environment(name);
    if (!value || value->empty()) return {};
    FileStatus status;
    if (const int result = host_.file_status(*value, status); result != 0) {
        refusal = lpt_value_unreadable(name, *value, -result);
        return {};
    }
    if (!status.character_device || status.major != PP_MAJOR) {
        refusal = lpt_value_not_ppdev(name, *value);
        return {};
    }
    // The port is opened through the kernel's own device node of that number, never through the
    // path itself: a set-user-ID start must not open a file that its user chose.
    return static_cast<int>(status.minor);
}

}  // namespace lptprog

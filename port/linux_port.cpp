#include "port/linux_port.h"

#include <linux/ppdev.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace lptprog {
namespace {

// ppdev passes the registers' raw bits, the port's own inversions included, as direct I/O does.
constexpr unsigned long READ_REQUEST[3] = {PPRDATA, PPRSTATUS, PPRCONTROL};
// The status register is read only: ppdev has no request to write it.
constexpr unsigned long WRITE_REQUEST[3] = {PPWDATA, 0, PPWCONTROL};

constexpr std::uint16_t REGISTER_COUNT = 3;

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

LinuxPort::LinuxPort(Host& host, const std::uint16_t (&bases)[3], std::string program_name,
                     HostPaths paths)
    : host_(host), program_name_(std::move(program_name)), paths_(std::move(paths))
{
    for (int i = 0; i < 3; ++i) {
        lpts_[i].number = i;
        lpts_[i].base = bases[i];
    }
}

LinuxPort::~LinuxPort()
{
    for (Lpt& lpt : lpts_) {
        if (lpt.fd < 0) continue;
        // Nothing is left to do about a port that will not be released at the very end.
        if (lpt.claimed) static_cast<void>(host_.ioctl(lpt.fd, PPRELEASE, nullptr));
        host_.close(lpt.fd);
    }
}

std::uint8_t LinuxPort::read(std::uint16_t address)
{
    Lpt* lpt = port_at(address);
    // Nothing answers at an address that cannot be reached: the bus floats high.
    if (lpt == nullptr || !reachable(*lpt)) return 0xFF;
    if (lpt->route == Route::DIRECT) return host_.inb(address);
    unsigned char value = 0xFF;
    const int result = host_.ioctl(lpt->fd, READ_REQUEST[address - lpt->base], &value);
    if (result != 0) {
        give_up(*lpt, device_error(*lpt, result));
        return 0xFF;
    }
    return value;
}

void LinuxPort::write(std::uint16_t address, std::uint8_t value)
{
    Lpt* lpt = port_at(address);
    if (lpt == nullptr || !reachable(*lpt)) return;
    if (lpt->route == Route::DIRECT) {
        host_.outb(value, address);
        return;
    }
    const unsigned long request = WRITE_REQUEST[address - lpt->base];
    if (request == 0) return;
    unsigned char byte = value;
    const int result = host_.ioctl(lpt->fd, request, &byte);
    if (result != 0) give_up(*lpt, device_error(*lpt, result));
}

std::string LinuxPort::unreachable_report(std::uint16_t base)
{
    for (const Lpt& lpt : lpts_) {
        if (lpt.base != base || lpt.route != Route::UNREACHABLE) continue;
        char prefix[64];
        std::snprintf(prefix, sizeof prefix, "LPT%d (0x%x): ", lpt.number, lpt.base);
        return program_name_ + ": " + prefix + lpt.reason;
    }
    return {};
}

void LinuxPort::open_all()
{
    for (Lpt& lpt : lpts_) {
        if (lpt.route == Route::UNOPENED) open_port(lpt);
    }
}

LinuxPort::Lpt* LinuxPort::port_at(std::uint16_t address)
{
    for (Lpt& lpt : lpts_) {
        if (address >= lpt.base && address - lpt.base < REGISTER_COUNT) return &lpt;
    }
    return nullptr;
}

bool LinuxPort::reachable(Lpt& lpt)
{
    if (lpt.route == Route::UNOPENED) open_port(lpt);
    if (lpt.route == Route::PPDEV && !lpt.claimed) claim(lpt);
    return lpt.route == Route::PPDEV || lpt.route == Route::DIRECT;
}

void LinuxPort::open_port(Lpt& lpt)
{
    if (const std::optional<int> number = parport_number(lpt)) {
        lpt.device = paths_.dev + "/parport" + std::to_string(*number);
        const int fd = host_.open(lpt.device);
        if (fd < 0) {
            give_up(lpt, device_error(lpt, fd));
            return;
        }
        lpt.fd = fd;
        lpt.route = Route::PPDEV;
        return;
    }
    // Only where the kernel has no port of its own: direct I/O behind a driver's back would
    // fight it for the registers.
    if (host_.ioperm(lpt.base, REGISTER_COUNT, true) == 0) {
        lpt.route = Route::DIRECT;
        return;
    }
    give_up(lpt, no_port_reason(lpt));
}

void LinuxPort::claim(Lpt& lpt)
{
    // Exclusive, so that no printer driver writes to the port between our accesses.
    int result = host_.ioctl(lpt.fd, PPEXCL, nullptr);
    if (result == 0) result = host_.ioctl(lpt.fd, PPCLAIM, nullptr);
    if (result == 0) {
        lpt.claimed = true;
        return;
    }
    host_.close(lpt.fd);
    lpt.fd = -1;
    give_up(lpt, device_error(lpt, result));
}

void LinuxPort::give_up(Lpt& lpt, const std::string& reason)
{
    lpt.route = Route::UNREACHABLE;
    lpt.reason = reason;
}

std::string LinuxPort::device_error(const Lpt& lpt, int error) const
{
    std::string text = lpt.device + ": " + std::strerror(-error);
    switch (-error) {
        case ENOENT:
            return text + " (the ppdev module is not loaded: modprobe ppdev)";
        case EACCES:
        case EPERM:
            return text + " (join the lp group, or give access with a udev rule)";
        case EBUSY:
            return text + " (the lp printer driver holds the port: rmmod lp)";
        default:
            return text;
    }
}

std::string LinuxPort::no_port_reason(const Lpt& lpt)
{
    const KernelPorts& ports = kernel_ports();
    if (!ports.driver_loaded) {
        return "no parallel port at this address (no parallel-port driver is loaded: "
               "modprobe -a parport_pc ppdev)";
    }
    if (!legacy_port_present()) {
        return "no parallel port at this address, and the kernel has no parport" +
               std::to_string(lpt.number);
    }
    return "no parallel port at this address";
}

std::optional<int> LinuxPort::parport_number(const Lpt& lpt)
{
    const KernelPorts& ports = kernel_ports();
    if (const auto found = ports.number_at.find(lpt.base); found != ports.number_at.end()) {
        return found->second;
    }
    // Cards on PCI or PCIe sit at addresses of their own: with no port at a legacy address,
    // LPTn is the kernel's n-th port, so -lpt0 reaches the first card.
    if (legacy_port_present() || ports.numbers.count(lpt.number) == 0) return {};
    return lpt.number;
}

bool LinuxPort::legacy_port_present()
{
    const KernelPorts& ports = kernel_ports();
    for (const Lpt& lpt : lpts_) {
        if (ports.number_at.count(lpt.base) != 0) return true;
    }
    return false;
}

const LinuxPort::KernelPorts& LinuxPort::kernel_ports()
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
            ports.numbers.insert(*number);
        }
    }
    kernel_ports_ = ports;
    return *kernel_ports_;
}

}  // namespace lptprog

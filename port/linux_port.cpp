#include "port/linux_port.h"

#include <linux/major.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "port/cable_wiring.h"
#include "port/gpio_variable.h"
#include "port/lpt_report.h"
#include "process/stop_signals.h"

namespace lptprog {
namespace {

// ppdev passes the registers' raw bits, the port's own inversions included, as direct I/O does.
constexpr unsigned long READ_REQUEST[PORT_REGISTERS] = {PPRDATA, PPRSTATUS, PPRCONTROL};
// The status register is read only: ppdev has no request to write it.
constexpr unsigned long WRITE_REQUEST[PORT_REGISTERS] = {PPWDATA, 0, PPWCONTROL};

// ppdev reaches only the four control lines (Strobe, Auto Feed, Init, Select); the kernel drops
// the other bits of a write and reads them back as 0.
constexpr std::uint8_t CONTROL_LINES = 0x0F;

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
                     HostPaths paths, std::uint64_t sck_phase_ns)
    : host_(host),
      program_name_(std::move(program_name)),
      paths_(std::move(paths)),
      pacer_(host, sck_phase_ns)
{
    for (int i = 0; i < 3; ++i) {
        lpts_[i].number = i;
        lpts_[i].base = bases[i];
    }
}

LinuxPort::~LinuxPort()
{
    for (Lpt& lpt : lpts_) {
        // Nothing is left to do about a port that will not be released at the very end.
        if (lpt.claimed) static_cast<void>(host_.ioctl(lpt.fd, PPRELEASE, nullptr));
        close_device(lpt);
    }
}

std::uint8_t LinuxPort::read(std::uint16_t address)
{
    Lpt* lpt = port_at(address);
    // Nothing answers at an address that cannot be reached: the bus floats high.
    if (lpt == nullptr || !reachable(*lpt)) return 0xFF;
    pacer_.start();
    const std::uint8_t value = read_register(*lpt, address - lpt->base);
    pacer_.finish();
    return value;
}

void LinuxPort::write(std::uint16_t address, std::uint8_t value)
{
    Lpt* lpt = port_at(address);
    if (lpt == nullptr || !reachable(*lpt)) return;
    pacer_.start_write(address - lpt->base, value);
    write_register(*lpt, address - lpt->base, value);
    pacer_.finish();
}

std::string LinuxPort::unreachable_report(std::uint16_t base)
{
    for (const Lpt& lpt : lpts_) {
        if (lpt.base != base || lpt.route != Route::UNREACHABLE) continue;
        return lpt_report(program_name_, lpt.number, lpt.base, lpt.reason);
    }
    return {};
}

std::vector<std::string> LinuxPort::unsearched_reports()
{
    const Mapping& lpt_parports = mapping();
    std::vector<std::string> reports;
    for (const auto& [number, base] : kernel_ports().base_of) {
        bool searched = false;
        for (const std::optional<int>& parport : lpt_parports.parport)
            searched |= parport == number;
        if (searched) continue;
        const std::string device = parport_device(number);
        const std::string lpt = std::to_string(suggested_lpt(number));
        char address[16];
        std::snprintf(address, sizeof address, "0x%x", base);
        reports.push_back(program_name_ + ": " + device + " (" + address +
                          ") was not searched: set LPTPROG_LPT" + lpt + "=" + device +
                          " to use it as LPT" + lpt);
    }
    return reports;
}

std::uint16_t LinuxPort::io_base(std::uint16_t base)
{
    for (const Lpt& lpt : lpts_) {
        if (lpt.base != base || lpt.route != Route::PPDEV) continue;
        const std::map<int, std::uint16_t>& base_of = kernel_ports().base_of;
        // The kernel's port behind the LPT: a card reached through its variable or by its
        // number sits at an address of its own.
        if (const auto found = base_of.find(*mapping().parport[lpt.number]);
            found != base_of.end()) {
            return found->second;
        }
    }
    return base;
}

void LinuxPort::open_all()
{
    for (Lpt& lpt : lpts_) {
        if (lpt.route == Route::UNOPENED) open_port(lpt);
        if (lpt.route != Route::PPDEV || lpt.spare_fd >= 0) continue;
        // Without it, a port that the printer driver shares could not be claimed once the
        // privileges that opened the device are gone.
        const int fd = host_.open(lpt.device);
        if (fd >= 0) lpt.spare_fd = fd;
    }
}

LinuxPort::Lpt* LinuxPort::port_at(std::uint16_t address)
{
    for (Lpt& lpt : lpts_) {
        if (address >= lpt.base && address - lpt.base < PORT_REGISTERS) return &lpt;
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
    const Mapping& lpt_parports = mapping();
    if (!lpt_parports.refusal[lpt.number].empty()) {
        give_up(lpt, lpt_parports.refusal[lpt.number]);
        return;
    }
    if (const std::optional<int> number = lpt_parports.parport[lpt.number]) {
        lpt.device = parport_device(*number);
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
    if (host_.ioperm(lpt.base, PORT_REGISTERS, true) == 0) {
        lpt.route = Route::DIRECT;
        return;
    }
    give_up(lpt, no_port_reason(lpt));
}

void LinuxPort::claim(Lpt& lpt)
{
    // Exclusive, so that no printer driver writes to the port between our accesses.
    int result = host_.ioctl(lpt.fd, PPEXCL, nullptr);
    if (result == 0) result = claim_or_wait(lpt.fd);
    // The kernel refuses an exclusive registration with ENXIO while any other driver (lp, which
    // registers on every port) is registered. A shared claim keeps lp waiting just the same for
    // as long as it is held, since ppdev cannot be preempted.
    if (result == -ENXIO) result = claim_shared(lpt);
    if (result == 0) {
        unsigned char control = 0;
        // The one read of the register: from here on the copy follows our own writes.
        result = host_.ioctl(lpt.fd, PPRCONTROL, &control);
        lpt.control = control & CONTROL_LINES;
    }
    if (result != 0) {
        give_up(lpt, device_error(lpt, result));
        close_device(lpt);
        return;
    }
    lpt.claimed = true;
    if (lpt.spare_fd >= 0) {
        host_.close(lpt.spare_fd);
        lpt.spare_fd = -1;
    }
}

int LinuxPort::claim_shared(Lpt& lpt)
{
    // PPEXCL cannot be taken back on a descriptor: the shared claim needs a fresh one.
    int fd = lpt.spare_fd;
    lpt.spare_fd = -1;
    if (fd < 0) fd = host_.open(lpt.device);
    if (fd < 0) return fd;
    host_.close(lpt.fd);
    lpt.fd = fd;
    return claim_or_wait(fd);
}

int LinuxPort::claim_or_wait(int fd)
{
    // A shared claim sleeps while lp prints; a signal wakes it with EINTR. A stop signal ends
    // the program there, any other lets the claim go on waiting.
    int result = host_.ioctl(fd, PPCLAIM, nullptr);
    while (result == -EINTR) {
        stop_if_signalled();
        result = host_.ioctl(fd, PPCLAIM, nullptr);
    }
    return result;
}

std::uint8_t LinuxPort::read_register(Lpt& lpt, std::uint16_t offset)
{
    if (lpt.route == Route::DIRECT) return host_.inb(lpt.base + offset);
    if (offset == CONTROL_REGISTER) return lpt.control;
    unsigned char value = 0xFF;
    const int result = host_.ioctl(lpt.fd, READ_REQUEST[offset], &value);
    if (result != 0) {
        give_up(lpt, device_error(lpt, result));
        return 0xFF;
    }
    return value;
}

void LinuxPort::write_register(Lpt& lpt, std::uint16_t offset, std::uint8_t value)
{
    if (lpt.route == Route::DIRECT) {
        host_.outb(value, lpt.base + offset);
        return;
    }
    const unsigned long request = WRITE_REQUEST[offset];
    if (request == 0) return;
    unsigned char byte = value;
    const int result = host_.ioctl(lpt.fd, request, &byte);
    if (result != 0) {
        give_up(lpt, device_error(lpt, result));
        return;
    }
    if (offset == CONTROL_REGISTER) lpt.control = value & CONTROL_LINES;
}

void LinuxPort::close_device(Lpt& lpt)
{
    for (int* fd : {&lpt.fd, &lpt.spare_fd}) {
        if (*fd < 0) continue;
        host_.close(*fd);
        *fd = -1;
    }
}

void LinuxPort::give_up(Lpt& lpt, const std::string& reason)
{
    lpt.route = Route::UNREACHABLE;
    lpt.reason = reason;
}

std::string LinuxPort::device_error(const Lpt& lpt, int error)
{
    std::string text = lpt.device + ": " + std::strerror(-error);
    switch (-error) {
        case ENOENT:
            if (gpio_cable_set()) return text;
            return text + " (the ppdev module is not loaded: modprobe ppdev)";
        case EACCES:
        case EPERM:
            return text + " (join the lp group, or give access with a udev rule)";
        case EBUSY:
            return text + " (the lp printer driver holds the port: rmmod lp)";
        case ENXIO: {
            // Even a shared registration is refused: either there is no port behind the
            // device, or a driver holds it for itself alone.
            const std::optional<int> number = mapping().parport[lpt.number];
            if (number && kernel_ports().base_of.count(*number) != 0) {
                return text + " (another driver has the port for itself alone)";
            }
            return text + " (the kernel has no parallel port behind this device)";
        }
        default:
            return text;
    }
}

std::string LinuxPort::no_port_reason(const Lpt& lpt)
{
    const KernelPorts& ports = kernel_ports();
    if (!ports.driver_loaded) {
        if (gpio_cable_set()) return "no parallel port at this address";
        return "no parallel port at this address (no parallel-port driver is loaded: "
               "modprobe -a parport_pc ppdev)";
    }
    if (!legacy_port_present()) {
        return "no parallel port at this address, and the kernel has no parport" +
               std::to_string(lpt.number);
    }
    return "no parallel port at this address";
}

bool LinuxPort::gpio_cable_set()
{
    // The cable is on a board's GPIO lines: the parallel-port drivers are not wanted, and a
    // reason line must not send the operator to load them.
    const std::optional<std::string> value = host_.environment(GPIO_VARIABLE);
    return value && !value->empty();
}

std::string LinuxPort::parport_device(int number) const
{
    return paths_.dev + "/parport" + std::to_string(number);
}

int LinuxPort::suggested_lpt(int parport)
{
    const Mapping& lpt_parports = mapping();
    std::vector<int> candidates;
    // The same number as the kernel's reads best; otherwise an LPT that reaches no port yet, so
    // that the card does not displace a port in use.
    if (parport <= 2) candidates.push_back(parport);
    for (int lpt = 0; lpt < 3; ++lpt) candidates.push_back(lpt);
    for (const int lpt : candidates) {
        if (!lpt_parports.parport[lpt] && lpt_parports.refusal[lpt].empty()) return lpt;
    }
    return candidates.front();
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
            ports.base_of.emplace(*number, *base);
        }
    }
    kernel_ports_ = ports;
    return *kernel_ports_;
}

const LinuxPort::Mapping& LinuxPort::mapping()
{
    if (mapping_) return *mapping_;
    Mapping chosen;
    std::set<int> named;
    for (int lpt = 0; lpt < 3; ++lpt) {
        chosen.parport[lpt] = variable_parport(lpt, chosen.refusal[lpt]);
        if (chosen.parport[lpt]) named.insert(*chosen.parport[lpt]);
    }
    const KernelPorts& ports = kernel_ports();
    const bool legacy = legacy_port_present();
    for (Lpt& lpt : lpts_) {
        if (chosen.parport[lpt.number] || !chosen.refusal[lpt.number].empty()) continue;
        std::optional<int> number;
        if (const auto found = ports.number_at.find(lpt.base); found != ports.number_at.end()) {
            number = found->second;
        } else if (!legacy && ports.base_of.count(lpt.number) != 0) {
            // Cards on PCI or PCIe sit at addresses of their own: with no port at a legacy
            // address, LPTn is the kernel's n-th port, so -lpt0 reaches the first card.
            number = lpt.number;
        }
        // A port that a variable gives to another LPT is not reached twice.
        if (number && named.count(*number) == 0) chosen.parport[lpt.number] = number;
    }
    mapping_ = chosen;
    return *mapping_;
}

std::optional<int> LinuxPort::variable_parport(int lpt, std::string& refusal)
{
    const std::string name = "LPTPROG_LPT" + std::to_string(lpt);
    const std::optional<std::string> value = host_.environment(name);
    if (!value || value->empty()) return {};
    const std::string bad_value = name + ": bad value \"" + *value + "\" (";
    FileStatus status;
    if (const int result = host_.file_status(*value, status); result != 0) {
        refusal = bad_value + std::strerror(-result) + ")";
        return {};
    }
    if (!status.character_device || status.major != PP_MAJOR) {
        refusal = bad_value + "not a ppdev device such as /dev/parport0)";
        return {};
    }
    // The port is opened through the kernel's own device node of that number, never through the
    // path itself: a set-user-ID start must not open a file that its user chose.
    return static_cast<int>(status.minor);
}

}  // namespace lptprog

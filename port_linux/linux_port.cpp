#include "port_linux/linux_port.h"

#include <linux/ppdev.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <utility>

#include "port_policy/lpt_report.h"
#include "port_policy/ppdev_advice.h"

namespace lptprog {
namespace {

// ppdev passes the registers' raw bits, the port's own inversions included, as direct I/O does.
constexpr unsigned long READ_REQUEST[PORT_REGISTERS] = {PPRDATA, PPRSTATUS, PPRCONTROL};
// The status register is read only: ppdev has no request to write it.
constexpr unsigned long WRITE_REQUEST[PORT_REGISTERS] = {PPWDATA, 0, PPWCONTROL};

// ppdev reaches only the four control lines (Strobe, Auto Feed, Init, Select); the kernel drops
// the other bits of a write and reads them back as 0.
constexpr std::uint8_t CONTROL_LINES = 0x0F;

}  // namespace

LinuxPort::LinuxPort(Host& host, const std::uint16_t (&bases)[LPT_COUNT], std::string program_name,
                     HostPaths paths, std::uint64_t sck_phase_ns, bool driver_advice)
    : host_(host),
      program_name_(std::move(program_name)),
      driver_advice_(driver_advice),
      parports_(host, bases, std::move(paths)),
      pacer_(host, sck_phase_ns)
{
    for (int i = 0; i < LPT_COUNT; ++i) {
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
    std::vector<std::string> reports;
    for (const auto& [number, base] : parports_.unsearched()) {
        reports.push_back(unsearched_report(program_name_, parports_.parport_device(number), base,
                                            parports_.suggested_lpt(number)));
    }
    return reports;
}

std::uint16_t LinuxPort::io_base(std::uint16_t base)
{
    for (const Lpt& lpt : lpts_) {
        if (lpt.base != base || lpt.route != Route::PPDEV) continue;
        // The kernel's port behind the LPT: a card reached through its variable or by its
        // number sits at an address of its own.
        if (const std::optional<std::uint16_t> card =
                parports_.base_of(*parports_.parport(lpt.number)))
            return *card;
    }
    return base;
}

std::string LinuxPort::failure(std::uint16_t base)
{
    for (const Lpt& lpt : lpts_) {
        if (lpt.base == base && lpt.route == Route::UNREACHABLE) return lpt.reason;
    }
    return {};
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
    if (const std::string& refusal = parports_.refusal(lpt.number); !refusal.empty()) {
        give_up(lpt, refusal);
        return;
    }
    if (const std::optional<int> number = parports_.parport(lpt.number)) {
        lpt.device = parports_.parport_device(*number);
        const int fd = host_.open(lpt.device);
        if (fd < 0) {
            give_up(lpt, device_failure(lpt, fd));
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
    give_up(lpt, no_port_reason(lpt.number, parports_.driver_loaded(),
                                parports_.legacy_port_present(), driver_advice_));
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
        give_up(lpt, device_failure(lpt, result));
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
    // A shared claim sleeps while lp prints. Only a stop signal wakes it: the program's handlers
    // are its only ones, installed without SA_RESTART. The claim then fails with EINTR, and the
    // search that asked for it ends the program.
    return host_.ioctl(fd, PPCLAIM, nullptr);
}

std::uint8_t LinuxPort::read_register(Lpt& lpt, std::uint16_t offset)
{
    if (lpt.route == Route::DIRECT) return host_.inb(lpt.base + offset);
    if (offset == ctrl_offset) return lpt.control;
    unsigned char value = 0xFF;
    const int result = host_.ioctl(lpt.fd, READ_REQUEST[offset], &value);
    if (result != 0) {
        give_up(lpt, device_failure(lpt, result));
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
        give_up(lpt, device_failure(lpt, result));
        return;
    }
    if (offset == ctrl_offset) lpt.control = value & CONTROL_LINES;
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

std::string LinuxPort::device_failure(const Lpt& lpt, int error)
{
    const std::optional<int> number = parports_.parport(lpt.number);
    return ppdev_failure(lpt.device, -error, driver_advice_,
                         number && parports_.base_of(*number).has_value());
}

}  // namespace lptprog

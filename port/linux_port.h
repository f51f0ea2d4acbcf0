// The PC's three parallel ports on Linux: through the ppdev driver where the kernel has the
// port, by direct I/O where it has not and the process may use it, and otherwise unreachable,
// with the reason kept for the operator. Every access is paced to one microsecond, and every
// SCK phase to the chip's clock.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "port/access_pacer.h"
#include "port/host.h"
#include "port/port.h"
#include "port/target_clock.h"

namespace lptprog {

class LinuxPort final : public Port {
public:
    // `bases` are the base addresses of LPT0, LPT1 and LPT2; reports begin with `program_name`;
    // `sck_phase_ns` is the shortest SCK phase that the chip's clock allows.
    LinuxPort(Host& host, const std::uint16_t (&bases)[3], std::string program_name,
              HostPaths paths = {}, std::uint64_t sck_phase_ns = DEFAULT_SCK_PHASE_NS);
    // Releases and closes the ppdev devices. Built before the exit handler is registered, the
    // object goes only after the handler has made its last write.
    ~LinuxPort() override;
    LinuxPort(const LinuxPort&) = delete;
    LinuxPort& operator=(const LinuxPort&) = delete;

    std::uint8_t read(std::uint16_t address) override;
    void write(std::uint16_t address, std::uint8_t value) override;
    std::uint64_t monotonic_ns() override { return host_.monotonic_ns(); }
    std::string unreachable_report(std::uint16_t base) override;
    std::vector<std::string> unsearched_reports() override;
    std::uint16_t io_base(std::uint16_t base) override;

    // Opens every port now (its ppdev device twice, so that a shared claim needs no new open, or
    // its direct I/O permission), for a process that is about to give up the privileges that
    // allow it. Claims still wait for first use.
    void open_all();

private:
    enum class Route { UNOPENED, PPDEV, DIRECT, UNREACHABLE };
    struct Lpt {
        int number = 0;
        std::uint16_t base = 0;
        Route route = Route::UNOPENED;
        int fd = -1;
        // A second descriptor for a shared claim, opened while the privileges still allow it.
        int spare_fd = -1;
        bool claimed = false;
        // The control register as the kernel keeps it: ppdev answers PPRCONTROL from this copy
        // too, so reading the register through it would cost a system call and tell nothing.
        std::uint8_t control = 0;
        std::string device;
        std::string reason;
    };
    // What /proc tells about the kernel's parallel ports, read once.
    struct KernelPorts {
        bool driver_loaded = false;
        std::map<std::uint16_t, int> number_at;  // base address -> N of /dev/parportN
        std::map<int, std::uint16_t> base_of;    // N -> base address
    };
    // Which kernel port each LPT uses, from the LPTPROG_LPTn variables and the addresses.
    struct Mapping {
        std::array<std::optional<int>, 3> parport;
        // A variable that names no ppdev device: the LPT is unreachable with this reason.
        std::array<std::string, 3> refusal;
    };

    Lpt* port_at(std::uint16_t address);
    bool reachable(Lpt& lpt);
    void open_port(Lpt& lpt);
    void claim(Lpt& lpt);
    int claim_shared(Lpt& lpt);
    int claim_or_wait(int fd);
    std::uint8_t read_register(Lpt& lpt, std::uint16_t offset);
    void write_register(Lpt& lpt, std::uint16_t offset, std::uint8_t value);
    void close_device(Lpt& lpt);
    void give_up(Lpt& lpt, const std::string& reason);
    std::string device_error(const Lpt& lpt, int error);
    std::string no_port_reason(const Lpt& lpt);
    bool gpio_cable_set();
    std::string parport_device(int number) const;
    int suggested_lpt(int parport);
    bool legacy_port_present();
    const KernelPorts& kernel_ports();
    const Mapping& mapping();
    std::optional<int> variable_parport(int lpt, std::string& refusal);

    Host& host_;
    const std::string program_name_;
    const HostPaths paths_;
    std::array<Lpt, 3> lpts_;
    AccessPacer pacer_;
    std::optional<KernelPorts> kernel_ports_;
    std::optional<Mapping> mapping_;
};

}  // namespace lptprog

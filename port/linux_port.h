// The PC's three parallel ports on Linux: through the ppdev driver where the kernel has the
// port, by direct I/O where it has not and the process may use it, and otherwise unreachable,
// with the reason kept for the operator.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "port/host.h"
#include "port/port.h"

namespace lptprog {

class LinuxPort final : public Port {
public:
    // `bases` are the base addresses of LPT0, LPT1 and LPT2; reports begin with `program_name`.
    LinuxPort(Host& host, const std::uint16_t (&bases)[3], std::string program_name,
              HostPaths paths = {});
    // Releases and closes the ppdev devices. Built before the exit handler is registered, the
    // object goes only after the handler has made its last write.
    ~LinuxPort() override;
    LinuxPort(const LinuxPort&) = delete;
    LinuxPort& operator=(const LinuxPort&) = delete;

    std::uint8_t read(std::uint16_t address) override;
    void write(std::uint16_t address, std::uint8_t value) override;
    std::string unreachable_report(std::uint16_t base) override;

    // Opens every port now (its ppdev device, or its direct I/O permission), for a process that
    // is about to give up the privileges that allow it. Claims still wait for first use.
    void open_all();

private:
    enum class Route { UNOPENED, PPDEV, DIRECT, UNREACHABLE };
    struct Lpt {
        int number = 0;
        std::uint16_t base = 0;
        Route route = Route::UNOPENED;
        int fd = -1;
        bool claimed = false;
        std::string device;
        std::string reason;
    };
    // What /proc tells about the kernel's parallel ports, read once.
    struct KernelPorts {
        bool driver_loaded = false;
        std::map<std::uint16_t, int> number_at;  // base address -> N of /dev/parportN
        std::set<int> numbers;
    };

    Lpt* port_at(std::uint16_t address);
    bool reachable(Lpt& lpt);
    void open_port(Lpt& lpt);
    void claim(Lpt& lpt);
    void give_up(Lpt& lpt, const std::string& reason);
    std::string device_error(const Lpt& lpt, int error) const;
    std::string no_port_reason(const Lpt& lpt);
    std::optional<int> parport_number(const Lpt& lpt);
    bool legacy_port_present();
    const KernelPorts& kernel_ports();

    Host& host_;
    const std::string program_name_;
    const HostPaths paths_;
    std::array<Lpt, 3> lpts_;
    std::optional<KernelPorts> kernel_ports_;
};

}  // namespace lptprog

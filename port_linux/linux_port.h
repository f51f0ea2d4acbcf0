// The PC's three parallel ports on Linux: through the ppdev driver where the kernel has the
// port, by direct I/O where it has not and the process may use it, and otherwise unreachable,
// with the reason kept for the operator. Every access is paced to one microsecond, and every
// SCK phase to the chip's clock.
//
// A ppdev call that fails gives the port up, as a port that could not be reached at all: every
// later access reads 0xFF and writes nothing without a call, and failure() says why, for the
// search or for the link once the run uses the port.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "port/access_pacer.h"
#include "port/cable_wiring.h"
#include "port/port.h"
#include "port/target_clock.h"
#include "port_linux/host.h"
#include "port_linux/parport_map.h"

namespace lptprog {

class LinuxPort final : public Port {
public:
    // `bases` are the base addresses of LPT0, LPT1 and LPT2; the search's lines begin with
    // `program_name`; `sck_phase_ns` is the shortest SCK phase that the chip's clock allows.
    // `driver_advice`: a port out of reach sends the operator to the parallel-port drivers, which
    // a run on a cable of a board's own has no use for.
    LinuxPort(Host& host, const std::uint16_t (&bases)[LPT_COUNT], std::string program_name,
              HostPaths paths = {}, std::uint64_t sck_phase_ns = DEFAULT_SCK_PHASE_NS,
              bool driver_advice = true);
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
    std::string failure(std::uint16_t base) override;
    void set_sck_phase_ns(std::uint64_t phase_ns) override { pacer_.set_sck_phase_ns(phase_ns); }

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
    std::string device_failure(const Lpt& lpt, int error);

    Host& host_;
    const std::string program_name_;
    const bool driver_advice_;
    std::array<Lpt, LPT_COUNT> lpts_;
    ParportMap parports_;
    AccessPacer pacer_;
};

}  // namespace lptprog

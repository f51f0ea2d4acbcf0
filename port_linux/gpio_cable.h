// The programming cable on a single-board computer's GPIO lines, seen as the registers of one
// parallel port: data bits 0 to 2 drive RESET, SCK and MOSI, status bit 4 reads MISO, and the
// rest reads as the parallel-port cable does, its loop-back included. The lines are reached
// through the kernel's GPIO character device; every access is paced to one microsecond,
// and every SCK phase to the chip's clock. A line call that fails gives the lines up: later
// accesses make no call, and the reason is kept for the search and the link.
#pragma once

#include <cstdint>
#include <string>

#include "port/access_pacer.h"
#include "port/target_clock.h"
#include "port_linux/gpio_lines.h"
#include "port_linux/host.h"
#include "port_policy/gpio_variable.h"

namespace lptprog {

class GpioCable {
public:
    // `sck_phase_ns` is the shortest SCK phase that the chip's clock allows.
    GpioCable(Host& host, const GpioCableConfig& config, HostPaths paths = {},
              std::uint64_t sck_phase_ns = DEFAULT_SCK_PHASE_NS);
    // The lines go back to the kernel as the cable goes.
    ~GpioCable() = default;
    GpioCable(const GpioCable&) = delete;
    GpioCable& operator=(const GpioCable&) = delete;

    // Opens the chip with the rights the program was started with: call it before lent
    // privileges are given up. The lines are taken at the first register access.
    void open_chip();

    // `offset` is the register: 0 data, 1 status, 2 control.
    std::uint8_t read(std::uint16_t offset);
    void write(std::uint16_t offset, std::uint8_t value);

    // The shortest SCK phase from the next edge on.
    void set_sck_phase_ns(std::uint64_t phase_ns) { pacer_.set_sck_phase_ns(phase_ns); }

    // Why the lines cannot be reached, or failed, without a line end; empty while they work.
    const std::string& unreachable_reason() const { return reason_; }

    // The chip's name, such as gpiochip0.
    const std::string& chip() const { return lines_.chip(); }

private:
    enum class State { UNOPENED, CHIP_OPEN, LINES_TAKEN, UNREACHABLE };

    bool reachable();
    void request_lines();
    std::uint8_t status();
    void set_outputs(std::uint8_t data);
    void give_up(const std::string& reason);
    void access_failed(int error);

    GpioLines lines_;
    AccessPacer pacer_;
    State state_ = State::UNOPENED;
    // The lines' levels as last set: the data register as written. The lines are taken low.
    std::uint8_t data_ = 0x00;
    // No line behind it: the control register keeps what was written, from a PC port's 0x0C.
    std::uint8_t control_ = 0x0C;
    std::string reason_;
};

}  // namespace lptprog

// The programming cable on a single-board computer's GPIO lines, seen as the registers of one
// parallel port: data bits 0 to 2 drive RESET, SCK and MOSI, status bit 4 reads MISO, and the
// rest reads as the parallel-port cable does, its loop-back included. The lines are reached
// through the kernel's GPIO character device; every access is paced to one microsecond,
// and every SCK phase to the chip's clock. A line call that fails while the run uses the cable is
// reported at once, in one line on the error stream, and the lines are given up: later accesses
// make no call, so one failure gives one line. While the cable is searched, a failure is kept for
// the search, which says why the cable could not be used.
#pragma once

#include <cstdint>
#include <string>

#include "port/access_pacer.h"
#include "port/target_clock.h"
#include "port_linux/gpio_lines.h"
#include "port_linux/host.h"
#include "port_policy/gpio_variable.h"
#include "process/reporter.h"

namespace lptprog {

class GpioCable {
public:
    // The cable stands in for LPT config.lpt at `base`; a line that fails once taken is reported
    // through `reporter`, in a line that begins with `program_name`. `sck_phase_ns` is the
    // shortest SCK phase that the chip's clock allows.
    GpioCable(Host& host, Reporter& reporter, GpioCableConfig config, std::string program_name,
              std::uint16_t base, HostPaths paths = {},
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

    // Whether the cable search found the cable here, so that the run uses it.
    void set_in_run(bool in_run) { in_run_ = in_run; }

    // Why the lines cannot be reached, without a line end; empty while they can.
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

    Reporter& reporter_;
    const int lpt_;
    const std::string program_name_;
    const std::uint16_t base_;
    GpioLines lines_;
    AccessPacer pacer_;
    State state_ = State::UNOPENED;
    // The lines' levels as last set: the data register as written. The lines are taken low.
    std::uint8_t data_ = 0x00;
    // No line behind it: the control register keeps what was written, from a PC port's 0x0C.
    std::uint8_t control_ = 0x0C;
    std::string reason_;
    bool in_run_ = false;
};

}  // namespace lptprog

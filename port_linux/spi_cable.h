// The programming cable on a board's SPI controller, through the kernel's spidev driver: SCK,
// MOSI and MISO are the controller's, which moves whole bytes (mode 0, the most significant bit
// first, as the chips take them), and RESET is a GPIO line, held low from the moment the cable is
// opened. A call that fails gives the cable up: it makes no call from then on, and says why.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "port/cable.h"
#include "port/target_clock.h"
#include "port_linux/board_cable.h"
#include "port_linux/gpio_lines.h"
#include "port_linux/host.h"
#include "port_policy/spi_variable.h"

namespace lptprog {

class SpiCable final : public BoardCable {
public:
    // The cable stands in for LPT config.lpt; the search's line about it begins with
    // `program_name`. `sck_phase_ns` is the shortest SCK phase that the chip's clock allows.
    SpiCable(Host& host, SpiCableConfig config, std::string program_name, HostPaths paths = {},
             std::uint64_t sck_phase_ns = DEFAULT_SCK_PHASE_NS);
    // Hands RESET back to the kernel and closes the device. Built before the exit handler is
    // registered, the cable goes only after the handler has set RESET for the last time.
    ~SpiCable() override;
    SpiCable(const SpiCable&) = delete;
    SpiCable& operator=(const SpiCable&) = delete;

    // Opens the device and takes RESET with the rights the program was started with: call it
    // before lent privileges are given up.
    void open();

    bool reachable() override;
    std::string location() override;

    bool resynchronise(std::uint64_t settle_ns) override;
    std::size_t batch_limit() const override { return batch_limit_; }
    bool exchange(const Instruction* instructions, Answer* answers, std::size_t count) override;
    bool set_sck_phase_ns(std::uint64_t phase_ns) override;

private:
    enum class State { UNOPENED, OPEN, UNREACHABLE };

    std::string configure();
    std::string set_mode(unsigned long request, std::uint8_t value, const std::string& what);
    std::string transfer(const Instruction* instructions, Answer* answers, std::size_t count);
    bool set_reset(bool high) override;
    void close_devices() override;

    const SpiCableConfig config_;
    const std::string device_;
    GpioLines reset_line_;
    const std::size_t batch_limit_;
    std::uint32_t speed_hz_;
    State state_ = State::UNOPENED;
    int fd_ = -1;
    // RESET is taken low.
    bool reset_high_ = false;
};

}  // namespace lptprog

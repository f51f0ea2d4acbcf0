// The programming cable on an FTDI USB adapter (FT232R, FT-X, FT232H, FT2232H port A) through
// libftdi1, in synchronous bit-bang mode: SCK, MOSI, MISO and RESET are four bits of the pin byte,
// and every byte written sets the pins for one step of the pin clock and comes back as a sample
// of them. An instruction is one buffer of pin states with the SCK phases the chip's clock needs,
// and as many instructions as the chip's FIFO takes go in one write and one read: one USB round
// trip. A call that fails gives the cable up: it makes no call from then on, and says why.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "port/cable.h"
#include "port/target_clock.h"
#include "port_linux/board_cable.h"
#include "port_linux/ftdi_usb.h"
#include "port_linux/host.h"
#include "port_policy/ftdi_variable.h"

namespace lptprog {

class FtdiCable final : public BoardCable {
public:
    // The cable stands in for LPT config.lpt, on `usb`; time is the host's clock. The search's
    // line about it begins with `program_name`. `sck_phase_ns` is the shortest SCK phase that
    // the chip's clock allows.
    FtdiCable(FtdiUsb& usb, Host& host, FtdiCableConfig config, std::string program_name,
              std::uint64_t sck_phase_ns = DEFAULT_SCK_PHASE_NS);
    // Closes the adapter, whose pins stay where the exit handler left them. Built before the exit
    // handler is registered, the cable goes only after the handler has set RESET for the last
    // time.
    ~FtdiCable() override;
    FtdiCable(const FtdiCable&) = delete;
    FtdiCable& operator=(const FtdiCable&) = delete;

    // Opens the adapter with the rights the program was started with and takes RESET low: call it
    // before lent privileges are given up.
    void open();

    bool reachable() override;
    std::string location() override;

    bool resynchronise(std::uint64_t settle_ns) override;
    std::size_t batch_limit() const override;
    bool exchange(const Instruction* instructions, Answer* answers, std::size_t count) override;
    bool set_sck_phase_ns(std::uint64_t phase_ns) override;

    // How many pin states each SCK phase takes.
    int states_per_phase() const { return states_per_phase_; }

private:
    enum class State { UNOPENED, OPEN, UNREACHABLE };

    std::string connect();
    std::string serial_of_description();
    std::string setup();
    std::string move(const std::vector<std::uint8_t>& states, std::vector<std::uint8_t>& samples);
    std::uint8_t pins(bool reset, bool sck, bool mosi) const;
    bool set_states(bool sck);
    bool set_reset(bool high) override;
    void close_devices() override;

    FtdiUsb& usb_;
    const FtdiCableConfig config_;
    int baudrate_ = 0;
    int states_per_phase_ = 1;
    State state_ = State::UNOPENED;
    FtdiChip chip_ = FtdiChip::OTHER;
    std::string serial_;
    // RESET is taken low.
    bool reset_high_ = false;
};

}  // namespace lptprog

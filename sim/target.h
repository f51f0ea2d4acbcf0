// The target device behind the cable: its serial programming interface, driven one line edge at
// a time, and the chip it programs, whose part decides how it answers.
#pragma once

#include <cstdint>

#include "sim/byte_mode.h"
#include "sim/chip.h"
#include "sim/faults.h"
#include "sim/instruction_set.h"
#include "sim/page_mode.h"

namespace bench {

// The AT90S8515's write cycle: 4 ms, one simulated microsecond per port access. Each part's
// times are in the part table.
constexpr std::uint64_t WRITE_CYCLE_ACCESSES = 4000;

class Target {
public:
    // Powers up with RESET held low, as the data register of the PC starts at 0.
    Target(const Chip& chip, const TargetFaults& faults);

    // Each call is one edge: the caller only reports lines that changed. `now` is the simulated
    // time of the port access that made the edge.
    void reset_edge(bool high);
    void sck_rising(bool mosi, std::uint64_t now);
    void sck_falling();

    // The level the target drives on MISO.
    bool miso() const { return mode_ == Mode::RUNNING || (output_ & 0x80) != 0; }

    const Chip& chip() const { return chip_; }
    Chip& chip() { return chip_; }

private:
    enum class Mode {
        RUNNING,      // RESET high, or a chip whose fuses took serial programming away: the
                      // serial interface is off
        WAITING,      // in reset, waiting for the programming-enable handshake
        PROGRAMMING,  // taking four-byte instructions
    };

    void enter_reset();
    void restart_framing();
    std::uint8_t take_byte(std::uint8_t received, std::uint64_t now);
    std::uint8_t replaced_device_code(std::uint8_t answer) const;

    Chip chip_;
    const TargetFaults faults_;
    // Where the bit counter starts after a restart, so that the sync fault's attempt succeeds.
    const int first_bit_;

    Mode mode_ = Mode::WAITING;
    int bit_count_ = 0;
    std::uint8_t input_ = 0;
    std::uint8_t output_ = 0;
    std::uint8_t next_output_ = 0;
    bool byte_done_ = false;
    bool after_ac_ = false;
    Instruction instruction_{};
    int byte_index_ = 0;

    // The instructions of both programming modes; the chip's part picks one for each instruction.
    ByteModeInstructions byte_mode_;
    PageModeInstructions page_mode_;
};

}  // namespace bench

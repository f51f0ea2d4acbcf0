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

// What drives XTAL1 unless the bench is told otherwise: the AT90S8515's fastest clock, and even
// divided by 8 not too fast for the two accesses of an SCK phase.
constexpr std::uint64_t DEFAULT_XTAL_HZ = 8'000'000;

class Target {
public:
    // Powers up with RESET held low, as the data register of the PC starts at 0. xtal_hz: what
    // drives XTAL1, where the fuses choose it.
    Target(const Chip& chip, const TargetFaults& faults, std::uint64_t xtal_hz = DEFAULT_XTAL_HZ);

    // Each call is one edge: the caller only reports lines that changed. `now_ns` is the time of
    // the edge. Like the silicon, whose synchroniser samples SCK on its own clock, the chip misses
    // an SCK edge that comes less than two of its cycles after the one before.
    void reset_edge(bool high);
    void sck_rising(bool mosi, std::uint64_t now_ns);
    void sck_falling(std::uint64_t now_ns);

    // The clock the chip runs on: chosen by its fuses when RESET last went low.
    std::uint64_t clock_hz() const { return clock_hz_; }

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
    // Whether the chip sees the SCK edge to `high` that comes at now_ns.
    bool sck_seen(bool high, std::uint64_t now_ns);
    std::uint8_t take_byte(std::uint8_t received, std::uint64_t now);
    std::uint8_t replaced_device_code(std::uint8_t answer) const;

    Chip chip_;
    const TargetFaults faults_;
    // Where the bit counter starts after a restart, so that the sync fault's attempt succeeds.
    const int first_bit_;
    const std::uint64_t xtal_hz_;
    std::uint64_t clock_hz_ = 0;
    // SCK as the chip last took it, and when the line last moved.
    bool sck_ = false;
    std::uint64_t last_sck_edge_ns_ = 0;
    bool sck_edge_before_ = false;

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

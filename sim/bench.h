// The simulated bench: a PC with three parallel ports, the programming cable and the target
// device, behind the port seam. Time advances one microsecond per port access.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "port/cable_wiring.h"
#include "port/port.h"
#include "sim/chip.h"
#include "sim/config.h"
#include "sim/target.h"
#include "sim/vcd_writer.h"

namespace bench {

class Bench final : public lptprog::Port {
public:
    // Wired and faulted as config says, the target a new chip of config's part. Opens no file:
    // the chip and waveform files of config are only used by open().
    explicit Bench(const BenchConfig& config);

    // The same with the target holding chip, which brings its own part.
    Bench(const BenchConfig& config, const Chip& chip);

    // Loads the chip file and starts the waveform that config names; the chip file must hold
    // config's part. On failure returns nullptr with one line in error that names the variable,
    // e.g. `LPTPROG_SIM_CHIP: "a.chip" is ...`.
    static std::unique_ptr<Bench> open(const BenchConfig& config, std::string& error);

    std::uint8_t read(std::uint16_t address) override;
    void write(std::uint16_t address, std::uint8_t value) override;
    std::uint64_t monotonic_ns() override { return now_ * 1000; }
    // From the first call on, each SCK phase lasts at least phase_ns, rounded up to whole
    // accesses. Before it, each lasts at least the two accesses of the program's bit loop, as a
    // real port holds every phase to the default clock's: an edge right after the last bit of an
    // instruction waits for the phase to have lasted that long.
    void set_sck_phase_ns(std::uint64_t phase_ns) override { sck_phase_ns_ = phase_ns; }

    // Saves the chip file and closes the waveform, once; the bench keeps working without them.
    // False with the reasons in error when either failed.
    bool finish(std::string& error);

    // For tests: the target's contents, the simulated time (port accesses so far), the target's
    // clock and the registers of LPT number lpt, all without a port access.
    Chip& chip() { return target_.chip(); }
    const Chip& chip() const { return target_.chip(); }
    std::uint64_t now() const { return now_; }
    // The clock the target runs on now.
    std::uint64_t target_clock_hz() const { return target_.clock_hz(); }
    std::uint8_t data_register(int lpt) const { return data_.at(lpt); }
    std::uint8_t control_register(int lpt) const { return control_.at(lpt); }

private:
    static constexpr int NO_PORT = -1;
    // Two accesses: an SCK phase of the program's bit loop, write and read or write and write.
    static constexpr std::uint64_t BIT_LOOP_PHASE_NS = 2000;

    int port_of(std::uint16_t address) const;
    std::uint8_t status(int port) const;
    void write_data(int port, std::uint8_t value);
    std::uint8_t cable_lines() const;
    void hold_sck_phase(bool reset_held);

    // The registers and cables of LPT0, LPT1 and LPT2, at the addresses of lpt_table.
    std::array<std::uint8_t, lptprog::LPT_COUNT> data_{};
    std::array<std::uint8_t, lptprog::LPT_COUNT> control_{};
    std::array<bool, lptprog::LPT_COUNT> cable_{};
    // The port whose cable leads to the target, and the one whose MISO the target drives
    // (NO_PORT under the no-target fault).
    int target_port_ = NO_PORT;
    int miso_port_ = NO_PORT;
    Target target_;
    std::uint64_t now_ = 0;
    // The SCK phase that the program asked for (the bit loop's until it asks), when the phase
    // under way began, and whether RESET held the chip all through it.
    std::uint64_t sck_phase_ns_ = BIT_LOOP_PHASE_NS;
    std::uint64_t phase_start_ = 0;
    bool phase_timed_ = false;

    std::string chip_path_;
    std::unique_ptr<VcdWriter> waveform_;
};

// For the programs built on the bench: reads the LPTPROG_SIM_* variables once and returns the
// bench, for the program to run on. A bad value prints one line on stderr, prefixed with
// prog_name, and ends the program with status 1. Call it before registering an exit handler that
// uses the port: the bench lives until after such handlers have run, then saves the chip file
// and closes the waveform, reporting a failure on stderr.
lptprog::Port& start_bench(const char* prog_name);

}  // namespace bench

// The cable and the chip behind it: the one object that every operation on the chip is handed.
// It holds the search for the cable, the cable it found, the run's reporter, the settings of the
// run that the options make (LPT number, delay factor, what RESET does at the end), whether the
// chip is in programming mode and whether its EEPROM has been erased since.
//
// Every call on the cable goes through the link, which looks for a stop signal first and keeps
// the cable's failure: a call that fails is reported once, naming the cable as it was found, and
// from then on the link makes no call and every operation sees failed().
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "port/cable.h"
#include "port/cable_search.h"
#include "port/target_clock.h"
#include "process/reporter.h"

namespace lptprog {

constexpr std::int32_t DEFAULT_DELAY_FACTOR = 2000;

class Link {
public:
    // Failures are reported through `run_reporter`, in lines that begin with `program_name`.
    Link(CableSearch& cable_search, Reporter& run_reporter, std::string program_name);
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    // Whether find_cable has located the cable.
    bool located() const { return cable_ != nullptr; }
    // The run goes on with `cable`, found as LPT `lpt` at `location` ("I/O base 0x378").
    void use_cable(Cable& cable, int lpt, const std::string& location);
    // The cable failed during the run: the failure has been reported, and nothing read since is
    // the chip's.
    bool failed() const { return failed_; }

    // The cable's calls (port/cable.h), on the cable found. Each is false once the cable has
    // failed, and makes no call then.
    bool hold_reset(std::uint64_t hold_ns = 0);
    bool release_reset();
    bool resynchronise(std::uint64_t settle_ns);
    std::size_t batch_limit() const;
    bool exchange(const Instruction* instructions, Answer* answers, std::size_t count);
    bool set_sck_phase_ns(std::uint64_t phase_ns);
    // The waits go in slices, so that a stop signal ends a wait of any length within one.
    bool pause(std::uint64_t span_ns);
    bool wait_until(std::uint64_t deadline_ns);
    // Now on the clock that the cable runs on.
    std::uint64_t now_ns() { return cable_->now_ns(); }

    CableSearch& search;
    // Where the link and the device operations report; its tracing (-d, DEBUG) is the debug
    // trace of every instruction.
    Reporter& reporter;
    // Set by -lptN: the LPT number to search, or -1 for all three.
    std::int16_t lpt_number = -1;
    // Set by -xNNN: register accesses in one delay unit.
    std::int32_t delay_factor = DEFAULT_DELAY_FACTOR;
    // Cleared by -en: RESET is released when the program ends instead of staying asserted.
    bool reset_held_at_end = true;
    // The LPT number the cable was found as; -1 until find_cable has located it.
    int cable_lpt = -1;
    // Set once the chip has entered programming mode (it echoed Programming Enable, or its codes
    // named a part that enters without the echo); cleared by a chip erase until it has entered
    // again.
    bool chip_enabled = false;
    // Set by a chip erase, cleared by the next write into the EEPROM: until then every EEPROM cell
    // reads 0xFF, unless the chip's EESAVE fuse kept the EEPROM through the erase.
    bool eeprom_erased = false;
    // The shortest SCK phase the cable keeps now, and what chose it, for -df and the trace
    // (link/sck_pace.h).
    std::uint64_t sck_phase_ns = DEFAULT_SCK_PHASE_NS;
    std::string pace_source = "the default, for a 1 MHz clock";
    // LPTPROG_TARGET_CLOCK is set: the pace stays as it gives, whatever the chip says.
    bool pace_fixed = false;

private:
    // Whether the cable may be called: found, not failed, and no stop signal has arrived (which
    // ends the program here).
    bool usable();
    // The one policy for a call's outcome: a failure is reported once and kept.
    bool kept(bool succeeded);

    const std::string program_name_;
    Cable* cable_ = nullptr;
    // "LPT1 (GPIO gpiochip0)": the cable as the search found it.
    std::string cable_name_;
    bool failed_ = false;
};

// What an operation could not do once the cable had failed, on the error stream: "Error! <what>:
// the cable failed". The cable's own line has said why already.
void report_cable_failure(Reporter& reporter, const std::string& what);

}  // namespace lptprog

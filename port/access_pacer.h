// Holds each register access of the real backends to one microsecond, the pace of the ISA bus
// on which the program's delay counts rest, however fast the host reaches the port; and holds
// each SCK phase to what the chip's clock needs, measured on the monotonic clock.
#pragma once

#include <cstdint>

#include "port/clock.h"
#include "port/target_clock.h"

namespace lptprog {

// One register access of the ISA bus: the program's delay unit is a count of them.
constexpr std::uint64_t ACCESS_NS = 1000;

class AccessPacer {
public:
    // `sck_phase_ns`: the shortest SCK high or low phase (port/target_clock.h).
    explicit AccessPacer(MonotonicClock& clock, std::uint64_t sck_phase_ns = DEFAULT_SCK_PHASE_NS)
        : clock_(clock), sck_phase_ns_(sck_phase_ns)
    {
    }

    // The shortest SCK phase from the next edge on.
    void set_sck_phase_ns(std::uint64_t sck_phase_ns) { sck_phase_ns_ = sck_phase_ns; }

    // Marks the start of a read: call it just before the access.
    void start();
    // Marks the start of a write of `value` to register `offset`, just before the access. A
    // data-register write that moves SCK first waits until the phase it ends has lasted its
    // time, counted from the end of the write that began it.
    void start_write(std::uint16_t offset, std::uint8_t value);
    // Busy-waits until the access has lasted its microsecond; an access that took longer is
    // left as it is. No sleep: the program's timing model is one access, one microsecond.
    void finish();

private:
    MonotonicClock& clock_;
    std::uint64_t sck_phase_ns_;
    std::uint64_t start_ns_ = 0;
    // When the previous access ended, as scheduled rather than as last seen on the clock.
    std::uint64_t end_ns_ = 0;
    // SCK as last written, and whether the access under way moves it.
    bool sck_ = false;
    bool sck_edge_ = false;
    // The chip counts a phase only while RESET holds it in programming mode: a phase during
    // which RESET was released, or the first write of all, is not timed.
    bool phase_timed_ = false;
    // When the write that began the phase had surely reached the port.
    std::uint64_t phase_start_ns_ = 0;
};

}  // namespace lptprog

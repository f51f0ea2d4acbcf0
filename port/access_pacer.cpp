#include "port/access_pacer.h"

#include <algorithm>

#include "port/cable_wiring.h"

namespace lptprog {

void AccessPacer::start()
{
    const std::uint64_t now = clock_.monotonic_ns();
    // Straight on from the previous access, this one begins where that one was due to end: the
    // clock reads and the loop around them then do not pile up over the thousands of reads of a
    // delay. After a longer pause it begins now.
    start_ns_ = now < end_ns_ + ACCESS_NS ? end_ns_ : now;
}

void AccessPacer::start_write(std::uint16_t offset, std::uint8_t value)
{
    if (offset == DATA_REGISTER) {
        const bool sck = (value & SCK) != 0;
        const bool reset_held = (value & RESET) == 0;
        sck_edge_ = sck != sck_;
        if (sck_edge_ && phase_timed_) {
            const std::uint64_t due = phase_start_ns_ + sck_phase_ns_;
            while (clock_.monotonic_ns() < due) {
            }
        }
        phase_timed_ = reset_held && (phase_timed_ || sck_edge_);
        sck_ = sck;
    }
    start();
}

void AccessPacer::finish()
{
    const std::uint64_t due = start_ns_ + ACCESS_NS;
    std::uint64_t now = clock_.monotonic_ns();
    if (sck_edge_) {
        phase_start_ns_ = now;
        sck_edge_ = false;
    }
    end_ns_ = std::max(due, now);
    while (now < due) now = clock_.monotonic_ns();
}

}  // namespace lptprog

#include "port/access_pacer.h"

#include <algorithm>

namespace lptprog {

void AccessPacer::start()
{
    const std::uint64_t now = host_.monotonic_ns();
    // Straight on from the previous access, this one begins where that one was due to end: the
    // clock reads and the loop around them then do not pile up over the thousands of reads of a
    // delay. After a longer pause it begins now.
    start_ns_ = now < end_ns_ + ACCESS_NS ? end_ns_ : now;
}

void AccessPacer::finish()
{
    const std::uint64_t due = start_ns_ + ACCESS_NS;
    std::uint64_t now = host_.monotonic_ns();
    end_ns_ = std::max(due, now);
    while (now < due) now = host_.monotonic_ns();
}

}  // namespace lptprog

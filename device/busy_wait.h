// Waiting for a self-timed write: by the ready/busy poll where the part answers it, or by the
// datasheet's time where nothing shows its end.
#pragma once

#include <cstdint>

#include "link/link.h"

namespace lptprog {

// Sends the ready/busy poll until the chip says it is ready, or until the datasheet's wait_us
// has passed four times over since started_ns (on the port's clock) and the chip still says
// busy: the read-back that follows then shows what became of the write.
void wait_while_busy(Link& link, std::uint64_t started_ns, std::uint32_t wait_us);

// For a write that gives no sign of its end (fuse and lock bits): four delay units, and at least
// the datasheet's wait_us from the call on, measured on the port's clock.
void wait_write_time(Link& link, std::uint32_t wait_us);

}  // namespace lptprog

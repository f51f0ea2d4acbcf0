// Waiting for a self-timed write: by the ready/busy poll where the part answers it, or by the
// datasheet's time where nothing shows its end.
#pragma once

#include <cstdint>

#include "link/link.h"

namespace lptprog {

// When a wait for a self-timed write started at started_ns gives up: once the datasheet's wait_us
// has passed four times over. The chip's answer ends the wait; this bound only catches a chip that
// never finishes, and the read-back that follows then shows what became of the write.
std::uint64_t give_up_ns(std::uint64_t started_ns, std::uint32_t wait_us);

// Sends the ready/busy poll until the chip says it is ready, or until give_up_ns (on the port's
// clock) and the chip still says busy.
void wait_while_busy(Link& link, std::uint64_t started_ns, std::uint32_t wait_us);

// For a write that gives no sign of its end (fuse and lock bits): four delay units, and at least
// the datasheet's wait_us from the call on, measured on the port's clock.
void wait_write_time(Link& link, std::uint32_t wait_us);

}  // namespace lptprog

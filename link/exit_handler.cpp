#include "link/exit_handler.h"

#include <cstdlib>

#include "link/cable.h"

namespace lptprog {

namespace {

// RESET held this long before the chip is let run: a thousand register accesses on the parallel
// port, the only settling time it has ever had.
constexpr std::uint64_t SETTLE_BEFORE_RUN_NS = 1'000'000;

// The one thing that must stay reachable from namespace scope: the handler is called without
// arguments, after the program's own calls have ended.
Link* exit_link = nullptr;

void run_exit_handler()
{
    if (exit_link != nullptr) release_reset(*exit_link);
}

}  // namespace

void release_reset(Link& link)
{
    if (!link.located()) return;
    if (link.reset_held_at_end) {
        link.hold_reset();
        return;
    }
    if (link.hold_reset(SETTLE_BEFORE_RUN_NS)) link.release_reset();
}

void release_reset_before_exit(Link& link)
{
    release_reset(link);
    if (exit_link == &link) exit_link = nullptr;
}

void register_exit_handler(Link& link)
{
    exit_link = &link;
    std::atexit(run_exit_handler);
}

}  // namespace lptprog

#include "link/exit_handler.h"

#include <cstdlib>

#include "link/cable.h"

namespace lptprog {

namespace {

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
    if (link.hold_reset) {
        assert_reset(link);
        return;
    }
    // The 1000 writes are the only settling time before the chip is let run.
    for (int i = 0; i < 1000; ++i) assert_reset(link);
    link.cable.release_reset();
}

void register_exit_handler(Link& link)
{
    exit_link = &link;
    std::atexit(run_exit_handler);
}

}  // namespace lptprog

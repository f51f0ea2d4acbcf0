#include "port_linux/board_cable.h"

#include <utility>

#include "port_policy/lpt_report.h"
#include "process/stop_signals.h"

namespace lptprog {

namespace {
constexpr std::uint64_t ACCESS_NS = 1000;
}  // namespace

BoardCable::BoardCable(Host& host, Reporter& reporter, std::string program_name, int lpt)
    : host_(host), reporter_(reporter), program_name_(std::move(program_name)), lpt_(lpt)
{
}

std::string BoardCable::unreachable_report(int lpt)
{
    if (lpt != lpt_ || reason_.empty()) return {};
    return lpt_report(program_name_, lpt, location(lpt), reason_);
}

// Each call lasts an access's time, as on the parallel port: the exit handler's thousand calls
// still give the chip a millisecond before it is let run.
void BoardCable::hold_reset()
{
    set_reset(false);
    pause(1);
}

void BoardCable::release_reset()
{
    set_reset(true);
    pause(1);
}

Answer BoardCable::exchange(const Instruction& instruction)
{
    Answer answer{};
    exchange_batch(&instruction, &answer, 1);
    return answer;
}

void BoardCable::pause(std::int64_t accesses)
{
    if (accesses <= 0) return;
    wait_until(host_.monotonic_ns() + static_cast<std::uint64_t>(accesses) * ACCESS_NS);
}

void BoardCable::wait_until(std::uint64_t deadline_ns)
{
    do {
        stop_if_signalled();
    } while (host_.monotonic_ns() < deadline_ns);
}

void BoardCable::give_up(const std::string& reason)
{
    close_devices();
    reason_ = reason;
}

void BoardCable::failed(const std::string& reason)
{
    give_up(reason);
    if (!in_run_) return;
    reporter_.error("%s\n", lpt_report(program_name_, lpt_, location(lpt_), reason_).c_str());
}

}  // namespace lptprog

#include "port_linux/board_cable.h"

#include <utility>

#include "port_policy/lpt_report.h"

namespace lptprog {

BoardCable::BoardCable(Host& host, std::string program_name, int lpt)
    : host_(host), program_name_(std::move(program_name)), lpt_(lpt)
{
}

std::string BoardCable::unreachable_report()
{
    if (reason_.empty()) return {};
    return lpt_report(program_name_, lpt_, location(), reason_);
}

bool BoardCable::hold_reset(std::uint64_t hold_ns)
{
    return set_reset(false) && pause(hold_ns);
}

bool BoardCable::release_reset()
{
    return set_reset(true);
}

bool BoardCable::pause(std::uint64_t span_ns)
{
    return span_ns == 0 || wait_until(host_.monotonic_ns() + span_ns);
}

bool BoardCable::wait_until(std::uint64_t deadline_ns)
{
    while (host_.monotonic_ns() < deadline_ns) {
    }
    return true;
}

bool BoardCable::give_up(const std::string& reason)
{
    close_devices();
    reason_ = reason;
    return false;
}

Cable* BoardCableSearch::probe(int lpt, std::string& location)
{
    if (lpt != cable_.lpt()) return ports_.probe(lpt, location);
    if (!cable_.reachable()) return nullptr;
    location = cable_.location();
    return &cable_;
}

std::string BoardCableSearch::unreachable_report(int lpt)
{
    return lpt == cable_.lpt() ? cable_.unreachable_report() : ports_.unreachable_report(lpt);
}

}  // namespace lptprog

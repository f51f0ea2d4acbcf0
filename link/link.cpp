#include "link/link.h"

#include <algorithm>
#include <utility>

#include "process/stop_signals.h"

namespace lptprog {

namespace {
// The longest the cable waits between two looks for a stop signal.
constexpr std::uint64_t WAIT_SLICE_NS = 1'000'000;
}  // namespace

Link::Link(CableSearch& cable_search, Reporter& run_reporter, std::string program_name)
    : search(cable_search), reporter(run_reporter), program_name_(std::move(program_name))
{
}

void Link::use_cable(Cable& cable, int lpt, const std::string& location)
{
    cable_ = &cable;
    cable_lpt = lpt;
    cable_name_ = "LPT" + std::to_string(lpt) + " (" + location + ")";
    failed_ = false;
}

bool Link::usable()
{
    if (cable_ == nullptr || failed_) return false;
    stop_if_signalled();
    return true;
}

bool Link::kept(bool succeeded)
{
    if (succeeded) return true;
    failed_ = true;
    reporter.error("%s: %s: %s\n", program_name_.c_str(), cable_name_.c_str(),
                   cable_->failure().c_str());
    return false;
}

bool Link::hold_reset(std::uint64_t hold_ns)
{
    return usable() && kept(cable_->hold_reset(hold_ns));
}

bool Link::release_reset()
{
    return usable() && kept(cable_->release_reset());
}

bool Link::resynchronise(std::uint64_t settle_ns)
{
    return usable() && kept(cable_->resynchronise(settle_ns));
}

std::size_t Link::batch_limit() const
{
    return cable_ == nullptr ? 1 : std::max<std::size_t>(cable_->batch_limit(), 1);
}

bool Link::exchange(const Instruction* instructions, Answer* answers, std::size_t count)
{
    // Nothing answers on a cable that cannot be used: MISO floats high.
    if (!usable() || !kept(cable_->exchange(instructions, answers, count))) {
        for (std::size_t i = 0; i < count; ++i) answers[i].fill(0xFF);
        return false;
    }
    return true;
}

bool Link::set_sck_phase_ns(std::uint64_t phase_ns)
{
    return usable() && kept(cable_->set_sck_phase_ns(phase_ns));
}

bool Link::pause(std::uint64_t span_ns)
{
    while (span_ns > 0) {
        const std::uint64_t slice = std::min(span_ns, WAIT_SLICE_NS);
        if (!usable() || !kept(cable_->pause(slice))) return false;
        span_ns -= slice;
    }
    return usable();
}

bool Link::wait_until(std::uint64_t deadline_ns)
{
    for (;;) {
        if (!usable()) return false;
        const std::uint64_t now = cable_->now_ns();
        if (now >= deadline_ns) return true;
        if (!kept(cable_->wait_until(std::min(deadline_ns, now + WAIT_SLICE_NS)))) return false;
    }
}

void report_cable_failure(Reporter& reporter, const std::string& what)
{
    reporter.error("Error! %s: the cable failed\n", what.c_str());
}

}  // namespace lptprog

// One LPT number given to a cable of its own (a board's SPI controller), every other one to the
// cable on the host's ports as they are: the search goes over both, and the run goes on with
// the one it found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "port/cable.h"

namespace lptprog {

class CableBeside final : public Cable {
public:
    // `own` answers as LPT `lpt`; `others` as every other LPT.
    CableBeside(Cable& own, int lpt, Cable& others) : own_(own), lpt_(lpt), others_(others) {}
    CableBeside(const CableBeside&) = delete;
    CableBeside& operator=(const CableBeside&) = delete;

    bool probe(int lpt) override { return cable_of(lpt).probe(lpt); }
    std::string location(int lpt) override { return cable_of(lpt).location(lpt); }
    std::string unreachable_report(int lpt) override
    {
        return cable_of(lpt).unreachable_report(lpt);
    }
    std::vector<std::string> unsearched_reports() override { return others_.unsearched_reports(); }
    void use(int lpt) override
    {
        found_ = &cable_of(lpt);
        found_->use(lpt);
    }

    void hold_reset() override { found_->hold_reset(); }
    void release_reset() override { found_->release_reset(); }
    void resynchronise(std::int64_t settle_accesses) override
    {
        found_->resynchronise(settle_accesses);
    }
    Answer exchange(const Instruction& instruction) override
    {
        return found_->exchange(instruction);
    }
    std::size_t batch_limit() const override { return found_->batch_limit(); }
    void exchange_batch(const Instruction* instructions, Answer* answers,
                        std::size_t count) override
    {
        found_->exchange_batch(instructions, answers, count);
    }
    // The phase holds on both, whichever the search finds.
    void set_sck_phase_ns(std::uint64_t phase_ns) override
    {
        own_.set_sck_phase_ns(phase_ns);
        others_.set_sck_phase_ns(phase_ns);
    }

    void pause(std::int64_t accesses) override { found_->pause(accesses); }
    void wait_until(std::uint64_t deadline_ns) override { found_->wait_until(deadline_ns); }
    std::uint64_t now_ns() override { return found_->now_ns(); }

private:
    Cable& cable_of(int lpt) { return lpt == lpt_ ? own_ : others_; }

    Cable& own_;
    const int lpt_;
    Cable& others_;
    // The host's ports until the search has found the cable.
    Cable* found_ = &others_;
};

}  // namespace lptprog

// What the cables that stand in for one LPT through a device of their own (a board's SPI
// controller, a USB adapter) share: the LPT they stand in for, every wait on the host's clock,
// RESET calls that each last an access as on the parallel port, and how a failure is kept for the
// search or, once the run uses the cable, reported at once in one line on the error stream.
#pragma once

#include <cstdint>
#include <string>

#include "port/cable.h"
#include "port_linux/host.h"
#include "process/reporter.h"

namespace lptprog {

class BoardCable : public Cable {
public:
    bool probe(int lpt) override { return lpt == lpt_ && reachable(); }
    std::string unreachable_report(int lpt) override;
    void use(int lpt) override { in_run_ = lpt == lpt_; }

    void hold_reset() override;
    void release_reset() override;
    // One instruction is a batch of one.
    Answer exchange(const Instruction& instruction) override;

    void pause(std::int64_t accesses) override;
    void wait_until(std::uint64_t deadline_ns) override;
    std::uint64_t now_ns() override { return host_.monotonic_ns(); }

    // The LPT number that the cable stands in for.
    int lpt() const { return lpt_; }

protected:
    // Failures are reported through `reporter`, in lines that begin with `program_name`.
    BoardCable(Host& host, Reporter& reporter, std::string program_name, int lpt);

    // Opens the cable's devices on first need; whether the cable can be used.
    virtual bool reachable() = 0;
    // Sets RESET, with a call only when the line moves.
    virtual void set_reset(bool high) = 0;
    // Hands the devices back: the cable makes no call from now on.
    virtual void close_devices() = 0;

    // The cable cannot be used, for `reason`, which the search reports.
    void give_up(const std::string& reason);
    // The same, and said at once when the run uses the cable: the operator would otherwise see
    // only a byte that does not verify.
    void failed(const std::string& reason);

    Host& host_;

private:
    Reporter& reporter_;
    const std::string program_name_;
    const int lpt_;
    std::string reason_;
    bool in_run_ = false;
};

}  // namespace lptprog

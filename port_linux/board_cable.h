// What the cables with a device of their own (a board's SPI controller, a USB adapter) share:
// the LPT number they stand in for, every wait on the host's clock, and the reason they cannot
// be used, kept for the search and for the link, which reports it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "port/cable.h"
#include "port/cable_search.h"
#include "port_linux/host.h"

namespace lptprog {

class BoardCable : public Cable {
public:
    bool hold_reset(std::uint64_t hold_ns) override;
    bool release_reset() override;

    bool pause(std::uint64_t span_ns) override;
    bool wait_until(std::uint64_t deadline_ns) override;
    std::uint64_t now_ns() override { return host_.monotonic_ns(); }
    std::string failure() override { return reason_; }

    // Opens the cable's devices on first need; whether the cable can be used.
    virtual bool reachable() = 0;
    // Where the cable is, for "Found LPTn (...)": "SPI spidev0.0".
    virtual std::string location() = 0;

    // The LPT number that the cable stands in for.
    int lpt() const { return lpt_; }
    // Why the cable could not be reached, in the search's line; empty while it can be.
    std::string unreachable_report();

protected:
    // The search's line begins with `program_name`.
    BoardCable(Host& host, std::string program_name, int lpt);

    // Sets RESET, with a call only when the line moves.
    virtual bool set_reset(bool high) = 0;
    // Hands the devices back: the cable makes no call from now on.
    virtual void close_devices() = 0;

    // The cable cannot be used, for `reason`: false, for the call that failed to return.
    bool give_up(const std::string& reason);

    Host& host_;

private:
    const std::string program_name_;
    const int lpt_;
    std::string reason_;
};

// The search with a board's cable standing in for its LPT number: that number finds the cable,
// every other one the host's parallel ports beside it.
class BoardCableSearch final : public CableSearch {
public:
    BoardCableSearch(BoardCable& cable, CableSearch& ports) : cable_(cable), ports_(ports) {}

    Cable* probe(int lpt, std::string& location) override;
    std::string unreachable_report(int lpt) override;
    std::vector<std::string> unsearched_reports() override { return ports_.unsearched_reports(); }

private:
    BoardCable& cable_;
    CableSearch& ports_;
};

}  // namespace lptprog

// Holds each register access of the real backends to one microsecond, the pace of the ISA bus
// on which the program's delay counts rest, however fast the host reaches the port.
#pragma once

#include <cstdint>

#include "port/host.h"

namespace lptprog {

class AccessPacer {
public:
    static constexpr std::uint64_t ACCESS_NS = 1000;

    explicit AccessPacer(Host& host) : host_(host) {}

    // Marks the start of an access: call it just before the access.
    void start();
    // Busy-waits until the access has lasted its microsecond; an access that took longer is
    // left as it is. No sleep: the program's timing model is one access, one microsecond.
    void finish();

private:
    Host& host_;
    std::uint64_t start_ns_ = 0;
    // When the previous access ended, as scheduled rather than as last seen on the clock.
    std::uint64_t end_ns_ = 0;
};

}  // namespace lptprog

// The programming cable and its target on a port of the fake host. The target keeps time by the
// host's fake monotonic clock, so its write cycle lasts 4 ms of that clock however fast the port
// is reached: what decides whether the program's waits are long enough on a real PC.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "sim/chip.h"
#include "sim/target.h"
#include "tests/fake_host.h"

namespace lptprog::test {

// The target's serial pins, whatever drives them: a parallel port's data register or GPIO lines.
class TargetOnPins {
public:
    explicit TargetOnPins(const bench::Chip& chip = bench::Chip{}) : target_(chip, {}) {}

    // The levels of RESET, SCK and MOSI as they now stand; `now_ns` is the host's clock.
    void drive(bool reset, bool sck, bool mosi, std::uint64_t now_ns)
    {
        // A change that moves RESET and SCK together is taken as RESET first.
        if (reset != reset_) {
            target_.reset_edge(reset);
            log_edge(reset ? "+" : "-");
        }
        reset_ = reset;
        mosi_ = mosi;
        if (sck == sck_) return;
        sck_ = sck;
        if (sck && sck_rises_missed > 0) {
            // The chip stays at SCK low, so the falling edge after it is none to it either.
            --sck_rises_missed;
        } else if (sck) {
            target_.sck_rising(mosi, now_ns);
            log_edge(mosi ? "1" : "0");
        } else {
            target_.sck_falling(now_ns);
        }
    }

    // The next this many rising SCK edges do not reach the chip, as a glitch on the line can hide
    // one: each leaves the chip a bit behind the programmer's bytes until its framing restarts.
    int sck_rises_missed = 0;
    // When set, every edge that reaches the chip is appended to this file: "+" and "-" for RESET
    // rising and falling, "0" or "1" for SCK rising with MOSI's level. The child of a death test
    // tells its parent what the chip saw.
    std::string edge_log;

    bool miso() const { return target_.miso(); }
    bool reset() const { return reset_; }
    bool sck() const { return sck_; }
    bool mosi() const { return mosi_; }
    const bench::Chip& chip() const { return target_.chip(); }

private:
    void log_edge(const char* edge) const
    {
        if (edge_log.empty()) return;
        if (std::FILE* log = std::fopen(edge_log.c_str(), "a")) {
            std::fputs(edge, log);
            std::fclose(log);
        }
    }

    bench::Target target_;
    // The target powers up with RESET held low and SCK low.
    bool reset_ = false;
    bool sck_ = false;
    bool mosi_ = false;
};

class CableOnFakePort final : public FakeWiring {
public:
    explicit CableOnFakePort(const bench::Chip& chip = bench::Chip{}) : pins_(chip) {}

    void data_written(std::uint8_t data, std::uint64_t now_ns) override
    {
        pins_.drive((data & RESET) != 0, (data & SCK) != 0, (data & MOSI) != 0, now_ns);
    }

    void control_written(std::uint8_t control) override { control_ = control; }

    std::uint8_t status() override
    {
        // Bits 0-3 and 6 float high; BUSY is tied so that it reads 0.
        std::uint8_t value = 0x4F;
        if (pins_.miso()) value |= 0x10;  // Select, pin 13
        // Auto Feed (pin 14), inverted by the port, loops back to Paper End (pin 12).
        if ((control_ & 0x02) == 0) value |= 0x20;
        return value;
    }

    const bench::Chip& chip() const { return pins_.chip(); }
    TargetOnPins& pins() { return pins_; }

private:
    static constexpr std::uint8_t RESET = 0x01;
    static constexpr std::uint8_t SCK = 0x02;
    static constexpr std::uint8_t MOSI = 0x04;

    TargetOnPins pins_;
    // parport_pc leaves control at 0x0C.
    std::uint8_t control_ = 0x0C;
};

}  // namespace lptprog::test

// A port that records every access on its way to another port (or to nothing), so a test can
// check exact access sequences.
#pragma once

#include <cstdint>
#include <vector>

#include "port/port.h"

namespace lptprog::test {

struct PortAccess {
    bool is_write;
    std::uint16_t address;
    std::uint8_t value;  // written, or read back

    bool operator==(const PortAccess& other) const
    {
        return is_write == other.is_write && address == other.address && value == other.value;
    }
};

class RecordingPort final : public Port {
public:
    // Without an inner port, reads answer `idle_value` and writes go nowhere.
    explicit RecordingPort(Port* inner = nullptr, std::uint8_t idle_value = 0xFF)
        : inner_(inner), idle_value_(idle_value)
    {
    }

    std::uint8_t read(std::uint16_t address) override
    {
        const std::uint8_t value = inner_ != nullptr ? inner_->read(address) : idle_value_;
        log.push_back({false, address, value});
        return value;
    }

    void write(std::uint16_t address, std::uint8_t value) override
    {
        if (inner_ != nullptr) inner_->write(address, value);
        log.push_back({true, address, value});
    }

    // Passed on to the inner port, which paces; without one there is nothing to pace.
    void set_sck_phase_ns(std::uint64_t phase_ns) override
    {
        if (inner_ != nullptr) inner_->set_sck_phase_ns(phase_ns);
    }

    // The inner port's clock; without one, a microsecond per access as on the bench.
    std::uint64_t monotonic_ns() override
    {
        return inner_ != nullptr ? inner_->monotonic_ns() : log.size() * 1000;
    }

    std::vector<std::uint8_t> writes_to(std::uint16_t address) const
    {
        std::vector<std::uint8_t> values;
        for (const PortAccess& access : log) {
            if (access.is_write && access.address == address) values.push_back(access.value);
        }
        return values;
    }

    std::size_t reads_of(std::uint16_t address) const
    {
        std::size_t count = 0;
        for (const PortAccess& access : log) count += !access.is_write && access.address == address;
        return count;
    }

    std::vector<PortAccess> log;

private:
    Port* inner_;
    std::uint8_t idle_value_;
};

}  // namespace lptprog::test

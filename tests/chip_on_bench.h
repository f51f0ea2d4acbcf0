// A chip on the simulated bench with every port access recorded, and the recorded accesses read
// back as what the chip saw: instructions sent, busy waits and other data-register writes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "device/programming_mode.h"
#include "link/cable.h"
#include "sim/bench.h"
#include "tests/link_on_port.h"
#include "tests/recording_port.h"
#include "ui/program.h"

namespace lptprog::test {

// The device-code reads that follow every successful entry into programming mode, as events.
inline const std::vector<std::string> CODES_READ = {"30 00 00 00", "30 00 01 00", "30 00 02 00"};

// The accesses as events, in order: "ac 53 00 00" for each instruction (the bytes sent),
// "delay 4" for each run of control-register reads (in delay units), and "write 01" for each
// data-register write that is not part of clocking a bit (RESET pulses, extra SCK pulses).
inline std::vector<std::string> port_events(const std::vector<PortAccess>& log, std::uint16_t base,
                                            std::int32_t factor)
{
    const auto is_data_write = [&](std::size_t i, bool sck) {
        return i < log.size() && log[i].is_write && log[i].address == base &&
               ((log[i].value & SCK) != 0) == sck;
    };
    const auto is_delay_read = [&](std::size_t i) {
        return !log[i].is_write && log[i].address == base + ctrl_offset;
    };
    std::vector<std::string> events;
    char text[32];
    int bits = 0;
    std::uint8_t bytes[4] = {};
    for (std::size_t i = 0; i < log.size();) {
        if (is_delay_read(i)) {
            std::size_t reads = 0;
            for (; i < log.size() && is_delay_read(i); ++i) ++reads;
            std::snprintf(text, sizeof text, "delay %ld", static_cast<long>(reads / factor));
            events.push_back(text);
        } else if (is_data_write(i, false) && is_data_write(i + 1, true) && i + 3 < log.size() &&
                   !log[i + 2].is_write && log[i + 2].address == base + status_offset &&
                   is_data_write(i + 3, false)) {
            // One bit: MOSI set up, SCK up (the chip samples MOSI), MISO read, SCK down.
            if (log[i + 1].value & MOSI) bytes[bits / 8] |= 0x80 >> (bits % 8);
            if (++bits == 32) {
                std::snprintf(text, sizeof text, "%02x %02x %02x %02x", bytes[0], bytes[1],
                              bytes[2], bytes[3]);
                events.push_back(text);
                bits = 0;
                for (std::uint8_t& byte : bytes) byte = 0;
            }
            i += 4;
        } else {
            if (log[i].is_write && log[i].address == base) {
                std::snprintf(text, sizeof text, "write %02x", log[i].value);
                events.push_back(text);
            }
            ++i;
        }
    }
    return events;
}

// The program at start-up, its port on a bench whose cable (LPT1) is already located.
class ChipOnBench : public ::testing::Test {
protected:
    static constexpr std::uint16_t BASE = 0x378;

    void SetUp() override
    {
        place_cable(link, cable, BASE);
        // Every count of delay units shows as that many reads.
        link.delay_factor = 1;
    }

    // Puts the chip into programming mode, its part taken by the program, and forgets the
    // accesses that took.
    void enter_programming_mode()
    {
        const std::optional<DeviceCodes> codes =
            enable_programming(link, codes_entering_without_echo());
        ASSERT_TRUE(codes);
        program.take_answer(*codes);
        recorder.log.clear();
    }

    std::vector<std::string> events() const
    {
        return port_events(recorder.log, BASE, link.delay_factor);
    }

    bench::Bench bench{bench::BenchConfig{}};
    RecordingPort recorder{&bench};
    Reporter reporter;
    RegisterCable cable{recorder, reporter};
    Program program{cable, reporter, "lptprog", EepromWrite::EVERY_BYTE};
    Link& link = program.link;
};

}  // namespace lptprog::test

// A chip in programming mode on a bench built for one test (its faults and contents), with every
// port access from there on recorded.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "device/programming_mode.h"
#include "link/cable.h"
#include "sim/bench.h"
#include "tests/chip_on_bench.h"
#include "tests/link_on_port.h"
#include "tests/recording_port.h"
#include "ui/program.h"

namespace lptprog::test {

struct ProgrammingBench {
    static constexpr std::uint16_t BASE = 0x378;

    // The program at start-up with the cable on LPT1 located, `factor` reads per delay unit.
    explicit ProgrammingBench(const bench::BenchConfig& config = {}, const bench::Chip& chip = {},
                              std::int32_t factor = 1)
        : bench(config, chip)
    {
        place_cable(link, cable, BASE);
        link.delay_factor = factor;
        const std::optional<DeviceCodes> codes =
            enable_programming(link, codes_entering_without_echo());
        EXPECT_TRUE(codes);
        if (codes) program.take_answer(*codes);
        recorder.log.clear();
    }

    std::vector<std::string> events() const
    {
        return port_events(recorder.log, BASE, link.delay_factor);
    }

    bench::Bench bench;
    RecordingPort recorder{&bench};
    Reporter reporter;
    RegisterCable cable{recorder, reporter};
    Program program{cable, reporter, "lptprog", EepromWrite::EVERY_BYTE};
    Link& link = program.link;
};

inline bench::BenchConfig stuck_flash_at(std::size_t address)
{
    bench::BenchConfig config;
    config.target_faults.stuck_flash.set(address);
    return config;
}

}  // namespace lptprog::test

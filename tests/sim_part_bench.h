// A bench whose target is a chip of a given part, driven through the port seam as the programmer
// drives it, with the instructions the part tests send again and again.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>

#include "port/port.h"
#include "sim/bench.h"
#include "sim/part.h"
#include "tests/sim_test_cable.h"

namespace lptprog::test {

// Longer than any part's longest self-timed operation (45 ms).
constexpr std::uint64_t SETTLE = 50000;

inline const bench::Part& part_named(const char* name)
{
    const bench::Part* part = bench::find_part(name);
    EXPECT_NE(part, nullptr) << name << " is not a part of the bench";
    return part != nullptr ? *part : bench::default_part();
}

class PartBench : public ::testing::Test {
protected:
    // A new bench with a chip of the part, or the chip given, in programming mode.
    void start(const char* part_name, const bench::BenchConfig& config = {})
    {
        start(bench::Chip(part_named(part_name)), config);
    }
    void start(const bench::Chip& chip, const bench::BenchConfig& config = {})
    {
        bench_ = std::make_unique<bench::Bench>(config, chip);
        // Each SCK phase lasts two of the chip's cycles at least: more than two accesses only on
        // a chip slower than 1 MHz.
        bench_->set_sck_phase_ns((2'000'000'000 + bench_->target_clock_hz() - 1) /
                                 bench_->target_clock_hz());
        cable_.emplace(*bench_);
        enter(chip.part());
    }

    // Programming enable once after a RESET pulse. Parts that echo it must answer 0x53.
    void enter(const bench::Part& part)
    {
        cable_->reset_pulse();
        const Instruction answer = cable_->send({0xAC, 0x53, 0x00, 0x00});
        if (part.protocol.echoes_enable) {
            ASSERT_EQ(answer[2], 0x53) << part.name;
        }
    }

    bench::Chip& chip() { return bench_->chip(); }

    static Instruction with_address(std::uint8_t op, std::uint32_t address, std::uint8_t data = 0)
    {
        return {op, static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address),
                data};
    }

    // The fourth byte of an instruction.
    std::uint8_t ask(const Instruction& instruction) { return cable_->send(instruction)[3]; }
    std::uint8_t read(std::uint8_t op, std::uint32_t address)
    {
        return ask(with_address(op, address));
    }
    std::uint16_t flash_word(std::uint32_t address)
    {
        return static_cast<std::uint16_t>(read(0x28, address) << 8 | read(0x20, address));
    }

    // Sends the instruction and lets whatever it started run out.
    void settle(const Instruction& instruction)
    {
        cable_->send(instruction);
        cable_->wait(SETTLE);
    }

    // Loads a word into the page buffer, low byte first.
    void load_word(std::uint32_t offset, std::uint16_t word)
    {
        cable_->send(with_address(0x40, offset, static_cast<std::uint8_t>(word)));
        cable_->send(with_address(0x48, offset, static_cast<std::uint8_t>(word >> 8)));
    }

    // The answer to probe when its third byte comes in `offset` accesses after the last bit of
    // `operation`, the instruction that starts a self-timed operation.
    Instruction probe_after(const Instruction& operation, std::uint64_t offset,
                            const Instruction& probe)
    {
        const std::uint64_t last_bit = bench_->now() + TestCable::LAST_BIT_IN;
        cable_->send(operation);
        cable_->wait(last_bit + offset - TestCable::THIRD_BYTE_IN - bench_->now());
        return cable_->send(probe);
    }

    std::unique_ptr<bench::Bench> bench_;
    // On the bench in use.
    std::optional<TestCable> cable_;
};

}  // namespace lptprog::test

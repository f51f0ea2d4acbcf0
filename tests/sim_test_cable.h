// Clocks the bench through the port seam exactly as the programming cable is driven, so the
// bench tests see what the programmer will see.
#pragma once

#include <array>
#include <cstdint>

#include "port/port.h"

namespace lptprog::test {

using Instruction = std::array<std::uint8_t, 4>;

class TestCable {
public:
    explicit TestCable(Port& port, std::uint16_t base = 0x378) : port_(port), base_(base) {}

    // MSB first: MOSI set with SCK low, SCK up, MISO read, SCK down.
    std::uint8_t shift_byte(std::uint8_t value)
    {
        std::uint8_t received = 0;
        for (int bit = 7; bit >= 0; --bit) {
            const std::uint8_t mosi = ((value >> bit) & 1) != 0 ? MOSI : 0x00;
            port_.write(base_, mosi);
            port_.write(base_, mosi | SCK);
            if ((port_.read(base_ + 1) & MISO) != 0)
                received |= static_cast<std::uint8_t>(1 << bit);
            port_.write(base_, mosi);
        }
        return received;
    }

    Instruction send(const Instruction& bytes)
    {
        Instruction answer{};
        for (std::size_t i = 0; i < bytes.size(); ++i) answer[i] = shift_byte(bytes[i]);
        return answer;
    }

    void reset_pulse()
    {
        port_.write(base_, 0x00);
        port_.write(base_, RESET);
        port_.write(base_, 0x00);
    }

    void release_reset() { port_.write(base_, RESET); }

    void sck_pulse()
    {
        port_.write(base_, SCK);
        port_.write(base_, 0x00);
    }

    // A busy wait as the programmer's delay does it: control-register reads, one access each.
    void wait(std::uint64_t accesses)
    {
        for (std::uint64_t i = 0; i < accesses; ++i) static_cast<void>(port_.read(base_ + 2));
    }

    // The programming-enable retry loop: up to `attempts` tries with an SCK pulse after each
    // failed one. Returns the attempt that got 0x53 back, or 0 if none did.
    int try_enable(int attempts = 10)
    {
        for (int attempt = 1; attempt <= attempts; ++attempt) {
            if (send({0xAC, 0x53, 0x00, 0x00})[2] == 0x53) return attempt;
            sck_pulse();
        }
        return 0;
    }

    int enable()
    {
        reset_pulse();
        return try_enable();
    }

    // Accesses of one instruction: per bit three data writes and one status read.
    static constexpr std::uint64_t INSTRUCTION_ACCESSES = 32 * 4;
    // The access of an instruction at which its third byte is complete: the 24th SCK rise.
    static constexpr std::uint64_t THIRD_BYTE_IN = 23 * 4 + 2;
    // The access of an instruction that raises SCK for its last bit.
    static constexpr std::uint64_t LAST_BIT_IN = 31 * 4 + 2;

private:
    static constexpr std::uint8_t RESET = 0x01;
    static constexpr std::uint8_t SCK = 0x02;
    static constexpr std::uint8_t MOSI = 0x04;
    static constexpr std::uint8_t MISO = 0x10;

    Port& port_;
    const std::uint16_t base_;
};

}  // namespace lptprog::test

#include "sim/target.h"

#include "sim/fuses.h"

namespace bench {

Target::Target(const Chip& chip, const TargetFaults& faults, std::uint64_t xtal_hz)
    : chip_(chip), faults_(faults), first_bit_((9 - faults.sync_attempt) % 8), xtal_hz_(xtal_hz)
{
    enter_reset();
}

void Target::reset_edge(bool high)
{
    if (high) {
        mode_ = Mode::RUNNING;
        return;
    }
    enter_reset();
}

// RESET held low: the device forgets any earlier mode and waits for the handshake again, unless
// its fuses made RESET something else, so that it keeps running.
void Target::enter_reset()
{
    // The fuses take effect when the chip is reset.
    clock_hz_ = fuse_clock_hz(chip_, xtal_hz_);
    if (!serial_programming_enabled(chip_)) {
        mode_ = Mode::RUNNING;
        return;
    }
    mode_ = Mode::WAITING;
    restart_framing();
    byte_mode_.restart();
    page_mode_.restart();
}

// Out of step by k bits, the device completes its bytes k bits early; every extra SCK pulse of
// the programmer then moves the framing by one bit, so attempt 9 - k is the first in step.
void Target::restart_framing()
{
    bit_count_ = first_bit_;
    input_ = 0;
    output_ = 0;
    byte_done_ = false;
    after_ac_ = false;
    byte_index_ = 0;
}

bool Target::sck_seen(bool high, std::uint64_t now_ns)
{
    // Two cycles, rounded up to the nanosecond.
    const std::uint64_t shortest_ns = (2'000'000'000 + clock_hz_ - 1) / clock_hz_;
    const bool too_soon = sck_edge_before_ && now_ns - last_sck_edge_ns_ < shortest_ns;
    last_sck_edge_ns_ = now_ns;
    sck_edge_before_ = true;
    // A missed edge leaves the chip on the level before it, so the edge back is no edge to it.
    if (too_soon || high == sck_) return false;
    sck_ = high;
    return true;
}

// MOSI is sampled on the rising edge; a byte is complete with its eighth rising edge.
void Target::sck_rising(bool mosi, std::uint64_t now_ns)
{
    if (!sck_seen(true, now_ns) || mode_ == Mode::RUNNING) return;
    // Write cycles are timed in microseconds.
    const std::uint64_t now = now_ns / 1000;
    input_ = static_cast<std::uint8_t>((input_ << 1) | (mosi ? 1 : 0));
    if (++bit_count_ < 8) return;
    bit_count_ = 0;
    next_output_ = take_byte(input_, now);
    byte_done_ = true;
}

// MISO changes on the falling edge: the next bit of the output byte, or the first bit of the next
// answer once a byte is complete, so that it is valid before the next byte's first rising edge.
void Target::sck_falling(std::uint64_t now_ns)
{
    if (!sck_seen(false, now_ns) || mode_ == Mode::RUNNING) return;
    if (byte_done_) {
        output_ = next_output_;
        byte_done_ = false;
    } else {
        output_ = static_cast<std::uint8_t>(output_ << 1);
    }
}

// A device code the chip answers goes out as the fault's code instead; a read that answers no
// code (the echo of a read-locked AT90S) is left alone.
std::uint8_t Target::replaced_device_code(std::uint8_t answer) const
{
    if (!faults_.device_codes || instruction_[0] != READ_DEVICE_CODE) return answer;
    const std::size_t index = instruction_[2] & 0x03;
    const Part& part = chip_.part();
    if (index >= part.signature.size() || answer != part.signature[index]) return answer;
    return (*faults_.device_codes)[index];
}

// Returns the byte that goes out while the next byte comes in.
std::uint8_t Target::take_byte(std::uint8_t received, std::uint64_t now)
{
    if (mode_ == Mode::WAITING) {
        // The AT90S1200 answers 0x00 all through the handshake.
        const bool echoes = chip_.part().protocol.echoes_enable;
        if (after_ac_ && received == PROGRAMMING_ENABLE_2) {
            // The handshake bytes are the first two of the programming-enable instruction.
            mode_ = Mode::PROGRAMMING;
            instruction_[0] = PROGRAMMING_ENABLE_1;
            instruction_[1] = PROGRAMMING_ENABLE_2;
            byte_index_ = 2;
            return echoes ? PROGRAMMING_ENABLE_2 : 0x00;
        }
        after_ac_ = received == PROGRAMMING_ENABLE_1;
        return after_ac_ && echoes ? PROGRAMMING_ENABLE_1 : 0x00;
    }
    // In programming mode every byte is echoed one byte late.
    instruction_[byte_index_++] = received;
    std::uint8_t answer = received;
    const bool page_mode = chip_.part().page_mode();
    // What a read answers is fixed once its third byte is in.
    if (byte_index_ == 3) {
        answer = page_mode ? page_mode_.answer(chip_, instruction_, now)
                           : byte_mode_.answer(chip_, instruction_, now);
        answer = replaced_device_code(answer);
    }
    // Instructions take effect with their last bit.
    if (byte_index_ == 4) {
        if (page_mode) {
            page_mode_.execute(chip_, faults_, instruction_, now);
        } else {
            byte_mode_.execute(chip_, faults_, instruction_, now);
        }
        byte_index_ = 0;
    }
    return answer;
}

}  // namespace bench

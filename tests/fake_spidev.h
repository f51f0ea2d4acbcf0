// An spidev device of the fake host, answering as the kernel's spidev driver and SPI core do on a
// Raspberry Pi's controller: ENOTTY for a request that is not spidev's, the mode, bit order, word
// size and rate checked by spi_setup (EINVAL for mode bits or a word size the controller lacks),
// a message's transfers checked against the bounce buffer (each takes its length rounded up to
// the DMA alignment; EMSGSIZE past bufsiz) and then against the controller (EINVAL for a word size
// it lacks or a rate below its slowest; a rate above its fastest is lowered), and a message
// answered with the count of its bytes. The controller divides its core clock by an even number,
// so it rounds a rate down. Each byte is clocked into the target as the mode's clock polarity and
// phase move the lines, the fake host's clock advancing half an SCK period per edge, after a cost
// of its own for every message. RESET is the GPIO chip's line on the same target.
#pragma once

#include <linux/spi/spi.h>
#include <linux/spi/spidev.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <string>

#include "tests/fake_cable.h"
#include "tests/fake_host.h"
#include "tests/run_program.h"

namespace lptprog::test {

class FakeSpidev final : public FakeDevice {
public:
    static constexpr unsigned MAJOR = 153;

    // As /dev/spidev<bus>.<chip_select> under the host's /dev, with the spidev module's bufsiz
    // parameter under its /sys.
    FakeSpidev(FakeHost& host, int bus, int chip_select, TargetOnPins* target)
        : host_(host), target_(target)
    {
        host.add_device("/dev/spidev" + std::to_string(bus) + "." + std::to_string(chip_select),
                        *this, MAJOR, static_cast<unsigned>(bus * 8 + chip_select));
        set_bufsiz(4096);
    }

    void set_bufsiz(std::uint32_t size)
    {
        bufsiz = size;
        const std::string folder = host_.paths.sys + "/module/spidev/parameters";
        std::filesystem::create_directories(folder);
        write_file(folder + "/bufsiz", std::to_string(size) + "\n");
    }

    int open() override { return next_handle_++; }
    void close(int) override {}

    int ioctl(int, unsigned long request, void* argument, std::string& line) override
    {
        if (_IOC_TYPE(request) != SPI_IOC_MAGIC) return -ENOTTY;
        // Unbound from its controller: every call on an open descriptor says so.
        if (removed_after_messages != 0 && messages >= removed_after_messages) return -ESHUTDOWN;
        switch (request) {
            case SPI_IOC_RD_MODE:
                *static_cast<std::uint8_t*>(argument) = mode_ & MODE_MASK;
                return 0;
            case SPI_IOC_RD_MODE32:
                *static_cast<std::uint32_t*>(argument) = mode_ & MODE_MASK;
                return 0;
            case SPI_IOC_RD_LSB_FIRST:
                *static_cast<std::uint8_t*>(argument) = (mode_ & SPI_LSB_FIRST) != 0 ? 1 : 0;
                return 0;
            case SPI_IOC_RD_BITS_PER_WORD:
                *static_cast<std::uint8_t*>(argument) = bits_per_word_;
                return 0;
            case SPI_IOC_RD_MAX_SPEED_HZ:
                *static_cast<std::uint32_t*>(argument) = speed_hz_;
                return 0;
            case SPI_IOC_WR_MODE:
                return write_mode(*static_cast<std::uint8_t*>(argument), line);
            case SPI_IOC_WR_MODE32:
                return write_mode(*static_cast<std::uint32_t*>(argument), line);
            case SPI_IOC_WR_LSB_FIRST: {
                const std::uint32_t value = *static_cast<std::uint8_t*>(argument);
                line += " " + std::to_string(value);
                const std::uint32_t mode =
                    value != 0 ? mode_ | SPI_LSB_FIRST : mode_ & ~std::uint32_t{SPI_LSB_FIRST};
                if (const int error = setup(mode, bits_per_word_); error != 0) return error;
                mode_ = mode;
                return 0;
            }
            case SPI_IOC_WR_BITS_PER_WORD: {
                const std::uint8_t bits = *static_cast<std::uint8_t*>(argument);
                line += " " + std::to_string(bits);
                if (const int error = setup(mode_, bits); error != 0) return error;
                bits_per_word_ = bits == 0 ? 8 : bits;
                return 0;
            }
            case SPI_IOC_WR_MAX_SPEED_HZ: {
                const std::uint32_t speed = *static_cast<std::uint32_t*>(argument);
                line += " " + std::to_string(speed);
                if (speed == 0) return -EINVAL;
                if (const int error = setup(mode_, bits_per_word_); error != 0) return error;
                // spidev keeps the rate as asked; the controller's limits apply per transfer.
                speed_hz_ = speed;
                return 0;
            }
            default:
                return message(request, static_cast<const spi_ioc_transfer*>(argument), line);
        }
    }

    // The spidev module's bounce buffer, and the alignment of every transfer in it (arm64's).
    std::uint32_t bufsiz = 4096;
    std::uint32_t dma_alignment = 128;
    // The controller: its mode bits (the BCM2835's: no LSB first), its word sizes, its rates
    // (0: no limit) and the core clock it divides (0: any rate exactly).
    std::uint32_t mode_bits = SPI_CPOL | SPI_CPHA | SPI_CS_HIGH | SPI_NO_CS | SPI_3WIRE;
    std::uint32_t bits_per_word_mask = 1u << (8 - 1);
    std::uint32_t min_speed_hz = 0;
    std::uint32_t max_speed_hz = 125'000'000;
    std::uint64_t core_clock_hz = 250'000'000;
    // What a message costs before its first edge: the system call, the SPI core's queue and the
    // controller's start.
    std::uint64_t message_ns = 10'000;

    // When not 0: the device goes away (its controller unbound) after this many messages.
    std::uint64_t removed_after_messages = 0;

    // What went out: messages, their transfers, and the bits clocked.
    std::uint64_t messages = 0;
    std::uint64_t transfers = 0;
    std::uint64_t bits_clocked = 0;
    // The SCK rate of the last transfer that clocked, after the controller's rounding.
    std::uint64_t last_speed_hz = 0;

private:
    static constexpr std::uint32_t MODE_MASK = SPI_MODE_USER_MASK;

    int write_mode(std::uint32_t value, std::string& line)
    {
        line += " " + std::to_string(value);
        if ((value & ~MODE_MASK) != 0) return -EINVAL;
        const std::uint32_t mode = value | (mode_ & ~MODE_MASK);
        if (const int error = setup(mode, bits_per_word_); error != 0) return error;
        mode_ = mode;
        return 0;
    }

    // spi_setup: mode bits the controller lacks, and a word size it lacks.
    int setup(std::uint32_t mode, std::uint8_t bits_per_word) const
    {
        if ((mode & ~(mode_bits | SPI_CS_WORD)) != 0) return -EINVAL;
        if (bits_per_word != 0 && !word_size_known(bits_per_word)) return -EINVAL;
        return 0;
    }

    bool word_size_known(unsigned bits_per_word) const
    {
        return bits_per_word <= 32 && (bits_per_word_mask >> (bits_per_word - 1) & 1) != 0;
    }

    int message(unsigned long request, const spi_ioc_transfer* xfers, std::string& line)
    {
        if (_IOC_NR(request) != _IOC_NR(SPI_IOC_MESSAGE(0)) || _IOC_DIR(request) != _IOC_WRITE) {
            return -ENOTTY;
        }
        const std::uint32_t size = _IOC_SIZE(request);
        if (size % sizeof(spi_ioc_transfer) != 0) return -EINVAL;
        const std::uint32_t count = size / sizeof(spi_ioc_transfer);
        if (count == 0) return 0;
        if (xfers == nullptr) return -EFAULT;
        // spidev_message: the bounce buffers.
        std::uint64_t total = 0;
        std::uint64_t tx_total = 0;
        std::uint64_t rx_total = 0;
        for (std::uint32_t i = 0; i < count; ++i) {
            const spi_ioc_transfer& x = xfers[i];
            const std::uint64_t aligned =
                (x.len + dma_alignment - 1) / dma_alignment * dma_alignment;
            total += x.len;
            if (total > INT_MAX) return -EMSGSIZE;
            if (x.rx_buf != 0 && (rx_total += aligned) > bufsiz) return -EMSGSIZE;
            if (x.tx_buf != 0 && (tx_total += aligned) > bufsiz) return -EMSGSIZE;
        }
        // __spi_validate: each transfer against the controller.
        for (std::uint32_t i = 0; i < count; ++i) {
            const spi_ioc_transfer& x = xfers[i];
            const unsigned word = x.bits_per_word != 0 ? x.bits_per_word : bits_per_word_;
            if (!word_size_known(word)) return -EINVAL;
            const unsigned word_bytes = word <= 8 ? 1 : word <= 16 ? 2 : 4;
            if (x.len % word_bytes != 0) return -EINVAL;
            const std::uint64_t speed = rate_of(x);
            if (speed != 0 && min_speed_hz != 0 && speed < min_speed_hz) return -EINVAL;
        }
        ++messages;
        // The BCM2835 driver writes the polarity into the controller as each message starts (its
        // setup only keeps it for then), and the controller holds SCK there afterwards.
        sck_ = (mode_ & SPI_CPOL) != 0;
        drive();
        host_.now_ns += message_ns;
        for (std::uint32_t i = 0; i < count; ++i) clock_transfer(xfers[i]);
        line += " " + std::to_string(total);
        return static_cast<int>(total);
    }

    // The rate a transfer asks for, lowered to the controller's fastest.
    std::uint64_t rate_of(const spi_ioc_transfer& x) const
    {
        std::uint64_t speed = x.speed_hz != 0 ? x.speed_hz : speed_hz_;
        if (max_speed_hz != 0 && speed > max_speed_hz) speed = max_speed_hz;
        return speed;
    }

    // The BCM2835's divider: even, rounded up, so the rate rounds down.
    std::uint64_t clocked_rate(std::uint64_t speed) const
    {
        if (core_clock_hz == 0) return speed;
        if (speed >= core_clock_hz / 2) return core_clock_hz / 2;
        std::uint64_t divider = (core_clock_hz + speed - 1) / speed;
        divider += divider % 2;
        if (divider >= 65536) return core_clock_hz / 65536;
        return core_clock_hz / divider;
    }

    void clock_transfer(const spi_ioc_transfer& x)
    {
        ++transfers;
        if (x.len == 0 || (x.tx_buf == 0 && x.rx_buf == 0)) return;
        const std::uint64_t rate = clocked_rate(rate_of(x));
        last_speed_hz = rate;
        const std::uint64_t half_ns = (500'000'000 + rate - 1) / rate;
        const auto* tx =
            reinterpret_cast<const std::uint8_t*>(static_cast<std::uintptr_t>(x.tx_buf));
        auto* rx = reinterpret_cast<std::uint8_t*>(static_cast<std::uintptr_t>(x.rx_buf));
        const bool sck_idle = (mode_ & SPI_CPOL) != 0;
        const bool samples_on_trailing_edge = (mode_ & SPI_CPHA) != 0;
        for (std::uint32_t i = 0; i < x.len; ++i) {
            const std::uint8_t out = tx != nullptr ? tx[i] : 0x00;
            std::uint8_t in = 0;
            for (std::uint8_t mask = 0x80; mask != 0; mask >>= 1) {
                const bool bit = (out & mask) != 0;
                // Each side samples the level that stood up to its edge: what the other side
                // drives changes only just after it.
                if (samples_on_trailing_edge) {
                    // The leading edge opens the bit, MOSI changing just behind it; MISO is
                    // taken at the trailing edge, half a period on.
                    move_sck(!sck_idle);
                    move_mosi(bit);
                    host_.now_ns += half_ns;
                    if (miso()) in |= mask;
                    move_sck(sck_idle);
                    host_.now_ns += half_ns;
                } else {
                    // MOSI is set half a period before the leading edge, where both sides sample.
                    move_mosi(bit);
                    host_.now_ns += half_ns;
                    if (miso()) in |= mask;
                    move_sck(!sck_idle);
                    host_.now_ns += half_ns;
                    move_sck(sck_idle);
                }
                ++bits_clocked;
            }
            if (rx != nullptr) rx[i] = in;
        }
    }

    void move_sck(bool level)
    {
        sck_ = level;
        drive();
    }

    void move_mosi(bool level)
    {
        mosi_ = level;
        drive();
    }

    // With no target on the pins MISO reads high.
    bool miso() const { return target_ == nullptr || target_->miso(); }

    void drive()
    {
        if (target_ != nullptr) target_->drive(target_->reset(), sck_, mosi_, host_.now_ns);
    }

    FakeHost& host_;
    TargetOnPins* target_;
    std::uint32_t mode_ = SPI_MODE_0;
    // The controller's SCK and MOSI as they stand; it starts with both low.
    bool sck_ = false;
    bool mosi_ = false;
    std::uint8_t bits_per_word_ = 8;
    // The device tree's spi-max-frequency, as spidev starts with it.
    std::uint32_t speed_hz_ = 125'000'000;
    int next_handle_ = 1;
};

}  // namespace lptprog::test

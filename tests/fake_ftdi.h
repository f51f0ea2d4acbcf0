// libftdi1 and the FTDI adapters on the bus, as the FTDI cable's calls see them: written from
// libftdi1's sources (ftdi_usb_open_string's description syntax and its codes and texts: -3
// "device not found", -4 "usb_open() failed" when libusb refuses the device to this user, -5 when
// the kernel's ftdi_sio cannot be detached, -8 when the detach is refused; the baud rate taken
// times 4 in bit-bang mode; "usb bulk write failed" and "usb bulk read failed" once the adapter
// is gone) and from FTDI's AN232R-01 on synchronous bit-bang mode: every byte written is put on
// the output pins for one step of the pin clock (16 times the chip's baud rate), and first the
// pins are sampled, so the sample of a byte shows the pins as the byte before left them. The
// chip writes no byte while its receive FIFO is full: a write that would overfill it is counted
// and fails as the stalled transfer would. Every read is one USB round trip of the host's clock.
// The target is on the pins of the adapter's wiring.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "port_linux/ftdi_usb.h"
#include "tests/fake_cable.h"
#include "tests/fake_host.h"

namespace lptprog::test {

class FakeFtdi final : public FtdiUsb {
public:
    struct Adapter {
        int vendor = 0x0403;
        int product = 0x6001;
        std::string serial;
        FtdiChip chip = FtdiChip::FT232R;
        // Where it is on the bus, for "d:BUS/DEVICE".
        unsigned bus = 1;
        unsigned device = 5;
        // What ftdi_usb_open_string answers for it instead of opening it (0: it opens).
        int open_code = 0;
        std::string open_text;
    };

    // The adapter's pins as the target is wired to them: bits of the bit-bang byte.
    struct Wiring {
        int sck = 0;
        int mosi = 1;
        int miso = 2;
        int reset = 3;
    };

    FakeFtdi(FakeHost& host, TargetOnPins* target) : host_(host), target_(target) {}

    std::vector<Adapter> adapters;
    Wiring wiring;
    // What a read costs on the host's clock: the USB round trip.
    std::uint64_t round_trip_ns = 1'000'000;
    // When not 0: the adapter is unplugged after this many writes.
    std::uint64_t unplugged_after_writes = 0;
    // When set, each close appends "close, RESET high" or "close, RESET low" to this file: the
    // child of a death test tells its parent how it left the pins.
    std::string close_log;

    // What went over the bus.
    std::uint64_t writes = 0;
    std::uint64_t reads = 0;
    std::uint64_t bytes_written = 0;
    std::uint64_t fifo_overflows = 0;
    std::size_t most_in_fifo = 0;

    int find_all(int vendor, int product, std::vector<std::string>& serials) override
    {
        int count = 0;
        for (const Adapter& adapter : adapters) {
            if (adapter.vendor != vendor || adapter.product != product) continue;
            // ftdi_usb_get_strings opens each adapter for its serial number.
            if (adapter.open_code == -4) return fail(-4, "libusb_open() failed");
            serials.push_back(adapter.serial);
            ++count;
        }
        return count;
    }

    int open(const std::string& description) override
    {
        const Adapter* found = nullptr;
        if (description.size() < 2 || description[1] != ':') {
            return fail(-11, "illegal description format");
        }
        if (description[0] == 'd') {
            unsigned bus = 0;
            unsigned device = 0;
            if (std::sscanf(description.c_str() + 2, "%u/%u", &bus, &device) != 2) {
                return fail(-11, "illegal description format");
            }
            for (const Adapter& adapter : adapters) {
                if (adapter.bus == bus && adapter.device == device) found = &adapter;
            }
        } else {
            char* end = nullptr;
            const long vendor = std::strtol(description.c_str() + 2, &end, 0);
            const long product = std::strtol(end + 1, &end, 0);
            unsigned long index = 0;
            std::string serial;
            if (description[0] == 'i' && *end == ':') index = std::strtoul(end + 1, nullptr, 0);
            if (description[0] == 's') serial = end + 1;
            for (const Adapter& adapter : adapters) {
                if (adapter.vendor != vendor || adapter.product != product) continue;
                if (adapter.open_code == -4) return fail(-4, "usb_open() failed");
                if (description[0] == 's' && adapter.serial != serial) continue;
                if (index > 0) {
                    --index;
                    continue;
                }
                found = &adapter;
                break;
            }
        }
        if (found == nullptr) return fail(-3, "device not found");
        if (found->open_code != 0) return fail(found->open_code, found->open_text);
        open_ = found;
        baudrate_ = 9600;
        bitbang_ = false;
        error_ = "all fine";
        return 0;
    }

    FtdiChip chip() override { return open_ != nullptr ? open_->chip : FtdiChip::OTHER; }

    int set_sync_bitbang(std::uint8_t outputs) override
    {
        if (open_ == nullptr) return fail(-2, "USB device unavailable");
        outputs_ = outputs;
        bitbang_ = true;
        return 0;
    }

    int set_baudrate(int baudrate) override
    {
        if (open_ == nullptr) return fail(-3, "USB device unavailable");
        if (baudrate <= 0) return fail(-1, "Silly baudrate <= 0.");
        baudrate_ = bitbang_ ? baudrate * 4 : baudrate;
        return 0;
    }

    int set_latency_timer(std::uint8_t milliseconds) override
    {
        if (open_ == nullptr) return fail(-3, "USB device unavailable");
        if (milliseconds < 1) return fail(-1, "latency out of range. Only valid for 1-255");
        return 0;
    }

    int flush() override
    {
        if (open_ == nullptr) return fail(-3, "USB device unavailable");
        samples_.clear();
        return 0;
    }

    int write(const std::uint8_t* data, int size) override
    {
        if (open_ == nullptr) return fail(-666, "USB device unavailable");
        if (unplugged()) return fail(-1, "usb bulk write failed");
        ++writes;
        if (samples_.size() + static_cast<std::size_t>(size) > fifo()) {
            ++fifo_overflows;
            return fail(-1, "usb bulk write failed");
        }
        const std::uint64_t step_ns = 1'000'000'000 / (16 * static_cast<std::uint64_t>(baudrate_));
        for (int i = 0; i < size; ++i) {
            // Sampled first, then driven.
            samples_.push_back(sample());
            pins_ = static_cast<std::uint8_t>(data[i] & outputs_);
            if (target_ != nullptr) {
                target_->drive(bit(wiring.reset), bit(wiring.sck), bit(wiring.mosi), host_.now_ns);
            }
            host_.now_ns += step_ns;
        }
        bytes_written += static_cast<std::uint64_t>(size);
        most_in_fifo = std::max(most_in_fifo, samples_.size());
        return size;
    }

    int read(std::uint8_t* data, int size) override
    {
        if (open_ == nullptr) return fail(-666, "USB device unavailable");
        if (unplugged()) return fail(-1, "usb bulk read failed");
        ++reads;
        host_.now_ns += round_trip_ns;
        int count = 0;
        for (; count < size && !samples_.empty(); ++count) {
            data[count] = samples_.front();
            samples_.pop_front();
        }
        return count;
    }

    std::string error_string() override { return error_; }

    void close() override
    {
        if (open_ == nullptr) return;
        open_ = nullptr;
        if (close_log.empty()) return;
        if (std::FILE* log = std::fopen(close_log.c_str(), "a")) {
            std::fprintf(log, "close, RESET %s\n", bit(wiring.reset) ? "high" : "low");
            std::fclose(log);
        }
    }

    // The chip's receive FIFO (AN232R-01 and the chips' datasheets).
    std::size_t fifo() const
    {
        switch (open_ != nullptr ? open_->chip : FtdiChip::OTHER) {
            case FtdiChip::FT232R:
                return 256;
            case FtdiChip::FT_X:
                return 512;
            case FtdiChip::FT232H:
                return 1024;
            case FtdiChip::FT2232H:
                return 4096;
            case FtdiChip::OTHER:
                break;
        }
        return 128;
    }

    // Pin steps a second: 16 times the chip's baud rate.
    std::uint64_t pin_rate() const { return 16 * static_cast<std::uint64_t>(baudrate_); }

private:
    int fail(int code, const std::string& text)
    {
        error_ = text;
        return code;
    }

    bool unplugged() const
    {
        return unplugged_after_writes != 0 && writes >= unplugged_after_writes;
    }

    bool bit(int number) const { return (pins_ >> number & 1) != 0; }

    // Outputs read back as driven; inputs float high on the chip's pull-ups, but MISO.
    std::uint8_t sample() const
    {
        std::uint8_t value = static_cast<std::uint8_t>((pins_ & outputs_) | ~outputs_);
        const bool miso = target_ == nullptr || target_->miso();
        if (!miso) value = static_cast<std::uint8_t>(value & ~(1u << wiring.miso));
        return value;
    }

    FakeHost& host_;
    TargetOnPins* target_;
    const Adapter* open_ = nullptr;
    std::uint8_t outputs_ = 0;
    std::uint8_t pins_ = 0;
    int baudrate_ = 9600;
    bool bitbang_ = false;
    std::deque<std::uint8_t> samples_;
    std::string error_ = "all fine";
};

}  // namespace lptprog::test

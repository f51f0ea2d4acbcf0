#include "port_linux/ftdi_cable.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace lptprog {
namespace {

// In a bit-bang mode the pins step at 16 times the chip's baud rate (FTDI AN232R-01), and
// libftdi1 multiplies the rate it is given by 4 there (ftdi_set_baudrate): 64 steps a second for
// each unit asked for.
constexpr std::uint64_t STEPS_PER_BAUD = 64;
// libftdi1 takes the divisor nearest the rate, up to 5 % faster; asking that much slower keeps
// every step at least as long as the phase.
constexpr std::uint64_t RATE_MARGIN_NUMERATOR = 20;
constexpr std::uint64_t RATE_MARGIN_DENOMINATOR = 21;
// The slowest rate asked for; slower phases repeat each state.
constexpr std::uint64_t SLOWEST_BAUDRATE = 300;
// The latency timer sends a short read back after this many milliseconds instead of the default
// 16: a round trip costs a millisecond, not seventeen.
constexpr std::uint8_t LATENCY_MS = 1;
// A read that brings nothing back for this long means the adapter stopped answering.
constexpr std::uint64_t READ_GIVE_UP_NS = 1'000'000'000;
constexpr int INSTRUCTION_BITS = 32;

constexpr int FTDI_VENDOR = 0x0403;

// The bytes one round trip moves: in synchronous mode the chip puts no further byte on the pins
// while its buffer of samples for the host is full, and the host reads only once its write has
// gone, so a write must fit in the chip's buffers as they are before the read begins. One buffer's
// size fits on every chip (the FT232R's are 128 and 256 bytes, the FT-X's 512, the FT232H's 1 KB,
// the FT2232H's 4 KB a port, each way).
std::size_t round_trip_bytes(FtdiChip chip)
{
    switch (chip) {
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
    return 1;
}

std::string chip_name(FtdiChip chip)
{
    switch (chip) {
        case FtdiChip::FT232R:
            return "FT232R";
        case FtdiChip::FT_X:
            return "FT-X";
        case FtdiChip::FT232H:
            return "FT232H";
        case FtdiChip::FT2232H:
            return "FT2232H";
        case FtdiChip::OTHER:
            break;
    }
    return "FTDI chip";
}

// What the FTDI product IDs name, as their adapters list.
std::string product_name(int vendor, int product)
{
    if (vendor == FTDI_VENDOR) {
        switch (product) {
            case 0x6001:
                return chip_name(FtdiChip::FT232R);
            case 0x6015:
                return chip_name(FtdiChip::FT_X);
            case 0x6014:
                return chip_name(FtdiChip::FT232H);
            case 0x6010:
                return chip_name(FtdiChip::FT2232H);
            default:
                break;
        }
    }
    return "adapter";
}

const char UDEV_HINT[] =
    "install lptprog's udev rule 60-lptprog-ftdi.rules and plug the adapter in again, or join the "
    "plugdev group";

// libftdi1's text for a code of ftdi_usb_open_string (or of the listing before it), with what
// the operator can do about it.
std::string open_failure(int code, const std::string& text)
{
    switch (code) {
        case -3:
            return text +
                   " (is the adapter plugged in? lsusb lists FTDI's as 0403:6001 for an FT232R, "
                   "0403:6015 for an FT-X, 0403:6014 for an FT232H, 0403:6010 for an FT2232H)";
        case -4:
            return text + " (no permission on the USB device: " + UDEV_HINT + ")";
        case -5:
            return text +
                   " (the kernel's serial driver ftdi_sio holds the adapter and libftdi1 could not "
                   "detach it: close what has its /dev/ttyUSB device open, or unload the driver "
                   "with rmmod ftdi_sio)";
        case -8:
            return text +
                   " (the kernel's serial driver ftdi_sio holds the adapter and this user may not "
                   "detach it: " +
                   UDEV_HINT + ")";
        default:
            return text;
    }
}

// The vendor, product and the rest of "i:VENDOR:PRODUCT[:INDEX]" or "s:VENDOR:PRODUCT:SERIAL",
// as libftdi1 reads them.
struct IdDescription {
    int vendor;
    int product;
    // After the second colon; none without one.
    const char* rest;
};

IdDescription read_ids(const std::string& description)
{
    char* end = nullptr;
    const long vendor = std::strtol(description.c_str() + 2, &end, 0);
    const long product = std::strtol(end + 1, &end, 0);
    return {static_cast<int>(vendor), static_cast<int>(product), *end == ':' ? end + 1 : nullptr};
}

}  // namespace

FtdiCable::FtdiCable(FtdiUsb& usb, Host& host, FtdiCableConfig config, std::string program_name,
                     std::uint64_t sck_phase_ns)
    : BoardCable(host, std::move(program_name), config.lpt), usb_(usb), config_(std::move(config))
{
    // Not open yet: nothing goes to the adapter.
    static_cast<void>(set_sck_phase_ns(sck_phase_ns));
}

FtdiCable::~FtdiCable()
{
    if (state_ == State::OPEN) usb_.close();
}

void FtdiCable::open()
{
    if (state_ != State::UNOPENED) return;
    if (const std::string reason = connect(); !reason.empty()) {
        give_up(reason);
        return;
    }
    state_ = State::OPEN;
    if (const std::string reason = setup(); !reason.empty()) give_up(reason);
}

std::string FtdiCable::connect()
{
    if (std::string reason = serial_of_description(); !reason.empty()) return reason;
    if (const int code = usb_.open(config_.device); code != 0) {
        return open_failure(code, usb_.error_string());
    }
    chip_ = usb_.chip();
    if (chip_ == FtdiChip::OTHER) {
        usb_.close();
        return "not an FT232R, FT-X, FT232H or FT2232H, the chips whose bit-bang mode this cable "
               "drives";
    }
    return {};
}

// The serial number of the adapter that the description names, from the adapters on the bus:
// with several behind "i:VENDOR:PRODUCT", the reason the description is not enough.
std::string FtdiCable::serial_of_description()
{
    if (config_.device[0] == 'd') return {};
    const IdDescription ids = read_ids(config_.device);
    if (config_.device[0] == 's') {
        serial_ = ids.rest;
        return {};
    }
    std::vector<std::string> serials;
    const int count = usb_.find_all(ids.vendor, ids.product, serials);
    // Listing opens each adapter for its serial number: -4 is the same refusal as at the open.
    if (count < 0) return open_failure(count == -4 ? -4 : 0, usb_.error_string());
    const std::size_t index = ids.rest != nullptr ? std::strtoul(ids.rest, nullptr, 10) : 0;
    if (ids.rest == nullptr && serials.size() > 1) {
        std::string list;
        for (const std::string& serial : serials) {
            list +=
                (list.empty() ? "" : ", ") + product_name(ids.vendor, ids.product) + " " + serial;
        }
        char ids_text[16];
        std::snprintf(ids_text, sizeof ids_text, "0x%04x:0x%04x", ids.vendor, ids.product);
        return std::to_string(serials.size()) + " adapters answer to " + config_.device + ": " +
               list + " (name one in " + FTDI_VARIABLE + ": device=s:" + ids_text + ":SERIAL)";
    }
    if (index < serials.size()) serial_ = serials[index];
    return {};
}

std::string FtdiCable::setup()
{
    const std::uint8_t outputs =
        static_cast<std::uint8_t>(1u << config_.sck | 1u << config_.mosi | 1u << config_.reset);
    const char* step = "setting the latency timer";
    int code = usb_.set_latency_timer(LATENCY_MS);
    if (code >= 0) {
        step = "entering synchronous bit-bang mode";
        code = usb_.set_sync_bitbang(outputs);
    }
    if (code >= 0) {
        step = "setting the pin clock";
        code = usb_.set_baudrate(baudrate_);
    }
    if (code >= 0) {
        step = "emptying the buffers";
        code = usb_.flush();
    }
    if (code < 0) return step + std::string(": ") + usb_.error_string();
    // RESET held low from the first state on, SCK and MOSI low.
    std::vector<std::uint8_t> samples;
    return move({pins(false, false, false)}, samples);
}

std::string FtdiCable::location()
{
    if (chip_ == FtdiChip::OTHER) return "FTDI " + config_.device;
    return "FTDI " + chip_name(chip_) + " " + (serial_.empty() ? config_.device : serial_);
}

// Bit-bang gives the one extra SCK pulse that moves the chip by a bit.
bool FtdiCable::resynchronise(std::uint64_t settle_ns)
{
    return set_states(true) && pause(settle_ns) && set_states(false) && pause(settle_ns);
}

std::size_t FtdiCable::batch_limit() const
{
    const std::size_t per_instruction =
        static_cast<std::size_t>(2 * INSTRUCTION_BITS * states_per_phase_ + 1);
    return std::max<std::size_t>(1, round_trip_bytes(chip_) / per_instruction);
}

bool FtdiCable::exchange(const Instruction* instructions, Answer* answers, std::size_t count)
{
    if (state_ != State::OPEN) return false;
    const std::size_t s = static_cast<std::size_t>(states_per_phase_);
    const std::size_t per_instruction = 2 * INSTRUCTION_BITS * s + 1;
    for (std::size_t first = 0; first < count;) {
        const std::size_t n = std::min(batch_limit(), count - first);
        std::vector<std::uint8_t> states;
        states.reserve(n * per_instruction);
        for (std::size_t i = first; i < first + n; ++i) {
            for (int bit = 0; bit < INSTRUCTION_BITS; ++bit) {
                const bool mosi = (instructions[i][bit / 8] >> (7 - bit % 8) & 1) != 0;
                // MOSI is set while SCK is low; the chip samples it on the rising edge.
                states.insert(states.end(), s, pins(reset_high_, false, mosi));
                states.insert(states.end(), s, pins(reset_high_, true, mosi));
            }
            // SCK back low, and the sample that shows the last bit.
            states.push_back(pins(reset_high_, false, false));
        }
        std::vector<std::uint8_t> samples;
        if (const std::string reason = move(states, samples); !reason.empty()) {
            return give_up(reason);
        }
        for (std::size_t i = 0; i < n; ++i) {
            Answer& answer = answers[first + i];
            answer.fill(0);
            for (int bit = 0; bit < INSTRUCTION_BITS; ++bit) {
                // A sample shows the pins as they stood just before its own byte reached them:
                // the state after a bit's last SCK-high state shows what the chip put on MISO
                // for that bit, which it changes only once SCK falls.
                const std::size_t at = i * per_instruction + (2 * bit + 2) * s;
                if ((samples[at] >> config_.miso & 1) != 0) {
                    answer[bit / 8] |= static_cast<std::uint8_t>(0x80 >> bit % 8);
                }
            }
        }
        first += n;
    }
    return true;
}

bool FtdiCable::set_sck_phase_ns(std::uint64_t phase_ns)
{
    const std::uint64_t phase = std::max<std::uint64_t>(phase_ns, 1);
    const std::uint64_t asked = std::max<std::uint64_t>(
        SLOWEST_BAUDRATE,
        1'000'000'000 * RATE_MARGIN_NUMERATOR / (phase * STEPS_PER_BAUD * RATE_MARGIN_DENOMINATOR));
    // The fastest that libftdi1 may make of it, and so the shortest a state may last.
    const std::uint64_t fastest_steps =
        asked * STEPS_PER_BAUD * RATE_MARGIN_DENOMINATOR / RATE_MARGIN_NUMERATOR;
    const std::uint64_t states = (phase * fastest_steps + 999'999'999) / 1'000'000'000;
    const int baudrate = static_cast<int>(std::min<std::uint64_t>(asked, 1u << 30));
    states_per_phase_ = static_cast<int>(std::max<std::uint64_t>(states, 1));
    if (baudrate == baudrate_) return true;
    baudrate_ = baudrate;
    if (state_ != State::OPEN) return true;
    if (usb_.set_baudrate(baudrate_) < 0) {
        return give_up("setting the pin clock: " + usb_.error_string());
    }
    return true;
}

// One round trip: the states out, and a sample back for each.
std::string FtdiCable::move(const std::vector<std::uint8_t>& states,
                            std::vector<std::uint8_t>& samples)
{
    const int size = static_cast<int>(states.size());
    const int written = usb_.write(states.data(), size);
    if (written < 0) {
        return usb_.error_string() +
               " (the adapter is gone: plug it in again and start over; the chip holds what was "
               "written before)";
    }
    samples.assign(states.size(), 0);
    std::uint64_t last_progress = host_.monotonic_ns();
    for (int got = 0; got < size;) {
        const int read = usb_.read(samples.data() + got, size - got);
        if (read < 0) {
            return usb_.error_string() +
                   " (the adapter is gone: plug it in again and start over; the chip holds what "
                   "was written before)";
        }
        if (read > 0) last_progress = host_.monotonic_ns();
        if (host_.monotonic_ns() - last_progress > READ_GIVE_UP_NS) {
            return "the adapter sends no samples back (unplug it and plug it in again)";
        }
        got += read;
    }
    return {};
}

std::uint8_t FtdiCable::pins(bool reset, bool sck, bool mosi) const
{
    return static_cast<std::uint8_t>((reset ? 1u << config_.reset : 0u) |
                                     (sck ? 1u << config_.sck : 0u) |
                                     (mosi ? 1u << config_.mosi : 0u));
}

// SCK set for at least a phase, MOSI low.
bool FtdiCable::set_states(bool sck)
{
    if (state_ != State::OPEN) return false;
    std::vector<std::uint8_t> samples;
    const std::vector<std::uint8_t> states(static_cast<std::size_t>(states_per_phase_),
                                           pins(reset_high_, sck, false));
    if (const std::string reason = move(states, samples); !reason.empty()) return give_up(reason);
    return true;
}

bool FtdiCable::reachable()
{
    open();
    return state_ == State::OPEN;
}

void FtdiCable::close_devices()
{
    if (state_ == State::OPEN) usb_.close();
    state_ = State::UNREACHABLE;
}

bool FtdiCable::set_reset(bool high)
{
    if (state_ != State::OPEN) return false;
    // A round trip only when the line moves.
    if (high == reset_high_) return true;
    reset_high_ = high;
    return set_states(false);
}

}  // namespace lptprog

#include "port_linux/spi_cable.h"

#include <linux/spi/spi.h>
#include <linux/spi/spidev.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "port_policy/cable_fields.h"

namespace lptprog {
namespace {

// The kernel's fixed major number of its spidev devices.
constexpr unsigned SPIDEV_MAJOR = 153;
// The spidev driver's bounce buffer when its bufsiz parameter cannot be read: its default.
constexpr std::size_t DEFAULT_BUFSIZ = 4096;
// Each transfer of a message takes its length of the bounce buffer rounded up to the DMA
// alignment of the architecture: 128 bytes on arm64, the largest there is, so a four-byte
// instruction is taken to fill that much on every board.
constexpr std::size_t TRANSFER_SLOT = 128;
// The request's size field has 14 bits: at most 511 transfers of 32 bytes fit.
constexpr std::size_t MOST_TRANSFERS = ((1u << _IOC_SIZEBITS) - 1) / sizeof(spi_ioc_transfer);
// After a RESET pulse the chips want 20 ms before Programming Enable.
constexpr std::uint64_t RESET_PULSE_NS = 20'000'000;

constexpr char DEVICES_HINT[] = "ls /dev/spidev* lists the board's SPI devices";

std::string access_hint(int error)
{
    switch (error) {
        case ENOENT:
            return " (SPI is not enabled: dtparam=spi=on in config.txt, or raspi-config's "
                   "interface options, turns it on on a Raspberry Pi)";
        case EACCES:
        case EPERM:
            return " (join the spi group, or give access with a udev rule)";
        default:
            return {};
    }
}

// SPI_IOC_MESSAGE(count), for a count known only at run time.
unsigned long message_request(std::size_t count)
{
    return _IOC(_IOC_WRITE, SPI_IOC_MAGIC, 0, count * sizeof(spi_ioc_transfer));
}

// The fastest SCK whose high and low phases each last at least `phase_ns`; the controller
// divides its own clock and rounds down from there.
std::uint32_t speed_for(std::uint64_t phase_ns)
{
    return static_cast<std::uint32_t>(1'000'000'000 / (2 * std::max<std::uint64_t>(phase_ns, 1)));
}

std::size_t batch_limit_of(Host& host, const HostPaths& paths)
{
    std::string text;
    std::size_t bufsiz = DEFAULT_BUFSIZ;
    if (host.read_text_file(paths.sys + "/module/spidev/parameters/bufsiz", text)) {
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
        if (const std::optional<std::uint32_t> value = decimal(text)) bufsiz = *value;
    }
    return std::clamp<std::size_t>(bufsiz / TRANSFER_SLOT, 1, MOST_TRANSFERS);
}

}  // namespace

SpiCable::SpiCable(Host& host, SpiCableConfig config, std::string program_name, HostPaths paths,
                   std::uint64_t sck_phase_ns)
    : BoardCable(host, std::move(program_name), config.lpt),
      config_(std::move(config)),
      device_(paths.dev + "/" + config_.device),
      reset_line_(host, paths.dev, config_.chip, {{config_.reset, "reset", true}}),
      batch_limit_(batch_limit_of(host, paths)),
      speed_hz_(speed_for(sck_phase_ns))
{
}

SpiCable::~SpiCable()
{
    reset_line_.close();
    if (fd_ >= 0) host_.close(fd_);
}

void SpiCable::open()
{
    if (state_ != State::UNOPENED) return;
    std::string reason = configure();
    if (reason.empty()) reason = reset_line_.open_chip();
    if (reason.empty()) reason = reset_line_.request();
    if (!reason.empty()) {
        give_up(reason);
        return;
    }
    state_ = State::OPEN;
}

std::string SpiCable::configure()
{
    FileStatus file;
    if (const int result = host_.file_status(device_, file); result != 0) {
        return device_ + ": " + std::strerror(-result) + access_hint(-result);
    }
    if (!file.character_device || file.major != SPIDEV_MAJOR) {
        return device_ + ": not an SPI device (" + DEVICES_HINT + ")";
    }
    const int fd = host_.open(device_);
    if (fd < 0) return device_ + ": " + std::strerror(-fd) + access_hint(-fd);
    fd_ = fd;
    // SCK idles low and the chip samples MOSI on the rising edge: mode 0.
    std::string reason = set_mode(SPI_IOC_WR_MODE, SPI_MODE_0, "SPI mode 0");
    if (reason.empty()) {
        reason = set_mode(SPI_IOC_WR_LSB_FIRST, 0, "the most significant bit first");
    }
    if (reason.empty()) reason = set_mode(SPI_IOC_WR_BITS_PER_WORD, 8, "8 bits per word");
    if (!reason.empty()) return reason;
    std::uint32_t speed = speed_hz_;
    int result = host_.ioctl(fd_, SPI_IOC_WR_MAX_SPEED_HZ, &speed);
    // The kernel checks a transfer's rate against the controller's slowest only when a message
    // goes out: one without a byte is checked all the same and clocks nothing.
    if (result >= 0) {
        spi_ioc_transfer nothing{};
        nothing.speed_hz = speed_hz_;
        nothing.bits_per_word = 8;
        result = host_.ioctl(fd_, message_request(1), &nothing);
    }
    if (result < 0) {
        return device_ + ": the controller refuses an SCK of " + std::to_string(speed_hz_) +
               " Hz (" + std::strerror(-result) +
               "; it follows the chip's clock, which LPTPROG_TARGET_CLOCK gives)";
    }
    return {};
}

std::string SpiCable::set_mode(unsigned long request, std::uint8_t value, const std::string& what)
{
    const int result = host_.ioctl(fd_, request, &value);
    if (result >= 0) return {};
    return device_ + ": the controller refuses " + what + " (" + std::strerror(-result) + ")";
}

std::string SpiCable::location()
{
    return "SPI " + config_.device;
}

// The controller clocks whole bytes and cannot give the one extra SCK pulse that moves a chip by
// a bit: a positive pulse on RESET restarts the chip's framing instead, and the chips want 20 ms
// after it before Programming Enable.
bool SpiCable::resynchronise(std::uint64_t settle_ns)
{
    const std::uint64_t settle = std::max(settle_ns, RESET_PULSE_NS);
    return set_reset(true) && pause(settle) && set_reset(false) && pause(settle);
}

bool SpiCable::exchange(const Instruction* instructions, Answer* answers, std::size_t count)
{
    if (state_ != State::OPEN) return false;
    if (const std::string reason = transfer(instructions, answers, count); !reason.empty()) {
        return give_up(reason);
    }
    return true;
}

std::string SpiCable::transfer(const Instruction* instructions, Answer* answers, std::size_t count)
{
    // One message: the kernel clocks its transfers back to back, SCK low between them.
    std::vector<spi_ioc_transfer> transfers(count);
    for (std::size_t i = 0; i < count; ++i) {
        transfers[i].tx_buf = reinterpret_cast<std::uintptr_t>(instructions[i].data());
        transfers[i].rx_buf = reinterpret_cast<std::uintptr_t>(answers[i].data());
        transfers[i].len = static_cast<std::uint32_t>(instructions[i].size());
        transfers[i].speed_hz = speed_hz_;
        transfers[i].bits_per_word = 8;
    }
    const int result = host_.ioctl(fd_, message_request(count), transfers.data());
    if (result < 0) return device_ + ": " + std::strerror(-result);
    return {};
}

bool SpiCable::set_sck_phase_ns(std::uint64_t phase_ns)
{
    // Each message asks for the rate itself: nothing goes to the controller now.
    speed_hz_ = speed_for(phase_ns);
    return true;
}

bool SpiCable::reachable()
{
    open();
    return state_ == State::OPEN;
}

void SpiCable::close_devices()
{
    state_ = State::UNREACHABLE;
    reset_line_.close();
    if (fd_ >= 0) host_.close(fd_);
    fd_ = -1;
}

bool SpiCable::set_reset(bool high)
{
    if (state_ != State::OPEN) return false;
    // A system call only when the line moves.
    if (high == reset_high_) return true;
    if (const int result = reset_line_.set(high ? 1 : 0, 1); result != 0) {
        return give_up(reset_line_.failure(result));
    }
    reset_high_ = high;
    return true;
}

}  // namespace lptprog

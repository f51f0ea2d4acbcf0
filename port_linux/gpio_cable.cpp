#include "port_linux/gpio_cable.h"

#include <linux/gpio.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "port/cable_wiring.h"
#include "port_policy/lpt_report.h"

namespace lptprog {
namespace {

// The name the kernel shows as the lines' consumer while the program holds them.
constexpr char CONSUMER[] = "lptprog";

// The request lists the lines in the order of their data bits, so a data byte's bits 0 to 2 are
// the outputs' bits in the request as they stand; MISO is the fourth line.
constexpr unsigned LINE_COUNT = 4;
constexpr std::uint64_t OUTPUTS = CABLE_OUTPUTS;
constexpr std::uint64_t MISO_LINE = 1u << 3;

// Where the operator finds the names and numbers that LPTPROG_GPIO takes.
constexpr char CHIPS_HINT[] = "gpiodetect, from the gpiod package, lists the board's chips";

std::string access_hint(int error)
{
    switch (error) {
        case ENOENT:
            return std::string(" (the board has no such GPIO chip: ") + CHIPS_HINT + ")";
        case EACCES:
        case EPERM:
            return " (join the gpio group, or give access with a udev rule)";
        default:
            return {};
    }
}

}  // namespace

GpioCable::GpioCable(Host& host, Reporter& reporter, GpioCableConfig config,
                     std::string program_name, std::uint16_t base, HostPaths paths,
                     std::uint64_t sck_phase_ns)
    : host_(host),
      reporter_(reporter),
      config_(std::move(config)),
      program_name_(std::move(program_name)),
      base_(base),
      device_(paths.dev + "/" + config_.chip),
      pacer_(host, sck_phase_ns)
{
}

GpioCable::~GpioCable()
{
    // The request goes first: closing it hands the lines back to the kernel.
    for (int* fd : {&lines_fd_, &chip_fd_}) {
        if (*fd >= 0) host_.close(*fd);
        *fd = -1;
    }
}

void GpioCable::open_chip()
{
    if (state_ != State::UNOPENED) return;
    FileStatus file;
    if (const int result = host_.file_status(device_, file); result != 0) {
        give_up(device_ + ": " + std::strerror(-result) + access_hint(-result));
        return;
    }
    if (!file.character_device) {
        give_up(device_ + ": not a GPIO chip device (" + CHIPS_HINT + ")");
        return;
    }
    const int fd = host_.open(device_);
    if (fd < 0) {
        give_up(device_ + ": " + std::strerror(-fd) + access_hint(-fd));
        return;
    }
    chip_fd_ = fd;
    gpiochip_info chip{};
    if (const int result = host_.ioctl(fd, GPIO_GET_CHIPINFO_IOCTL, &chip); result != 0) {
        give_up(device_ + ": not a GPIO chip device (" + std::strerror(-result) + "; " +
                CHIPS_HINT + ")");
        return;
    }
    for (const std::uint32_t line : {config_.reset, config_.sck, config_.mosi, config_.miso}) {
        if (line < chip.lines) continue;
        give_up(device_ + ": line " + std::to_string(line) + " (" + line_name(line) +
                ") is not on this chip, which has lines 0 to " + std::to_string(chip.lines - 1) +
                lines_hint());
        return;
    }
    state_ = State::CHIP_OPEN;
}

std::uint8_t GpioCable::read(std::uint16_t offset)
{
    // Nothing answers on lines that cannot be reached: the bus floats high.
    if (!reachable()) return 0xFF;
    pacer_.start();
    std::uint8_t value = 0xFF;
    if (offset == DATA_REGISTER) value = data_;
    if (offset == status_offset) value = status();
    if (offset == ctrl_offset) value = control_;
    pacer_.finish();
    return value;
}

void GpioCable::write(std::uint16_t offset, std::uint8_t value)
{
    if (!reachable()) return;
    pacer_.start_write(offset, value);
    if (offset == DATA_REGISTER) set_outputs(value);
    // The cable's loop-back is emulated from this copy; no line goes out.
    if (offset == ctrl_offset) control_ = value;
    pacer_.finish();
}

bool GpioCable::reachable()
{
    if (state_ == State::UNOPENED) open_chip();
    if (state_ == State::CHIP_OPEN) request_lines();
    return state_ == State::LINES_TAKEN;
}

void GpioCable::request_lines()
{
    gpio_v2_line_request request{};
    const std::uint32_t offsets[LINE_COUNT] = {config_.reset, config_.sck, config_.mosi,
                                               config_.miso};
    for (unsigned i = 0; i < LINE_COUNT; ++i) request.offsets[i] = offsets[i];
    request.num_lines = LINE_COUNT;
    std::memcpy(request.consumer, CONSUMER, sizeof CONSUMER);
    request.config.flags = GPIO_V2_LINE_FLAG_INPUT;
    request.config.num_attrs = 2;
    request.config.attrs[0].attr.id = GPIO_V2_LINE_ATTR_ID_FLAGS;
    request.config.attrs[0].attr.flags = GPIO_V2_LINE_FLAG_OUTPUT;
    request.config.attrs[0].mask = OUTPUTS;
    // Taken low, as the data register reads before its first write: RESET holds the chip in
    // its programming state, and that is what the program writes first anyway.
    request.config.attrs[1].attr.id = GPIO_V2_LINE_ATTR_ID_OUTPUT_VALUES;
    request.config.attrs[1].attr.values = 0;
    request.config.attrs[1].mask = OUTPUTS;
    const int result = host_.ioctl(chip_fd_, GPIO_V2_GET_LINE_IOCTL, &request);
    if (result == -EBUSY) {
        give_up(busy_reason());
        return;
    }
    if (result != 0) {
        give_up(device_ + ": " + std::strerror(-result));
        return;
    }
    lines_fd_ = request.fd;
    state_ = State::LINES_TAKEN;
}

std::uint8_t GpioCable::status()
{
    gpio_v2_line_values values{};
    values.mask = MISO_LINE;
    if (const int result = host_.ioctl(lines_fd_, GPIO_V2_LINE_GET_VALUES_IOCTL, &values);
        result != 0) {
        access_failed(result);
        return 0xFF;
    }
    return cable_status((values.bits & MISO_LINE) != 0, control_);
}

void GpioCable::set_outputs(std::uint8_t data)
{
    const std::uint64_t changed = (data ^ data_) & OUTPUTS;
    data_ = data;
    // A system call only when a line moves: delays and polls write the same byte again and again.
    if (changed == 0) return;
    gpio_v2_line_values values{};
    values.bits = data & OUTPUTS;
    values.mask = changed;
    if (const int result = host_.ioctl(lines_fd_, GPIO_V2_LINE_SET_VALUES_IOCTL, &values);
        result != 0) {
        access_failed(result);
    }
}

void GpioCable::give_up(const std::string& reason)
{
    state_ = State::UNREACHABLE;
    reason_ = reason;
    for (int* fd : {&lines_fd_, &chip_fd_}) {
        if (*fd >= 0) host_.close(*fd);
        *fd = -1;
    }
}

void GpioCable::access_failed(int error)
{
    give_up(device_ + ": " + std::strerror(-error));
    if (!in_run_) return;
    // Said where it happens: the operator would otherwise see only a byte that does not verify.
    reporter_.error("%s\n", lpt_report(program_name_, config_.lpt, base_, reason_).c_str());
}

std::string GpioCable::busy_reason()
{
    // The kernel does not say which line is taken; each line's information does.
    for (const std::uint32_t line : {config_.reset, config_.sck, config_.mosi, config_.miso}) {
        gpio_v2_line_info info{};
        info.offset = line;
        if (host_.ioctl(chip_fd_, GPIO_V2_GET_LINEINFO_IOCTL, &info) != 0) continue;
        if ((info.flags & GPIO_V2_LINE_FLAG_USED) == 0) continue;
        // Bounded: the name fills its field without a terminator at full length.
        const std::string consumer(info.consumer, strnlen(info.consumer, sizeof info.consumer));
        const std::string by =
            consumer.empty() ? std::string("by another consumer") : "by \"" + consumer + "\"";
        return device_ + ": line " + std::to_string(line) + " (" + line_name(line) +
               ") is in use " + by + lines_hint();
    }
    return device_ + ": " + std::strerror(EBUSY);
}

std::string GpioCable::lines_hint() const
{
    // A header's pin numbers are not the chip's: pin 22 of a Raspberry Pi is line 25.
    return " (gpioinfo " + config_.chip +
           ", from the gpiod package, lists its lines: the numbers are the chip's line numbers, "
           "not the header's pin numbers)";
}

std::string GpioCable::line_name(std::uint32_t offset) const
{
    if (offset == config_.reset) return "reset";
    if (offset == config_.sck) return "sck";
    if (offset == config_.mosi) return "mosi";
    return "miso";
}

}  // namespace lptprog

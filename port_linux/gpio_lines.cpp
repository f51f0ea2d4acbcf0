#include "port_linux/gpio_lines.h"

#include <linux/gpio.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace lptprog {
namespace {

// The name the kernel shows as the lines' consumer while the program holds them.
constexpr char CONSUMER[] = "lptprog";

// Where the operator finds the names and numbers that the cables' settings take.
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

GpioLines::GpioLines(Host& host, const std::string& dev, std::string chip,
                     std::vector<GpioLine> lines)
    : host_(host), chip_(std::move(chip)), device_(dev + "/" + chip_), lines_(std::move(lines))
{
}

std::string GpioLines::open_chip()
{
    FileStatus file;
    if (const int result = host_.file_status(device_, file); result != 0) {
        return device_ + ": " + std::strerror(-result) + access_hint(-result);
    }
    if (!file.character_device) return device_ + ": not a GPIO chip device (" + CHIPS_HINT + ")";
    const int fd = host_.open(device_);
    if (fd < 0) return device_ + ": " + std::strerror(-fd) + access_hint(-fd);
    chip_fd_ = fd;
    gpiochip_info chip{};
    if (const int result = host_.ioctl(fd, GPIO_GET_CHIPINFO_IOCTL, &chip); result != 0) {
        close();
        return device_ + ": not a GPIO chip device (" + std::strerror(-result) + "; " + CHIPS_HINT +
               ")";
    }
    for (const GpioLine& line : lines_) {
        if (line.offset < chip.lines) continue;
        close();
        return device_ + ": line " + std::to_string(line.offset) + " (" + line.name +
               ") is not on this chip, which has lines 0 to " + std::to_string(chip.lines - 1) +
               lines_hint();
    }
    return {};
}

std::string GpioLines::request()
{
    gpio_v2_line_request request{};
    std::uint64_t outputs = 0;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        request.offsets[i] = lines_[i].offset;
        if (lines_[i].output) outputs |= std::uint64_t{1} << i;
    }
    request.num_lines = static_cast<std::uint32_t>(lines_.size());
    std::memcpy(request.consumer, CONSUMER, sizeof CONSUMER);
    request.config.flags = GPIO_V2_LINE_FLAG_INPUT;
    request.config.num_attrs = 2;
    request.config.attrs[0].attr.id = GPIO_V2_LINE_ATTR_ID_FLAGS;
    request.config.attrs[0].attr.flags = GPIO_V2_LINE_FLAG_OUTPUT;
    request.config.attrs[0].mask = outputs;
    // Taken low: a RESET line holds the chip in its programming state from the first moment,
    // and SCK and MOSI rest low.
    request.config.attrs[1].attr.id = GPIO_V2_LINE_ATTR_ID_OUTPUT_VALUES;
    request.config.attrs[1].attr.values = 0;
    request.config.attrs[1].mask = outputs;
    const int result = host_.ioctl(chip_fd_, GPIO_V2_GET_LINE_IOCTL, &request);
    if (result == -EBUSY) {
        std::string reason = busy_reason();
        close();
        return reason;
    }
    if (result != 0) {
        close();
        return failure(result);
    }
    lines_fd_ = request.fd;
    return {};
}

int GpioLines::set(std::uint64_t levels, std::uint64_t mask)
{
    gpio_v2_line_values values{};
    values.bits = levels;
    values.mask = mask;
    return host_.ioctl(lines_fd_, GPIO_V2_LINE_SET_VALUES_IOCTL, &values);
}

int GpioLines::get(std::uint64_t mask, std::uint64_t& levels)
{
    gpio_v2_line_values values{};
    values.mask = mask;
    const int result = host_.ioctl(lines_fd_, GPIO_V2_LINE_GET_VALUES_IOCTL, &values);
    levels = values.bits;
    return result;
}

void GpioLines::close()
{
    // The request goes first: closing it hands the lines back to the kernel.
    for (int* fd : {&lines_fd_, &chip_fd_}) {
        if (*fd >= 0) host_.close(*fd);
        *fd = -1;
    }
}

std::string GpioLines::failure(int error) const
{
    return device_ + ": " + std::strerror(-error);
}

std::string GpioLines::busy_reason()
{
    // The kernel does not say which line is taken; each line's information does.
    for (const GpioLine& line : lines_) {
        gpio_v2_line_info info{};
        info.offset = line.offset;
        if (host_.ioctl(chip_fd_, GPIO_V2_GET_LINEINFO_IOCTL, &info) != 0) continue;
        if ((info.flags & GPIO_V2_LINE_FLAG_USED) == 0) continue;
        // Bounded: the name fills its field without a terminator at full length.
        const std::string consumer(info.consumer, strnlen(info.consumer, sizeof info.consumer));
        const std::string by =
            consumer.empty() ? std::string("by another consumer") : "by \"" + consumer + "\"";
        return device_ + ": line " + std::to_string(line.offset) + " (" + line.name +
               ") is in use " + by + lines_hint();
    }
    return failure(-EBUSY);
}

std::string GpioLines::lines_hint() const
{
    // A header's pin numbers are not the chip's: pin 22 of a Raspberry Pi is line 25.
    return " (gpioinfo " + chip_ +
           ", from the gpiod package, lists its lines: the numbers are the chip's line numbers, "
           "not the header's pin numbers)";
}

}  // namespace lptprog

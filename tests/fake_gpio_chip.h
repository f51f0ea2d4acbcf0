// A GPIO chip of the fake host, answering the character device's calls as the kernel's
// gpiolib-cdev does: one request takes all its lines or none (EINVAL for a line beyond the chip or
// a bad configuration, EBUSY for a line already taken, a line listed twice included), values are
// set and read only on the request's own descriptor through a mask (EINVAL for an empty mask,
// EPERM for setting an input), and closing the request hands its lines back. The chip can go away
// in the middle of a run, as when its driver is unbound or its USB expander unplugged: from then
// on every call on the chip's descriptor or a request's answers ENODEV, while closing them still
// works. The target hangs on its lines as on the parallel-port cable.
#pragma once

#include <linux/gpio.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tests/fake_cable.h"
#include "tests/fake_host.h"

namespace lptprog::test {

class FakeGpioChip final : public FakeDevice {
public:
    // The kernel gives GPIO chips a dynamic major number; this is one that it might choose.
    static constexpr unsigned MAJOR = 254;

    // The lines the target's pins are wired to: the Raspberry Pi's SPI pins, with RESET on 25.
    static constexpr std::uint32_t RESET_LINE = 25;
    static constexpr std::uint32_t SCK_LINE = 11;
    static constexpr std::uint32_t MOSI_LINE = 10;
    static constexpr std::uint32_t MISO_LINE = 9;

    // As /dev/gpiochip<number> under the host's /dev.
    FakeGpioChip(FakeHost& host, int number, TargetOnPins* target)
        : host_(host), target_(target), name_("gpiochip" + std::to_string(number))
    {
        host.add_device("/dev/" + name_, *this, MAJOR, static_cast<unsigned>(number));
    }

    int open() override
    {
        handles_[next_handle_] = Handle{};
        return next_handle_++;
    }

    int ioctl(int handle, unsigned long request, void* argument, std::string& line) override
    {
        Handle& opened = handles_.at(handle);
        // gpiolib-cdev looks for the chip before it looks at the request.
        if (removed_after_calls != 0 && value_calls >= removed_after_calls) return -ENODEV;
        if (!opened.request) return chip_call(request, argument, line);
        switch (request) {
            case GPIO_V2_LINE_GET_VALUES_IOCTL:
                ++value_calls;
                return get_values(opened, *static_cast<gpio_v2_line_values*>(argument), line);
            case GPIO_V2_LINE_SET_VALUES_IOCTL:
                ++value_calls;
                return set_values(opened, *static_cast<gpio_v2_line_values*>(argument), line);
            default:
                return -EINVAL;
        }
    }

    void close(int handle) override
    {
        // The lines go back to the kernel; this chip's driver keeps an output's last level.
        for (const std::uint32_t offset : handles_.at(handle).offsets) free_line(offset);
        handles_.erase(handle);
    }

    // Another consumer holds this line, as a driver or another program would; its label may be
    // empty.
    void hold(std::uint32_t offset, const std::string& consumer)
    {
        state_of(offset).used = true;
        state_of(offset).consumer = consumer;
    }

    // Whether the line is taken, by whom, as what and at which level.
    bool used(std::uint32_t offset) { return state_of(offset).used; }
    const std::string& consumer(std::uint32_t offset) { return state_of(offset).consumer; }
    bool output(std::uint32_t offset) { return state_of(offset).output; }
    bool level(std::uint32_t offset) { return state_of(offset).level; }

    unsigned line_count = 54;

    // When not 0: the chip goes away after this many calls that set or get line values.
    std::uint64_t removed_after_calls = 0;
    // The calls that set or got line values, whatever they answered.
    std::uint64_t value_calls = 0;

private:
    struct Line {
        bool used = false;
        std::string consumer;
        bool output = false;
        bool level = false;
    };
    struct Handle {
        bool request = false;  // a line request's descriptor; otherwise the chip's
        std::vector<std::uint32_t> offsets;
    };

    int chip_call(unsigned long request, void* argument, std::string& line)
    {
        switch (request) {
            case GPIO_GET_CHIPINFO_IOCTL: {
                gpiochip_info& info = *static_cast<gpiochip_info*>(argument);
                info = {};
                std::strncpy(info.name, name_.c_str(), sizeof info.name - 1);
                std::strncpy(info.label, "pinctrl-fake", sizeof info.label - 1);
                info.lines = line_count;
                return 0;
            }
            case GPIO_V2_GET_LINEINFO_IOCTL:
                return line_info(*static_cast<gpio_v2_line_info*>(argument), line);
            case GPIO_V2_GET_LINE_IOCTL:
                return request_lines(*static_cast<gpio_v2_line_request*>(argument), line);
            default:
                return -EINVAL;
        }
    }

    int line_info(gpio_v2_line_info& info, std::string& line)
    {
        for (const std::uint32_t pad : info.padding) {
            if (pad != 0) return -EINVAL;
        }
        const std::uint32_t offset = info.offset;
        if (offset >= line_count) return -EINVAL;
        const Line& state = state_of(offset);
        info = {};
        info.offset = offset;
        std::strncpy(info.consumer, state.consumer.c_str(), sizeof info.consumer - 1);
        info.flags = state.output ? GPIO_V2_LINE_FLAG_OUTPUT : GPIO_V2_LINE_FLAG_INPUT;
        if (state.used) info.flags |= GPIO_V2_LINE_FLAG_USED;
        line += " " + std::to_string(offset);
        return 0;
    }

    // The flags that apply to line `index` of a request: an attribute's, else the default.
    static std::uint64_t flags_of(const gpio_v2_line_config& config, unsigned index)
    {
        for (unsigned i = 0; i < config.num_attrs; ++i) {
            const gpio_v2_line_config_attribute& attr = config.attrs[i];
            if (attr.attr.id == GPIO_V2_LINE_ATTR_ID_FLAGS && (attr.mask >> index & 1) != 0) {
                return attr.attr.flags;
            }
        }
        return config.flags;
    }

    static bool output_value_of(const gpio_v2_line_config& config, unsigned index)
    {
        for (unsigned i = 0; i < config.num_attrs; ++i) {
            const gpio_v2_line_config_attribute& attr = config.attrs[i];
            if (attr.attr.id == GPIO_V2_LINE_ATTR_ID_OUTPUT_VALUES &&
                (attr.mask >> index & 1) != 0) {
                return (attr.attr.values >> index & 1) != 0;
            }
        }
        return false;
    }

    static bool valid_flags(std::uint64_t flags)
    {
        const std::uint64_t known = GPIO_V2_LINE_FLAG_ACTIVE_LOW | GPIO_V2_LINE_FLAG_INPUT |
                                    GPIO_V2_LINE_FLAG_OUTPUT | GPIO_V2_LINE_FLAG_EDGE_RISING |
                                    GPIO_V2_LINE_FLAG_EDGE_FALLING | GPIO_V2_LINE_FLAG_OPEN_DRAIN |
                                    GPIO_V2_LINE_FLAG_OPEN_SOURCE | GPIO_V2_LINE_FLAG_BIAS_PULL_UP |
                                    GPIO_V2_LINE_FLAG_BIAS_PULL_DOWN |
                                    GPIO_V2_LINE_FLAG_BIAS_DISABLED;
        const bool input = (flags & GPIO_V2_LINE_FLAG_INPUT) != 0;
        const bool output = (flags & GPIO_V2_LINE_FLAG_OUTPUT) != 0;
        const bool edges =
            (flags & (GPIO_V2_LINE_FLAG_EDGE_RISING | GPIO_V2_LINE_FLAG_EDGE_FALLING)) != 0;
        return (flags & ~known) == 0 && !(input && output) && (!edges || input);
    }

    int request_lines(gpio_v2_line_request& request, std::string& line)
    {
        if (request.num_lines == 0 || request.num_lines > GPIO_V2_LINES_MAX) return -EINVAL;
        for (const std::uint32_t pad : request.padding) {
            if (pad != 0) return -EINVAL;
        }
        const gpio_v2_line_config& config = request.config;
        if (config.num_attrs > GPIO_V2_LINE_NUM_ATTRS_MAX) return -EINVAL;
        for (const std::uint32_t pad : config.padding) {
            if (pad != 0) return -EINVAL;
        }
        for (unsigned i = 0; i < request.num_lines; ++i) {
            if (!valid_flags(flags_of(config, i))) return -EINVAL;
        }
        const std::string consumer(request.consumer,
                                   strnlen(request.consumer, sizeof request.consumer));
        Handle taken;
        taken.request = true;
        // Line by line, as the kernel requests them; a failure frees what was taken.
        for (unsigned i = 0; i < request.num_lines; ++i) {
            const std::uint32_t offset = request.offsets[i];
            line += (i == 0 ? " " : ",") + std::to_string(offset);
            int error = 0;
            if (offset >= line_count)
                error = EINVAL;
            else if (state_of(offset).used)
                error = EBUSY;
            if (error != 0) {
                for (const std::uint32_t held : taken.offsets) free_line(held);
                return -error;
            }
            Line& state = state_of(offset);
            state.used = true;
            state.consumer = consumer;
            const std::uint64_t flags = flags_of(config, i);
            if ((flags & GPIO_V2_LINE_FLAG_OUTPUT) != 0) {
                state.output = true;
                state.level = output_value_of(config, i);
            } else if ((flags & GPIO_V2_LINE_FLAG_INPUT) != 0) {
                state.output = false;
            }
            taken.offsets.push_back(offset);
        }
        drive_target();
        const int handle = next_handle_++;
        handles_[handle] = taken;
        request.fd = host_.add_file_of(*this, handle);
        line += " -> " + std::to_string(request.fd);
        return 0;
    }

    int get_values(const Handle& opened, gpio_v2_line_values& values, std::string& line)
    {
        std::uint64_t bits = 0;
        bool any = false;
        for (unsigned i = 0; i < opened.offsets.size(); ++i) {
            if ((values.mask >> i & 1) == 0) continue;
            any = true;
            if (level_now(opened.offsets[i])) bits |= std::uint64_t{1} << i;
        }
        if (!any) return -EINVAL;
        values.bits = bits;
        // Made only when it is logged: a burn reads and sets the lines millions of times.
        if (host_.logging()) {
            line += " " + hex(static_cast<unsigned>(values.mask)) + " -> " +
                    hex(static_cast<unsigned>(bits));
        }
        return 0;
    }

    int set_values(const Handle& opened, const gpio_v2_line_values& values, std::string& line)
    {
        bool any = false;
        for (unsigned i = 0; i < opened.offsets.size(); ++i) {
            if ((values.mask >> i & 1) == 0) continue;
            if (!state_of(opened.offsets[i]).output) return -EPERM;
            any = true;
        }
        if (!any) return -EINVAL;
        for (unsigned i = 0; i < opened.offsets.size(); ++i) {
            if ((values.mask >> i & 1) != 0)
                state_of(opened.offsets[i]).level = (values.bits >> i & 1) != 0;
        }
        drive_target();
        if (host_.logging()) {
            line += " " + hex(static_cast<unsigned>(values.bits)) + " " +
                    hex(static_cast<unsigned>(values.mask));
        }
        return 0;
    }

    Line& state_of(std::uint32_t offset)
    {
        if (offset >= lines_.size()) lines_.resize(offset + 1);
        return lines_[offset];
    }

    void free_line(std::uint32_t offset)
    {
        state_of(offset).used = false;
        state_of(offset).consumer.clear();
    }

    // An output reads back its own level; an input what drives it.
    bool level_now(std::uint32_t offset)
    {
        const Line& state = state_of(offset);
        if (state.output) return state.level;
        // Nothing on the line, or the target running: a pulled-up input reads high.
        return offset != MISO_LINE || target_ == nullptr || target_->miso();
    }

    void drive_target()
    {
        if (target_ == nullptr) return;
        // SCK and MOSI that are not this chip's outputs belong to the SPI controller beside it,
        // which may hold SCK high between its messages: they keep the level it left them at.
        const bool sck = state_of(SCK_LINE).output ? state_of(SCK_LINE).level : target_->sck();
        const bool mosi = state_of(MOSI_LINE).output ? state_of(MOSI_LINE).level : target_->mosi();
        target_->drive(state_of(RESET_LINE).level, sck, mosi, host_.now_ns);
    }

    FakeHost& host_;
    TargetOnPins* target_;
    std::string name_;
    // By offset, as far as a line has been looked at: a burn moves them millions of times.
    std::vector<Line> lines_;
    std::map<int, Handle> handles_;
    int next_handle_ = 1;
};

}  // namespace lptprog::test

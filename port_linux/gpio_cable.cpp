#include "port_linux/gpio_cable.h"

#include "port/cable_wiring.h"

namespace lptprog {
namespace {

// The request lists the lines in the order of their data bits, so a data byte's bits 0 to 2 are
// the outputs' bits in the request as they stand; MISO is the fourth line.
constexpr std::uint64_t OUTPUTS = CABLE_OUTPUTS;
constexpr std::uint64_t MISO_LINE = 1u << 3;

std::vector<GpioLine> cable_lines(const GpioCableConfig& config)
{
    return {{config.reset, "reset", true},
            {config.sck, "sck", true},
            {config.mosi, "mosi", true},
            {config.miso, "miso", false}};
}

}  // namespace

GpioCable::GpioCable(Host& host, const GpioCableConfig& config, HostPaths paths,
                     std::uint64_t sck_phase_ns)
    : lines_(host, paths.dev, config.chip, cable_lines(config)), pacer_(host, sck_phase_ns)
{
}

void GpioCable::open_chip()
{
    if (state_ != State::UNOPENED) return;
    const std::string reason = lines_.open_chip();
    if (!reason.empty()) {
        give_up(reason);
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
    // Taken low, as the data register reads before its first write: RESET holds the chip in
    // its programming state, and that is what the program writes first anyway.
    const std::string reason = lines_.request();
    if (!reason.empty()) {
        give_up(reason);
        return;
    }
    state_ = State::LINES_TAKEN;
}

std::uint8_t GpioCable::status()
{
    std::uint64_t levels = 0;
    if (const int result = lines_.get(MISO_LINE, levels); result != 0) {
        access_failed(result);
        return 0xFF;
    }
    return cable_status((levels & MISO_LINE) != 0, control_);
}

void GpioCable::set_outputs(std::uint8_t data)
{
    const std::uint64_t changed = (data ^ data_) & OUTPUTS;
    data_ = data;
    // A system call only when a line moves: delays and polls write the same byte again and again.
    if (changed == 0) return;
    if (const int result = lines_.set(data & OUTPUTS, changed); result != 0) access_failed(result);
}

void GpioCable::give_up(const std::string& reason)
{
    state_ = State::UNREACHABLE;
    reason_ = reason;
    lines_.close();
}

void GpioCable::access_failed(int error)
{
    give_up(lines_.failure(error));
}

}  // namespace lptprog

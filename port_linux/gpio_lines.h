// Lines of one GPIO chip, taken through the kernel's GPIO character device: the chip opened and
// checked, the lines requested with their outputs low, their levels set and read, and for each
// failure the reason and what to do about it. Every cable on a board's GPIO lines takes its lines
// here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "port_linux/host.h"

namespace lptprog {

struct GpioLine {
    std::uint32_t offset;
    // What the line carries, as the operator names it in the cable's setting: "reset".
    const char* name;
    bool output;
};

class GpioLines {
public:
    // `chip` is a GPIO chip's name, such as gpiochip0, under `dev`. Bit i of every mask and level
    // below is line i of `lines`.
    GpioLines(Host& host, const std::string& dev, std::string chip, std::vector<GpioLine> lines);
    ~GpioLines() { close(); }
    GpioLines(const GpioLines&) = delete;
    GpioLines& operator=(const GpioLines&) = delete;

    // Opens the chip with the rights the process has now and checks that every line is on it.
    // Why it could not, without a line end; empty when it could.
    std::string open_chip();
    // Takes the lines, the outputs low, on the open chip. Why they could not be taken, or empty.
    std::string request();
    // 0, or -errno.
    int set(std::uint64_t levels, std::uint64_t mask);
    int get(std::uint64_t mask, std::uint64_t& levels);
    // Hands the lines back to the kernel, then closes the chip.
    void close();

    // "<device>: <the error's text>", for a call on the lines that failed with `error` (-errno).
    std::string failure(int error) const;
    const std::string& chip() const { return chip_; }

private:
    std::string busy_reason();
    std::string lines_hint() const;

    Host& host_;
    const std::string chip_;
    const std::string device_;
    const std::vector<GpioLine> lines_;
    int chip_fd_ = -1;
    int lines_fd_ = -1;
};

}  // namespace lptprog

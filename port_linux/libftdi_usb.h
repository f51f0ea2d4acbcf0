// The FTDI cable's calls on libftdi1 itself: the only unit that includes its header, and the
// only library that links it, which only the programs for real hardware do.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "port_linux/ftdi_usb.h"

struct ftdi_context;

namespace lptprog {

class LibFtdiUsb final : public FtdiUsb {
public:
    LibFtdiUsb() = default;
    ~LibFtdiUsb() override;
    LibFtdiUsb(const LibFtdiUsb&) = delete;
    LibFtdiUsb& operator=(const LibFtdiUsb&) = delete;

    int find_all(int vendor, int product, std::vector<std::string>& serials) override;
    int open(const std::string& description) override;
    FtdiChip chip() override;
    int set_sync_bitbang(std::uint8_t outputs) override;
    int set_baudrate(int baudrate) override;
    int set_latency_timer(std::uint8_t milliseconds) override;
    int flush() override;
    int write(const std::uint8_t* data, int size) override;
    int read(std::uint8_t* data, int size) override;
    std::string error_string() override;
    void close() override;

private:
    // libftdi1's context, made at the first call: none when it could not be (no memory, or no
    // libusb).
    ftdi_context* context();

    ftdi_context* context_ = nullptr;
    std::string error_;
};

}  // namespace lptprog

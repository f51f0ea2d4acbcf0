// The libftdi1 calls that the FTDI cable makes, one context's worth: the one boundary that tests
// replace to run the cable without an adapter. Each call answers as libftdi1's does: 0 or a count,
// or libftdi1's negative code, whose text error_string() then gives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lptprog {

// The chips that libftdi1 tells apart once it has opened an adapter (its TYPE_ values).
enum class FtdiChip { OTHER, FT232R, FT_X, FT232H, FT2232H };

class FtdiUsb {
public:
    virtual ~FtdiUsb() = default;

    // ftdi_usb_find_all and ftdi_usb_get_strings: the serial numbers of the adapters with these
    // IDs, in the order in which the "i:" description counts them. Their count, or a code.
    virtual int find_all(int vendor, int product, std::vector<std::string>& serials) = 0;
    // ftdi_set_interface (port A, the one with the bit-bang pins on every chip), then
    // ftdi_usb_open_string: 0 or a code.
    virtual int open(const std::string& description) = 0;
    // The chip that libftdi1 took the open adapter for.
    virtual FtdiChip chip() = 0;
    // ftdi_set_bitmode with BITMODE_SYNCBB: `outputs` holds a 1 for each pin that is driven.
    virtual int set_sync_bitbang(std::uint8_t outputs) = 0;
    // ftdi_set_baudrate, which multiplies the rate by 4 itself in a bit-bang mode.
    virtual int set_baudrate(int baudrate) = 0;
    virtual int set_latency_timer(std::uint8_t milliseconds) = 0;
    // ftdi_tcioflush: the chip's buffers and libftdi1's own emptied.
    virtual int flush() = 0;
    // ftdi_write_data and ftdi_read_data: the bytes moved, or a code. A read returns what has
    // come back so far, which may be less than asked for.
    virtual int write(const std::uint8_t* data, int size) = 0;
    virtual int read(std::uint8_t* data, int size) = 0;
    // ftdi_get_error_string: the text of the last code.
    virtual std::string error_string() = 0;
    // ftdi_usb_close. The chip stays in bit-bang mode with its pins where they were left.
    virtual void close() = 0;
};

}  // namespace lptprog

// LPTPROG_FTDI, the one setting of the cable on an FTDI USB adapter in bit-bang mode: which
// adapter, in libftdi1's own description syntax, which bit of the bit-bang byte carries SCK,
// MOSI, MISO and RESET, and which LPT the cable stands in for.
#pragma once

#include <optional>
#include <string>

namespace lptprog {

constexpr const char* FTDI_VARIABLE = "LPTPROG_FTDI";

struct FtdiCableConfig {
    // "i:VENDOR:PRODUCT[:INDEX]", "s:VENDOR:PRODUCT:SERIAL" or "d:BUS/DEVICE": handed to libftdi1
    // only, which looks the adapter up on the bus; it never names a file that is opened.
    std::string device;
    // Bits D0-D7 of the bit-bang byte. The default wiring takes the low four, which the FT232H
    // and FT2232H give these roles in their serial engine (ADBUS0 TCK/SK, ADBUS1 TDI/DO,
    // ADBUS2 TDO/DI, ADBUS3 TMS/CS), and which the FT232R and FT231X bring out as TXD, RXD,
    // RTS# and CTS#: with ground, the pins of FTDI's 6-pin TTL-232R header.
    int sck = 0;
    int mosi = 1;
    int miso = 2;
    int reset = 3;
    int lpt = 1;
};

// Reads "device=s:0x0403:0x6001:A10K3XQJ[,sck=D0][,mosi=D1][,miso=D2][,reset=D3][,lpt=N]".
// None, with one line for the operator (without its line end) in `error`, when the value is
// malformed.
std::optional<FtdiCableConfig> parse_ftdi_variable(const std::string& value, std::string& error);

}  // namespace lptprog

// The programming cable on a PC parallel port: the port's registers and the cable's lines on
// them. The program drives these bits; the simulated bench and the GPIO cable answer as the wires
// do. The one place these facts live.
#pragma once

#include <cstdint>

namespace lptprog {

// Base addresses of LPT0, LPT1 and LPT2, the legacy addresses of the PC's parallel ports.
constexpr int LPT_COUNT = 3;
constexpr std::uint16_t lpt_table[LPT_COUNT] = {0x3BC, 0x378, 0x278};

// Register offsets from a port's base address.
constexpr std::uint16_t DATA_REGISTER = 0;
constexpr std::uint16_t status_offset = 1;
constexpr std::uint16_t ctrl_offset = 2;
constexpr std::uint16_t PORT_REGISTERS = 3;

// Data register (D0-D2, pins 2-4).
// RESET is active low: 0 holds the chip in reset, the state in which it takes instructions.
constexpr std::uint8_t RESET = 0x01;
constexpr std::uint8_t SCK = 0x02;
constexpr std::uint8_t MOSI = 0x04;
constexpr std::uint8_t CABLE_OUTPUTS = RESET | SCK | MOSI;
// Status register: MISO comes back on Select (pin 13).
constexpr std::uint8_t MISO = 0x10;
// Control bit 1 drives Auto Feed (pin 14), which the port inverts; the cable loops it back to
// Paper End (pin 12), status bit 5.
constexpr std::uint8_t SENSE_DRIVE = 0x02;
constexpr std::uint8_t SENSE_RETURN = 0x20;

// The status register with the cable plugged in: bits 0-3 and 6 float high, BUSY (bit 7) is tied
// so that it reads 0, MISO as the target drives it, and the loop-back of the sense line.
constexpr std::uint8_t cable_status(bool miso, std::uint8_t control)
{
    std::uint8_t status = 0x4F;
    if (miso) status |= MISO;
    if ((control & SENSE_DRIVE) == 0) status |= SENSE_RETURN;
    return status;
}

}  // namespace lptprog

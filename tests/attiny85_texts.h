// What the programs print for an ATtiny85 whose low fuse picks each of its internal clocks: the
// lines of -df and the SCK pace that follows from them, for the tests that run one.
#pragma once

#include <cstdint>
#include <string>

namespace lptprog::test {

// The low fuse for each clock; the high and extended fuses stay as shipped.
constexpr std::uint8_t T85_RC_1_MHZ = 0x62;
constexpr std::uint8_t T85_RC_8_MHZ = 0xE2;
constexpr std::uint8_t T85_RC_128_KHZ = 0xE4;

inline const std::string T85_PINS = "Reset pin on, serial programming on, debugWIRE off\n";
inline const std::string T85_FUSES_1_MHZ =
    "Fuse bits: low 62 high df extended ff\n"
    "Clock: internal RC oscillator 8 MHz, divided by 8: 1 MHz\n" +
    T85_PINS;
inline const std::string T85_FUSES_8_MHZ =
    "Fuse bits: low e2 high df extended ff\nClock: internal RC oscillator 8 MHz\n" + T85_PINS;
inline const std::string T85_FUSES_128_KHZ =
    "Fuse bits: low e4 high df extended ff\nClock: internal RC oscillator 128 kHz\n" + T85_PINS;

inline const std::string T85_PACE_1_MHZ =
    "SCK phase 3.34 µs (from the fuses: internal RC 8 MHz divided by 8)\n";
inline const std::string T85_PACE_8_MHZ = "SCK phase 0.42 µs (from the fuses: internal RC 8 MHz)\n";
inline const std::string T85_PACE_128_KHZ =
    "SCK phase 26.05 µs (from the fuses: internal RC 128 kHz)\n";
inline const std::string PACE_VARIABLE_128_KHZ =
    "SCK phase 26.05 µs (LPTPROG_TARGET_CLOCK: 128 kHz)\n";

inline const std::string ERASE = "Sending the chip ERASE command\n";

}  // namespace lptprog::test

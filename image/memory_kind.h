// The memory kinds of the whole-memory operations: burning the image range and the ROM and EEP
// files.
#pragma once

#include <cstdint>

namespace lptprog {

// Program memory: one image word per program word. EEPROM: one image word per byte, the byte
// in its low half.
constexpr std::int16_t FILE_PROGRAM = 100;
constexpr std::int16_t FILE_EEPROM = 101;

}  // namespace lptprog

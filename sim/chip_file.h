// The chip file: the target's flash, EEPROM and lock bits kept between runs of the bench.
//
// Format, version 1: exactly 8722 bytes, fields packed in this order, no padding.
//   offset  size  content
//        0    16  magic: the ASCII text "LPTPROG SIM CHIP", no terminating zero
//       16     1  version: 1
//       17     1  lock bits: bit 0 set = LB1 programmed, bit 1 set = LB2 programmed, bits 2-7 zero
//       18  8192  program memory, word n as the device stores it: low byte at 18 + 2n, high byte
//                 at 19 + 2n
//     8210   512  EEPROM, byte n at 8210 + n
// A file that differs in magic, version, size or lock byte is refused as a whole.
#pragma once

#include <cstddef>
#include <string>

#include "sim/chip.h"

namespace lptprog::sim {

constexpr std::size_t CHIP_FILE_SIZE = 16 + 1 + 1 + 2 * FLASH_WORDS + EEPROM_BYTES;

// Fills chip from the file at path; a file that does not exist yields an erased chip. On failure
// returns false, leaves chip as it was and puts a one-line reason that names the file in error.
bool load_chip_file(const std::string& path, Chip& chip, std::string& error);

// Replaces the file at path by chip: written beside it under path + ".tmp", then renamed over it,
// so the old file stays whole if anything fails. On failure returns false with a reason in error.
bool save_chip_file(const std::string& path, const Chip& chip, std::string& error);

}  // namespace lptprog::sim

// The chip file: the target's part and contents kept between runs of the bench.
//
// All fields packed in this order, no padding; word n of the program memory is stored as the
// device stores it, low byte first. A file is refused as a whole when anything in it is off.
//
// Version 1, the AT90S8515 only: exactly 8722 bytes.
//   offset  size  content
//        0    16  magic: the ASCII text "LPTPROG SIM CHIP", no terminating zero
//       16     1  version: 1
//       17     1  lock bits: bit 0 set = LB1 programmed, bit 1 set = LB2 programmed, bits 2-7 zero
//       18  8192  program memory
//     8210   512  EEPROM
//
// Version 3, every other part (version 2 is not used): 49 bytes, then the memories.
//   offset  size  content
//        0    16  magic, as in version 1
//       16     1  version: 3
//       17     1  lock bits: bit n set = bit n of the part's lock byte programmed; only bits the
//                 part has
//       18    16  the part's name as the part table has it, ASCII, the rest zero bytes
//       34     4  flash words, little-endian; the part's number
//       38     4  EEPROM bytes, little-endian; the part's number
//       42     3  fuse bytes low, high, extended as read (0 = programmed); bits and bytes the
//                 part does not have are 1
//       45     4  calibration bytes 0 to 3; 0xFF past those the part has
//       49    2W  program memory, W = flash words
//   49 + 2W    E  EEPROM, E = EEPROM bytes
#pragma once

#include <cstddef>
#include <string>

#include "sim/chip.h"
#include "sim/part.h"

namespace bench {

// The size of a version-1 file.
constexpr std::size_t CHIP_FILE_SIZE = 16 + 1 + 1 + 2 * FLASH_WORDS + EEPROM_BYTES;

// The size of the file of a chip of part.
std::size_t chip_file_size(const Part& part);

// Fills chip from the file at path, which must hold a chip of chip's part; a file that does not
// exist yields a new chip of that part. On failure returns false, leaves chip as it was and
// puts a one-line reason that names the file in error.
bool load_chip_file(const std::string& path, Chip& chip, std::string& error);

// Replaces the file at path by chip: written beside it under path + ".tmp", then renamed over it,
// so the old file stays whole if anything fails. On failure returns false with a reason in error.
bool save_chip_file(const std::string& path, const Chip& chip, std::string& error);

}  // namespace bench

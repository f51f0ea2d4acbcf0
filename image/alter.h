// Altering one program word or EEPROM byte: stored into the memory image, then written into the
// chip.
#pragma once

#include <cstdint>

#include "image/memory_image.h"
#include "link/link.h"

namespace lptprog {

// Stores value into the image at address, where it stays even when the write then fails, and
// writes it as write_image_word does for kind (FILE_PROGRAM or FILE_EEPROM). The image's range is
// left alone. Returns 1 when the chip took it, 0 when a byte write failed.
std::int16_t alter_image_word(Link& link, std::int16_t kind, MemoryImage& image,
                              std::uint16_t address, std::uint16_t value);

}  // namespace lptprog

// Altering one program word or EEPROM byte: stored into the memory image, then written into the
// chip.
#pragma once

#include <cstdint>

#include "device/part.h"
#include "device/prog_mem_byte.h"
#include "image/memory_image.h"
#include "image/memory_kind.h"
#include "link/link.h"

namespace lptprog {

// Stores value into the image at address, where it stays even when the write then fails, and
// writes it as write_image_word does. The image's range is left alone. True when the chip took
// it, false when a byte write failed.
[[nodiscard]] bool alter_image_word(Link& link, const Part& part, EepromWrite eeprom_write,
                                    MemoryKind kind, MemoryImage& image, std::uint16_t address,
                                    std::uint16_t value);

}  // namespace lptprog

// Programming the memory image into the chip: the whole image range with its progress dots, or
// one word.
#pragma once

#include <cstdint>

#include "device/part.h"
#include "device/prog_mem_byte.h"
#include "image/memory_image.h"
#include "image/memory_kind.h"
#include "link/link.h"
#include "process/reporter.h"

namespace lptprog {

// Writes word at address of part the way a burn of kind does: program memory as its low byte,
// then its high byte (a page of one word on a page-mode part); EEPROM as its low byte only, as
// eeprom_write says (a page of one byte on a part with EEPROM pages). Stops at the first byte that
// fails (the write has reported it) and returns false.
[[nodiscard]] bool write_image_word(Link& link, const Part& part, EepromWrite eeprom_write,
                                    MemoryKind kind, std::uint16_t address, std::uint16_t word);

// Writes the words of the image's range into program memory or EEPROM of part, page by page where
// the part has pages for that memory, printing a dot for the first address and every hundredth
// after it, then a line end. True when every address
// was written; false for a range beyond the part's memory, or a failed byte, which ends the burn
// at once (the line of dots still ends, where one was begun).
[[nodiscard]] bool burn_memory(Link& link, const Part& part, EepromWrite eeprom_write,
                               MemoryKind kind, const MemoryImage& image);

}  // namespace lptprog

// Writing program memory a page at a time, as the page-mode parts do: the words go into the
// chip's page buffer, one instruction commits the page, and nothing is in flash before that.
#pragma once

#include <cstdint>

#include "device/part.h"
#include "link/link.h"

namespace lptprog {

// Writes the words for addresses first to last, all within one page of part (its page_words), into
// flash: loads them into the page buffer, commits the page and waits for it (the ready/busy poll,
// else polling a byte that is not 0xFF, either until give_up_ns), then reads
// every word back. A range whose words are all 0xFFFF is neither loaded nor committed: an erased
// page holds them already, and flash that can only clear bits would not change. The buffer's other
// words stay 0xFFFF, which leaves their cells as they are. words[0] is the word for first. Returns
// how many words, from first on, read back as written; the first that did not is reported on the
// error stream as a byte write is.
std::uint32_t write_flash_page(Link& link, const Part& part, std::uint16_t first,
                               std::uint16_t last, const std::uint16_t* words);

}  // namespace lptprog

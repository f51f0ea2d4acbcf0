// Comparing two images of one memory cell by cell, as the chip would hold them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "image/byte_image.h"

namespace lptprog::conv {

struct CellDifference {
    std::size_t cell;
    std::uint16_t first;
    std::uint16_t second;
};

// Every cell of the memory whose values differ, in ascending order. A cell that a file does not
// give counts as erased (0xFFFF, 0xFF): a ROM file saved by -sp ends at the last word that is
// not 0xFFFF, and an erased chip holds 0xFF wherever a HEX file gives nothing.
std::vector<CellDifference> find_differences(const DeviceMemory& memory, const ByteImage& first,
                                             const ByteImage& second);

// The report on standard output: one line when the images are the same; otherwise a heading,
// the first MAX_LISTED_DIFFERENCES differing cells with both values, and the count of all.
std::string comparison_report(const DeviceMemory& memory, const char* first_name,
                              const char* second_name,
                              const std::vector<CellDifference>& differences);

constexpr std::size_t MAX_LISTED_DIFFERENCES = 10;

}  // namespace lptprog::conv

#include "conv/compare.h"

#include <cstdio>

namespace lptprog::conv {

std::vector<CellDifference> find_differences(const DeviceMemory& memory, const ByteImage& first,
                                             const ByteImage& second)
{
    std::vector<CellDifference> differences;
    for (std::size_t cell = 0; cell < memory.cells; ++cell) {
        const std::uint16_t a = cell_value(memory, first, cell);
        const std::uint16_t b = cell_value(memory, second, cell);
        if (a != b) differences.push_back({cell, a, b});
    }
    return differences;
}

std::string comparison_report(const DeviceMemory& memory, const char* first_name,
                              const char* second_name,
                              const std::vector<CellDifference>& differences)
{
    const std::string names = std::string(first_name) + " and " + second_name;
    if (differences.empty()) return names + " hold the same " + memory.name + "\n";
    std::string report = names + " differ in " + memory.name + ":\n";
    char line[80];
    const int value_digits = static_cast<int>(2 * memory.cell_bytes);
    for (std::size_t i = 0; i < differences.size() && i < MAX_LISTED_DIFFERENCES; ++i) {
        const CellDifference& difference = differences[i];
        // At most 19 characters: nothing can be cut.
        static_cast<void>(std::snprintf(line, sizeof line, "  %0*zx: %0*x %0*x\n",
                                        memory.address_digits, difference.cell, value_digits,
                                        static_cast<unsigned>(difference.first), value_digits,
                                        static_cast<unsigned>(difference.second)));
        report += line;
    }
    const bool one = differences.size() == 1;
    static_cast<void>(std::snprintf(line, sizeof line, "%zu %s%s %s\n", differences.size(),
                                    memory.cell_name, one ? "" : "s", one ? "differs" : "differ"));
    return report + line;
}

}  // namespace lptprog::conv

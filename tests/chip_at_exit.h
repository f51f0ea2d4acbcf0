// The fake port's chip saved as a chip file when a death test's child ends, for the parent to
// load and compare.
#pragma once

#include <cstdio>
#include <string>

#include "sim/chip.h"
#include "sim/chip_file.h"

namespace lptprog::test {

// Where the child saves the chip once the program has ended: registered with std::atexit before
// the program starts, the save runs after the program's own exit handler.
inline const bench::Chip* chip_at_exit = nullptr;
inline std::string chip_file_at_exit;

inline void save_chip_at_exit()
{
    std::string error;
    if (!bench::save_chip_file(chip_file_at_exit, *chip_at_exit, error)) {
        std::fputs(error.c_str(), stderr);
    }
}

}  // namespace lptprog::test

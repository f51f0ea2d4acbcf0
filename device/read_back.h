// Confirming a page write: every byte it should have left is read back, and the first that
// differs is reported as a byte write reports it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "link/link.h"
#include "port/cable.h"

namespace lptprog {

struct ExpectedByte {
    Instruction read;
    std::uint8_t value;
    // For the report: "flash memory low", "flash memory high" or "EEPROM memory", and the
    // address as a byte write names it.
    const char* memory_name;
    std::uint16_t address;
};

// Sends the reads in batches as large as the cable takes and stops after the batch with the first
// byte that differs, which it reports on the error stream. Returns how many bytes, from the first,
// read back as expected.
std::size_t read_back(Link& link, const std::vector<ExpectedByte>& bytes);

}  // namespace lptprog

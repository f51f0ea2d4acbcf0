// The one build setting that tells lptprog-ee from lptprog, for the executables' main files,
// which hand it to the program: lptprog_add_programmer (CMakeLists.txt) sets it for each.
#pragma once

#include "device/prog_mem_byte.h"

#ifndef LPTPROG_EEPROM_SKIP_EQUAL
#error "Build the main file with LPTPROG_EEPROM_SKIP_EQUAL 0 (lptprog) or 1 (lptprog-ee)."
#endif

namespace lptprog {

constexpr EepromWrite EEPROM_SETTING =
    LPTPROG_EEPROM_SKIP_EQUAL ? EepromWrite::SKIP_EQUAL : EepromWrite::EVERY_BYTE;

}  // namespace lptprog

// The chip's lock bits: protecting program memory and EEPROM against writing, or against writing
// and reading back.
#pragma once

#include "device/part.h"
#include "link/link.h"

namespace lptprog {

enum class LockMode {
    // LB1 programmed: writes are refused.
    WRITE,
    // LB1 and LB2 programmed: writes are refused and reads return no data.
    WRITE_AND_READ,
};

// Sends the part's Write Lock Bits instruction for mode, every other lock bit left alone, and
// waits for the chip to take it. False when the cable failed.
[[nodiscard]] bool send_lock_bits(Link& link, const Part& part, LockMode mode);

// Whether the chip says that its contents cannot be read: its codes, as it answered them at its
// entry into programming mode, are the 00 01 02 of a read-locked AT90S, or, on a part with a
// readable lock byte, LB2 is programmed. Needs the chip in programming mode.
bool read_protected(Link& link, const Part& part, const DeviceCodes& codes);

}  // namespace lptprog

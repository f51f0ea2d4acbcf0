// Programming mode: the RESET pulse and the Programming Enable handshake that end with the chip's
// codes, and the chip erase that leaves the mode and enters it again.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "device/device_codes.h"
#include "link/link.h"

namespace lptprog {

// Locates the cable on first need, then puts the chip into programming mode, sets
// link.chip_enabled and reads the device codes (every entry reads them, so that they always
// describe the chip that is there). It enters afresh even when link.chip_enabled is set: whether
// the chip must enter is the caller's to say.
// without_echo: the codes of the parts that enter without echoing Programming Enable (the
// AT90S1200). After an attempt without the echo the codes are read before the next attempt, and
// codes among them show that the chip is in programming mode. Empty: only the echo shows it.
// Returns the codes, or nothing when no cable was found (find_cable has said so), the cable failed
// (the link has said so), or the chip did not enter ("Chip can not be enabled..." printed, RESET
// asserted): the caller ends the program.
[[nodiscard]] std::optional<DeviceCodes> enable_programming(
    Link& link, const std::vector<DeviceCodes>& without_echo);

// Erases flash, EEPROM and lock bits (sets link.eeprom_erased), then enters programming mode afresh
// and returns as enable_programming. RESET is released no sooner than erase_us after the
// instruction, the chip's erase time on the port's clock, however short the delay units are.
[[nodiscard]] std::optional<DeviceCodes> chip_erase(Link& link, std::uint32_t erase_us,
                                                    const std::vector<DeviceCodes>& without_echo);

}  // namespace lptprog

// The chip's three code bytes (its signature): read at every entry into programming mode, and
// shown on the console.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "link/link.h"

namespace lptprog {

struct Part;

// The chip's three device-code bytes (its signature), code byte 0 first.
using DeviceCodes = std::array<std::uint8_t, 3>;

// The instruction that reads device-code byte i: `0x30 0x00 i 0x00`, the byte in the answer's
// fourth place.
constexpr std::uint8_t READ_DEVICE_CODE = 0x30;

// Reads code bytes 0, 1 and 2 in that order, handing each to after_each (when given) before the
// next read. Without it nothing comes between the reads: a read needs no time. Needs the chip in
// programming mode.
DeviceCodes read_device_codes(Link& link,
                              const std::function<void(std::uint8_t code)>& after_each = {});

// Reads the codes, four delay units after each, and prints them on one line as they come back,
// followed by the part's name in brackets when they are its signature, unless the part keeps the
// original behaviour. part: the one the chip said it is when it entered programming mode. The
// chip must be in programming mode.
void show_device_codes(Link& link, const Part& part);

}  // namespace lptprog

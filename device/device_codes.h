// The chip's three code bytes (its signature), read and shown on the console.
#pragma once

#include "link/link.h"

namespace lptprog {

// Reads code bytes 0, 1 and 2 and prints them on one line, as clocked back, followed by the
// part's name in brackets for a part of the table other than the AT90S8515. The chip must be in
// programming mode.
void show_device_codes(Link& link);

}  // namespace lptprog

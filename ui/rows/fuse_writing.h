// What the operator is told around a fuse write, from the command line or the menu: a chip
// without fuses, the values refused because they would end serial programming, what a new clock
// asks of LPTPROG_TARGET_CLOCK, and the write confirmed by reading it back.
#pragma once

#include "device/fuses.h"
#include "ui/program.h"

namespace lptprog {

// False, after one line on the error stream, when the chip's part has no fuses that serial
// programming reaches.
[[nodiscard]] bool has_fuses(Program& program);

// True, after one line on the error stream for each fuse, when writing `wanted` over `now` would
// end serial programming: such values are never written.
[[nodiscard]] bool refuse_lockouts(Program& program, const FuseBytes& now, const FuseBytes& wanted);

// What the clock that `values` choose asks of the operator from then on: a clock on XTAL1, or
// LPTPROG_TARGET_CLOCK set to a clock slower than the one it is set for or, when it is not set,
// than the crawl reaches. Nothing when the clock needs neither: the pace follows the fuses.
void warn_about_clock(Program& program, const FuseBytes& values);

// Writes the part's fuse bytes, reads them back into `read`, prints them as read and slows the
// pace for the clock they choose where it is slower (device/clock_pace.h). Bits that a
// byte does not have read 1 whatever was written, so only the bits it has are compared. False,
// after one line on the error stream for each byte that does not hold what was written, or after
// the line that says the cable failed.
[[nodiscard]] bool write_and_read_back(Program& program, const FuseBytes& wanted, FuseBytes& read);

}  // namespace lptprog

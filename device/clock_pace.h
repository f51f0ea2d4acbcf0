// The SCK pace that the chip's fuses allow: the slowest clock they leave the chip on, read after
// every entry into programming mode and after every fuse write.
#pragma once

#include "device/fuses.h"
#include "device/part.h"
#include "link/link.h"

namespace lptprog {

// Whether the part's fuses tell its clock: not on the AT90S parts, which run on XTAL1 whatever
// their fuses say.
bool fuses_tell_clock(FuseFamily family);

// Right after an entry into programming mode, before anything else is sent: reads the fuses at
// the pace of the entry and moves the pace to the slowest clock they allow. Nothing is read on a
// part whose fuses tell no clock; the pace stays where they cannot tell it (an external clock, a
// reserved setting) and where LPTPROG_TARGET_CLOCK gives it.
void pace_by_fuses(Link& link, const Part& part);

// After a fuse write has read back `values`: a slower clock slows the pace at once; a faster one
// waits for the next entry, since the chip takes its new fuses only when it is reset.
void pace_after_fuse_write(Link& link, const Part& part, const FuseBytes& values);

}  // namespace lptprog

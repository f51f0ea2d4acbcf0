// The rows that read the device codes or set the lock bits: -dd, -wp, -rp, DD and WL.
#pragma once

#include "ui/program.h"

namespace lptprog {

void option_device_codes(Program& program, const char* option, char* const* args);
void option_write_protect(Program& program, const char* option, char* const* args);
void option_read_protect(Program& program, const char* option, char* const* args);
void command_device_codes(Program& program);
void command_write_lock_bits(Program& program);

}  // namespace lptprog

// The rows that read the device codes or set the lock bits: -dd, -wp, -rp, DD and WL.
#pragma once

namespace lptprog {

void option_device_codes(const char* option, char* const* args);
void option_write_protect(const char* option, char* const* args);
void option_read_protect(const char* option, char* const* args);
void command_device_codes();
void command_write_lock_bits();

}  // namespace lptprog

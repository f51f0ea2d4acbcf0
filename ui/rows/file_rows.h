// The rows that load a ROM or EEP file and program it, or read the chip and save it to one:
// -lp, -le, -sp, -se, LP, LE, SP and SE.
#pragma once

namespace lptprog {

// A failed load, burn or save of -lp, -le, -sp or -se lets the scan go on, but marks the run as
// failed (mark_run_failed).
void option_load_program(const char* option, char* const* args);
void option_load_eeprom(const char* option, char* const* args);
void option_save_program(const char* option, char* const* args);
void option_save_eeprom(const char* option, char* const* args);
void command_load_program();
void command_load_eeprom();
void command_save_program();
void command_save_eeprom();

}  // namespace lptprog

// The rows that load a file and program it (a ROM or EEP file, or the Intel HEX or ELF file of
// the AVR toolchains), or read the chip and save it to a ROM or EEP file: -lp, -le, -sp, -se, LP,
// LE, SP and SE.
#pragma once

#include "ui/program.h"

namespace lptprog {

// A failed load, burn or save of -lp, -le, -sp or -se lets the scan go on, but marks the run as
// failed (Program::mark_run_failed).
void option_load_program(Program& program, const char* option, char* const* args);
void option_load_eeprom(Program& program, const char* option, char* const* args);
void option_save_program(Program& program, const char* option, char* const* args);
void option_save_eeprom(Program& program, const char* option, char* const* args);
void command_load_program(Program& program);
void command_load_eeprom(Program& program);
void command_save_program(Program& program);
void command_save_eeprom(Program& program);

}  // namespace lptprog

// The rows that load a ROM or EEP file and program it, or read the chip and save it to one:
// -lp, -le, -sp, -se, LP, LE, SP and SE.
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

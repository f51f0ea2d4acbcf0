// The fixed texts that runs of lptprog-sim print around their operations, for the tests that
// compare a run's output whole.
#pragma once

#include <string>

namespace lptprog::test {

// The cable search on the bench, whose cable is on LPT1.
inline const std::string FOUND = "Found LPT1 (I/O base 0x378)\n";

// What a run without an operation option prints before its first command prompt.
inline const std::string MENU_ENTRY = "Placing chip into RESET\n" + FOUND +
                                      "\n"
                                      " CE - Chip Erase\n"
                                      " WL - Write Lock bits\n"
                                      " LP - Load Program memory from file\n"
                                      " LE - Load EEPROM memory from file\n"
                                      " SP - Save Program memory to file\n"
                                      " SE - Save EEPROM memory to file\n"
                                      " DP - Display Program memory\n"
                                      " DE - Display EEPROM memory\n"
                                      " DD - Display Device codes\n"
                                      " AP - Alter Program memory\n"
                                      " AE - Alter EEPROM memory\n"
                                      " Q  - Quit program\n"
                                      "\n";

inline const std::string PROMPT = "Enter command: ";

}  // namespace lptprog::test

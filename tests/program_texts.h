// The fixed texts that runs of lptprog-sim and lptprog-conv print around their operations, for
// the tests that compare a run's output whole.
#pragma once

#include <string>

namespace lptprog::test {

// The cable search on the bench, whose cable is on LPT1.
inline const std::string FOUND = "Found LPT1 (I/O base 0x378)\n";

// Before the results of an lptprog-conv run without -p: the part whose memories the images must
// fit.
inline const std::string CONV_DEFAULT_PART =
    "Checked against the AT90S8515; -p PART picks another part\n";

// The debug trace of the device-code reads that follow every entry into programming mode, on
// the bench's AT90S8515.
inline const std::string CODES_TRACE =
    "[cmd: 30 adr_hi: 00 adr_lo: 00 data: 00 -> 00 30 00 1e]\n"
    "[cmd: 30 adr_hi: 00 adr_lo: 01 data: 00 -> 00 30 00 93]\n"
    "[cmd: 30 adr_hi: 00 adr_lo: 02 data: 00 -> 00 30 00 01]\n";

// After "Chip can not be enabled...", on the error stream: what to check on the target.
inline const std::string NO_ANSWER_REASONS =
    "Check that the target has power and that its ground is joined to the cable's ground.\n"
    "Check the target's clock: the crystal or oscillator that its fuses select must be fitted and "
    "running, and a chip clocked below 1 MHz, or below LPTPROG_TARGET_CLOCK where that is set, "
    "needs LPTPROG_TARGET_CLOCK set to its clock.\n"
    "Check that the cable's RESET reaches the chip's RESET pin and that nothing on the board holds "
    "it high.\n"
    "Check the fuses: a chip with SPIEN unprogrammed, or with RSTDISBL or DWEN programmed, takes "
    "no "
    "serial programming until a high-voltage programmer restores them.\n";

// Before a save or a listing of a chip that says it is read-protected, on the error stream.
inline const std::string READ_PROTECTED =
    "The chip is read-protected: what is read from it is not its contents\n";

// The menu list, shown on entering the menu and after an empty command line.
inline const std::string MENU =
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
    " DF - Display Fuse bits\n"
    " WF - Write Fuse bits\n"
    " Q  - Quit program\n"
    "\n";

// What a run without an operation option prints before its first command prompt.
inline const std::string MENU_ENTRY = "Placing chip into RESET\n" + FOUND + MENU;

inline const std::string PROMPT = "Enter command: ";

// The lock-bit dialogue: its menu, and the question after choice 1 or 2.
inline const std::string LOCK_MENU =
    "\nChoose a LOCK bit command\n"
    " 1 - Disable writing of program and EEPROM memory\n"
    " 2 - Disable writing and verification of program and EEPROM memory\n"
    " 3 - Don't do anything\n"
    ": ";
inline const std::string LOCK_CHOICE_1 =
    "Disable writing of program and EEPROM memory...\nAre you sure (Y/N)? ";
inline const std::string LOCK_CHOICE_2 =
    "Disable writing and verification of program and EEPROM memory...\nAre you sure (Y/N)? ";

// What "Q" prints.
inline const std::string RESET_ACTIVE = "Reset is active\n";

// The usage text of lptprog-sim.
inline const std::string USAGE =
    "usage: lptprog-sim [options]\n"
    "options:\n"
    "   -d         - set debug mode\n"
    "   -lptx      - look for program cable on parallel port LPTx\n"
    "   -xNNN      - program delay factor (default 2000)\n"
    "   -ce        - Chip Erase\n"
    "   -en        - Enable chip (deassert RESET)\n"
    "   -lp file   - Load Program memory from file\n"
    "   -le file   - Load EEPROM memory from file\n"
    "   -sp file   - Save Program memory to file\n"
    "   -se file   - Save EEPROM memory to file\n"
    "   -dp n1 n2  - Display Program memory in range n1...n2\n"
    "   -de n1 n2  - Display EEPROM memory in range n1...n2\n"
    "   -dd        - Display Device codes\n"
    "   -ap addr w - Alter Program memory at addr with  16-bit word w\n"
    "   -ae addr b - Alter EEPROM memory at addr with 8-bit byte b\n"
    "   -wp        - Write Protect Program/EEPROM memory\n"
    "   -rp        - Read/write Protect Program/EEPROM memory\n"
    "   -df        - Display Fuse bits\n"
    "   -wf bytes  - Write Fuse bits low high [extended] (hex)\n";

}  // namespace lptprog::test

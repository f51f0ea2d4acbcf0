#include "ui/rows/device_rows.h"

#include <cstdio>

#include "device/device_codes.h"
#include "device/lock_bits.h"
#include "ui/rows/lock_bit_dialogue.h"

namespace lptprog {

void option_device_codes(Program& program, const char*, char* const*)
{
    enter_programming_mode(program);
    show_device_codes(program.link, program.part());
}

// The options report after the instruction has been sent; the menu's dialogue before.
void option_write_protect(Program& program, const char*, char* const*)
{
    enter_programming_mode(program);
    if (send_lock_bits(program.link, program.part(), LockMode::WRITE)) {
        std::printf("Sent write protect bit\n");
    } else {
        report_lock_bits_unconfirmed(program);
    }
}

void option_read_protect(Program& program, const char*, char* const*)
{
    enter_programming_mode(program);
    if (send_lock_bits(program.link, program.part(), LockMode::WRITE_AND_READ)) {
        std::printf("Sent write protect and read protect bits\n");
    } else {
        report_lock_bits_unconfirmed(program);
    }
}

// The menu is only reached in programming mode, so its rows do not enter it again.
void command_device_codes(Program& program)
{
    show_device_codes(program.link, program.part());
}

void command_write_lock_bits(Program& program)
{
    write_lock_bits(program);
}

}  // namespace lptprog

#include "ui/rows/device_rows.h"

#include <cstdio>

#include "device/device_codes.h"
#include "device/lock_bits.h"
#include "link/programming_mode.h"
#include "ui/rows/lock_bit_dialogue.h"

namespace lptprog {

void option_device_codes(const char*, char* const*)
{
    enable_programming();
    show_device_codes();
}

// The options report after the instruction has been sent; the menu's dialogue before.
void option_write_protect(const char*, char* const*)
{
    enable_programming();
    send_lock_bits(LOCK_WRITE);
    std::printf("Sent write protect bit\n");
}

void option_read_protect(const char*, char* const*)
{
    enable_programming();
    send_lock_bits(LOCK_WRITE_AND_READ);
    std::printf("Sent write protect and read protect bits\n");
}

// The menu is only reached in programming mode, so its rows do not enter it again.
void command_device_codes()
{
    show_device_codes();
}

void command_write_lock_bits()
{
    write_lock_bits();
}

}  // namespace lptprog

#include "ui/rows/lock_bit_dialogue.h"

#include <cstdint>
#include <cstdio>

#include "device/lock_bits.h"
#include "ui/console.h"
#include "ui/rows/confirmation.h"

namespace lptprog {

namespace {

struct LockChoice {
    char key;
    const char* announcement;
    LockMode mode;
};

constexpr LockChoice lock_choices[] = {
    {'1', "Disable writing of program and EEPROM memory...\n", LockMode::WRITE},
    {'2', "Disable writing and verification of program and EEPROM memory...\n",
     LockMode::WRITE_AND_READ},
};

constexpr char CHOICE_NOTHING = '3';

// Shows the lock-bit menu until a line starts with one of its choices. nullptr: choice 3, or the
// input has ended (re-showing the menu on an unreadable line would never stop).
const LockChoice* ask_choice(Program& program)
{
    char line[LINE_BUF_SIZE + 1] = {};
    for (;;) {
        std::printf(
            "\nChoose a LOCK bit command\n"
            " 1 - Disable writing of program and EEPROM memory\n"
            " 2 - Disable writing and verification of program and EEPROM memory\n"
            " 3 - Don't do anything\n"
            ": ");
        if (!program.console.read_line(line, LINE_BUF_SIZE)) return nullptr;
        if (line[0] == CHOICE_NOTHING) return nullptr;
        for (const LockChoice& choice : lock_choices) {
            if (line[0] == choice.key) return &choice;
        }
    }
}

}  // namespace

void write_lock_bits(Program& program)
{
    const LockChoice* choice = ask_choice(program);
    if (choice == nullptr) return;
    std::printf("%s", choice->announcement);
    if (!confirmed(program.console)) return;
    std::printf("Sending command\n");
    if (!send_lock_bits(program.link, program.part(), choice->mode)) {
        report_lock_bits_unconfirmed(program);
    }
}

void report_lock_bits_unconfirmed(Program& program)
{
    report_cable_failure(program.reporter, "Write of the lock bits not confirmed");
}

}  // namespace lptprog

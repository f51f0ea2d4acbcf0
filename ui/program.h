// One run of the program: the objects that every option and command row is handed, and how the
// run ends.
#pragma once

#include <cstdint>

#include "device/part.h"
#include "device/prog_mem_byte.h"
#include "image/byte_image.h"
#include "image/memory_image.h"
#include "image/memory_kind.h"
#include "link/link.h"
#include "port/port.h"
#include "port/target_clock.h"
#include "process/reporter.h"
#include "ui/console.h"
#include "ui/mem_range.h"

namespace lptprog {

class Program {
public:
    Program(Port& port, Reporter& run_reporter, const char* name, EepromWrite eeprom_setting)
        : reporter(run_reporter), prog_name(name), eeprom_write(eeprom_setting), link(port)
    {
        link.enters_without_echo = lptprog::enters_without_echo;
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // A command-line operation failed and the program went on: however it ends now, by the end
    // of the options, the menu's Q or the end of input, it must not end with status 0, which a
    // script would take for success.
    void mark_run_failed() { run_failed_ = true; }

    // Ends the program with status, 1 in place of 0 after mark_run_failed. Every end that the
    // operator's side decides goes through here.
    [[noreturn]] void end(int status) const;

    // The part that the chip said it is at its last entry into programming mode, or the default
    // part; for a chip whose codes are readable but outside the table, one line on the error
    // stream says so, once for each such answer.
    const Part& part();

    // The memory of kind on part(): how far its addresses reach.
    DeviceMemory memory(MemoryKind kind) { return device_memory(kind, part()); }

    // How the addresses of part()'s memories are read: the AT90S8515 and a chip that is not in
    // the table keep the 16-bit reading of their numbers, every other part takes them as written.
    AddressReading address_reading();

    // Where every layer reports; made before the port, which reports through it too.
    Reporter& reporter;
    // The program's name in messages.
    const char* const prog_name;
    // What tells lptprog-ee from lptprog: how a burn or an alter writes EEPROM bytes.
    const EepromWrite eeprom_write;
    Link link;
    // What the last read or load filled, for a burn or a save.
    MemoryImage mem_image;
    // Standard input, unless a test or a fuzz target gives the answers.
    Console console;
    // The chip clock that the port's SCK phases allow for (LPTPROG_TARGET_CLOCK): a slower clock
    // chosen by the fuses needs it set anew.
    std::uint64_t target_clock_hz = DEFAULT_TARGET_CLOCK_HZ;

private:
    bool run_failed_ = false;
    DeviceCodes reported_unknown_{};
};

// enable_programming for a row that cannot go on without it: the program ends with status 1
// when there is no cable or the chip does not enter programming mode.
void enter_programming_mode(Program& program);

// Before a save or a listing: one line on the error stream when the chip says it is
// read-protected, since what is read then is not the chip's contents.
void warn_if_read_protected(Program& program);

}  // namespace lptprog

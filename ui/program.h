// One run of the program: the objects that every option and command row is handed, and how the
// run ends.
#pragma once

#include <cstdint>
#include <optional>

#include "device/device_codes.h"
#include "device/part.h"
#include "device/prog_mem_byte.h"
#include "image/byte_image.h"
#include "image/memory_image.h"
#include "image/memory_kind.h"
#include "link/link.h"
#include "port/cable_search.h"
#include "process/reporter.h"
#include "ui/console.h"
#include "ui/mem_range.h"

namespace lptprog {

class Program {
public:
    Program(CableSearch& search, Reporter& run_reporter, const char* name,
            EepromWrite eeprom_setting)
        : reporter(run_reporter),
          prog_name(name),
          eeprom_write(eeprom_setting),
          link(search, run_reporter, name)
    {
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // A command-line operation failed and the program went on: however it ends now, by the end
    // of the options, the menu's Q or the end of input, it must not end with status 0, which a
    // script would take for success.
    void mark_run_failed() { run_failed_ = true; }

    // Ends the program with status, 1 in place of 0 after mark_run_failed or once the cable has
    // failed, RESET left as the exit handler leaves it first. Every end that the operator's side
    // decides goes through here.
    [[noreturn]] void end(int status);

    // Takes what the chip answered at an entry into programming mode and looks up its part, the
    // one lookup for every operation until the next entry: its row, or the default part for codes
    // outside the table. For codes that are readable but outside the table, one line on the error
    // stream says so, once for each such answer.
    void take_answer(const DeviceCodes& codes);

    // The part that the chip said it is at its last entry into programming mode; the default
    // part before the first.
    const Part& part() const { return *part_; }

    // The codes that the chip answered at its last entry into programming mode.
    const DeviceCodes& codes() const { return codes_; }

    // The memory of kind on part(): how far its addresses reach.
    DeviceMemory memory(MemoryKind kind) const { return device_memory(kind, part()); }

    // How the addresses of part()'s memories are read: a part that keeps the original behaviour
    // keeps the 16-bit reading of their numbers, every other part takes them as written.
    AddressReading address_reading() const;

    // Where every layer reports; made before the cable, which reports through it too.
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
    // The chip clock that LPTPROG_TARGET_CLOCK gives; none when it is not set, and the SCK pace
    // then follows the chip's fuses (device/clock_pace.h).
    std::optional<std::uint64_t> target_clock_hz;

private:
    bool run_failed_ = false;
    DeviceCodes codes_{};
    const Part* part_ = &default_part();
    DeviceCodes reported_unknown_{};
};

// enable_programming for a row that cannot go on without it, unless the chip is in programming
// mode already: the program ends with status 1 when there is no cable, the cable fails or the
// chip does not enter programming mode.
void enter_programming_mode(Program& program);

// chip_erase with the part's erase time: the chip erased and in programming mode again; the
// program ends with status 1 when it does not come back. False when the cable failed.
bool erase_chip(Program& program);

// Before a save or a listing: one line on the error stream when the chip says it is
// read-protected, since what is read then is not the chip's contents.
void warn_if_read_protected(Program& program);

}  // namespace lptprog

#include "ui/program.h"

#include <optional>

#include "device/clock_pace.h"
#include "device/lock_bits.h"
#include "device/programming_mode.h"
#include "link/exit_handler.h"
#include "process/end_program.h"

namespace lptprog {

void Program::end(int status)
{
    release_reset_before_exit(link);
    end_program(status == 0 && (run_failed_ || link.failed()) ? 1 : status);
}

void Program::take_answer(const DeviceCodes& codes)
{
    codes_ = codes;
    const Part* known = find_part(codes);
    part_ = known != nullptr ? known : &default_part();
    if (known != nullptr || unreadable_codes(codes) || codes == reported_unknown_) return;
    reported_unknown_ = codes;
    reporter.error("Unknown part with device codes %02x %02x %02x: programmed as an %s\n", codes[0],
                   codes[1], codes[2], default_part().name);
}

AddressReading Program::address_reading() const
{
    return part().keeps_original_behaviour ? AddressReading::LOW_16_BITS
                                           : AddressReading::AS_WRITTEN;
}

namespace {

// The answer of an entry into programming mode taken and the pace set by the chip's fuses; false
// when the cable failed. The program ends with status 1 when the chip did not enter.
bool take_entry(Program& program, const std::optional<DeviceCodes>& answer)
{
    if (!answer) {
        if (program.link.failed()) return false;
        program.end(1);
    }
    program.take_answer(*answer);
    pace_by_fuses(program.link, program.part());
    return !program.link.failed();
}

}  // namespace

void enter_programming_mode(Program& program)
{
    if (program.link.chip_enabled) return;
    if (!take_entry(program, enable_programming(program.link, codes_entering_without_echo()))) {
        program.end(1);
    }
}

bool erase_chip(Program& program)
{
    return take_entry(program, chip_erase(program.link, program.part().waits.erase_us,
                                          codes_entering_without_echo()));
}

void warn_if_read_protected(Program& program)
{
    if (read_protected(program.link, program.part(), program.codes())) {
        program.reporter.error(
            "The chip is read-protected: what is read from it is not its contents\n");
    }
}

}  // namespace lptprog

#include "ui/program.h"

#include <cstdio>

#include "device/lock_bits.h"
#include "link/programming_mode.h"
#include "process/end_program.h"

namespace lptprog {

void Program::end(int status) const
{
    end_program(status == 0 && run_failed_ ? 1 : status);
}

const Part& Program::part()
{
    const DeviceCodes& codes = link.device_codes;
    const Part* known = find_part(codes);
    if (known != nullptr) return *known;
    if (!unreadable_codes(codes) && codes != reported_unknown_) {
        reported_unknown_ = codes;
        std::fprintf(stderr, "Unknown part with device codes %02x %02x %02x: programmed as an %s\n",
                     codes[0], codes[1], codes[2], default_part().name);
    }
    return default_part();
}

AddressReading Program::address_reading()
{
    return &part() == &default_part() ? AddressReading::LOW_16_BITS : AddressReading::AS_WRITTEN;
}

void enter_programming_mode(Program& program)
{
    if (!enable_programming(program.link)) program.end(1);
    program.part();
}

void warn_if_read_protected(Program& program)
{
    if (read_protected(program.link, program.part())) {
        std::fprintf(stderr,
                     "The chip is read-protected: what is read from it is not its contents\n");
    }
}

}  // namespace lptprog

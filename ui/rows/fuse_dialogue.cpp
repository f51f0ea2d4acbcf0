#include "ui/rows/fuse_dialogue.h"

#include <cstdint>
#include <cstdio>

#include "device/fuse_reading.h"
#include "device/fuses.h"
#include "ui/console.h"
#include "ui/mem_range.h"
#include "ui/rows/confirmation.h"
#include "ui/rows/fuse_writing.h"

namespace lptprog {

namespace {

// The bytes the part has, each asked for with its value now as the default. False when an answer
// is not a byte (after get_mem_value's message) or the input has ended.
bool ask_fuse_bytes(Program& program, const FuseLayout& layout, FuseBytes& values)
{
    for (std::size_t byte = 0; byte < layout.bytes; ++byte) {
        std::printf("New %s fuse byte [%02x]: ", fuse_byte_name(byte), values[byte]);
        char line[LINE_BUF_SIZE + 1] = {};
        if (!program.console.read_line(line, LINE_BUF_SIZE)) return false;
        if (line[0] == '\0') continue;
        std::uint16_t value = 0;
        if (!get_mem_value(program.console, program.reporter.tracing, "", line, 16, 0, 0xFF,
                           &value)) {
            return false;
        }
        values[byte] = static_cast<std::uint8_t>(value);
    }
    return true;
}

}  // namespace

void write_fuse_bits(Program& program)
{
    if (!has_fuses(program)) return;
    const Part& part = program.part();
    const FuseBytes now = read_fuses(program.link, part);
    if (program.link.failed()) return;
    FuseBytes wanted = now;
    if (!ask_fuse_bytes(program, fuse_layout(part.fuses), wanted)) return;
    if (refuse_lockouts(program, now, wanted)) return;
    show_fuse_bytes(program.reporter, "Fuse bytes to write:", part, wanted);
    show_fuse_reading(program.reporter, part, wanted);
    warn_about_clock(program, wanted);
    if (!confirmed(program.console)) {
        std::printf("Nothing written\n");
        return;
    }
    FuseBytes read{};
    // The menu goes back to its prompt either way: the read-back has told what the chip holds.
    static_cast<void>(write_and_read_back(program, wanted, read));
}

}  // namespace lptprog

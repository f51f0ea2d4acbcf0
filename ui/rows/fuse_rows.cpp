#include "ui/rows/fuse_rows.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "device/fuse_reading.h"
#include "device/fuses.h"
#include "link/sck_pace.h"
#include "ui/mem_range.h"
#include "ui/option_table.h"
#include "ui/rows/fuse_dialogue.h"
#include "ui/rows/fuse_writing.h"

namespace lptprog {

namespace {

void display_fuses(Program& program)
{
    const Part& part = program.part();
    const FuseBytes values = read_fuses(program.link, part);
    // What a failure of the cable left is not the chip's: no values.
    if (program.link.failed()) return;
    show_fuse_bits(program.reporter, part, values);
    show_fuse_reading(program.reporter, part, values);
    show_sck_pace(program.link);
}

}  // namespace

void option_display_fuses(Program& program, const char*, char* const*)
{
    enter_programming_mode(program);
    if (!has_fuses(program)) program.end(1);
    display_fuses(program);
}

// The texts are checked before the chip is touched; how many bytes it takes is known only once
// the chip has said which part it is. Any refusal or failure ends the program with status 1.
void option_write_fuses(Program& program, const char* option, char* const* args)
{
    const int given = values_before_next_option(args);
    std::vector<std::uint8_t> values;
    for (int i = 0; i < given; ++i) {
        std::uint16_t value = 0;
        if (!get_mem_value(program.console, program.reporter.tracing, "", args[i], 16, 0, 0xFF,
                           &value)) {
            program.end(1);
        }
        values.push_back(static_cast<std::uint8_t>(value));
    }
    enter_programming_mode(program);
    if (!has_fuses(program)) program.end(1);
    const Part& part = program.part();
    const FuseLayout& layout = fuse_layout(part.fuses);
    if (values.size() != layout.bytes) {
        std::string names;
        for (std::size_t byte = 0; byte < layout.bytes; ++byte) {
            names += (byte == 0 ? "" : " ") + std::string(fuse_byte_name(byte));
        }
        std::fprintf(stderr, "%s: %s on the %s takes %zu fuse byte%s (%s), not %d\n",
                     program.prog_name, option, part.name, layout.bytes,
                     layout.bytes == 1 ? "" : "s", names.c_str(), given);
        program.end(1);
    }
    FuseBytes wanted = {0xFF, 0xFF, 0xFF};
    for (std::size_t byte = 0; byte < values.size(); ++byte) wanted[byte] = values[byte];
    const FuseBytes now = read_fuses(program.link, part);
    if (program.link.failed() || refuse_lockouts(program, now, wanted)) program.end(1);
    FuseBytes read{};
    if (!write_and_read_back(program, wanted, read)) program.end(1);
    show_fuse_reading(program.reporter, part, read);
    warn_about_clock(program, read);
}

// The menu is only reached in programming mode, so its rows do not enter it again.
void command_display_fuses(Program& program)
{
    if (has_fuses(program)) display_fuses(program);
}

void command_write_fuses(Program& program)
{
    write_fuse_bits(program);
}

}  // namespace lptprog

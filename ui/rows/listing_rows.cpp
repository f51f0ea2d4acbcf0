#include "ui/rows/listing_rows.h"

#include <cstdint>

#include "device/read_out.h"
#include "image/memory_kind.h"
#include "ui/mem_range.h"

namespace lptprog {

namespace {

struct Listing {
    // Shown in the menu's range prompts.
    const char* name;
    MemoryKind kind;
    void (*list)(Program& program, std::uint16_t start, std::uint16_t end);
};

// The program listing reads into the memory image, leaving its range alone.
void list_program_into_image(Program& program, std::uint16_t start, std::uint16_t end)
{
    list_program_memory(program.link, start, end, program.mem_image.words);
}

void list_eeprom(Program& program, std::uint16_t start, std::uint16_t end)
{
    list_eeprom_memory(program.link, start, end);
}

constexpr Listing program_listing = {"Flash memory list", MemoryKind::FILE_PROGRAM,
                                     list_program_into_image};
constexpr Listing eeprom_listing = {"EEPROM memory list", MemoryKind::FILE_EEPROM, list_eeprom};

// args[0] and args[1] are the start and end texts, checked against the memory of the chip's
// part, so the chip is asked first; a refused range ends the program with status 1.
void list_from_arguments(Program& program, const Listing& listing, char* const* args)
{
    enter_programming_mode(program);
    std::uint16_t start = 0;
    std::uint16_t end = 0;
    if (!get_mem_range(program.console, program.reporter.tracing, "", args[0], args[1], 0, 0,
                       program.memory(listing.kind).last_address(), &start, &end,
                       program.address_reading())) {
        program.end(1);
    }
    warn_if_read_protected(program);
    listing.list(program, start, end);
}

// A range prompt that fails (end of input or a non-numeric answer) ends the whole program with
// status 0, its normal end.
void list_from_console(Program& program, const Listing& listing)
{
    std::uint16_t start = 0;
    std::uint16_t end = 0;
    if (!get_mem_range(program.console, program.reporter.tracing, listing.name, nullptr, nullptr, 0,
                       0, program.memory(listing.kind).last_address(), &start, &end,
                       program.address_reading())) {
        program.end(0);
    }
    warn_if_read_protected(program);
    listing.list(program, start, end);
}

}  // namespace

void option_list_program(Program& program, const char*, char* const* args)
{
    list_from_arguments(program, program_listing, args);
}

void option_list_eeprom(Program& program, const char*, char* const* args)
{
    list_from_arguments(program, eeprom_listing, args);
}

void command_list_program(Program& program)
{
    list_from_console(program, program_listing);
}

void command_list_eeprom(Program& program)
{
    list_from_console(program, eeprom_listing);
}

}  // namespace lptprog

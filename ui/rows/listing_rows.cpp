#include "ui/rows/listing_rows.h"

#include <cstdint>

#include "device/memory_map.h"
#include "device/read_out.h"
#include "ui/mem_range.h"

namespace lptprog {

namespace {

struct Listing {
    // Shown in the menu's range prompts.
    const char* name;
    std::uint16_t last_address;
    void (*list)(Program& program, std::int16_t start, std::int16_t end);
};

// The program listing reads into the memory image, leaving its range alone.
void list_program_into_image(Program& program, std::int16_t start, std::int16_t end)
{
    list_program_memory(program.link, start, end, program.mem_image.words);
}

void list_eeprom(Program& program, std::int16_t start, std::int16_t end)
{
    list_eeprom_memory(program.link, start, end);
}

constexpr Listing program_listing = {"Flash memory list", PROGRAM_LAST_ADDRESS,
                                     list_program_into_image};
constexpr Listing eeprom_listing = {"EEPROM memory list", EEPROM_LAST_ADDRESS, list_eeprom};

// args[0] and args[1] are the start and end texts. The range is checked before the device is
// touched; a refused range ends the program with status 1.
void list_from_arguments(Program& program, const Listing& listing, char* const* args)
{
    std::uint16_t start = 0;
    std::uint16_t end = 0;
    if (!get_mem_range(program.console, program.link.debug, "", args[0], args[1], 0, 0,
                       listing.last_address, &start, &end)) {
        program.end(1);
    }
    enter_programming_mode(program);
    warn_if_read_protected(program);
    listing.list(program, start, end);
}

// A range prompt that fails (end of input or a non-numeric answer) ends the whole program with
// status 0, its normal end.
void list_from_console(Program& program, const Listing& listing)
{
    std::uint16_t start = 0;
    std::uint16_t end = 0;
    if (!get_mem_range(program.console, program.link.debug, listing.name, nullptr, nullptr, 0, 0,
                       listing.last_address, &start, &end)) {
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

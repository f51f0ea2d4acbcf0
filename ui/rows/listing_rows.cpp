#include "ui/rows/listing_rows.h"

#include <cstdint>

#include "device/memory_map.h"
#include "device/read_out.h"
#include "image/memory_image.h"
#include "link/programming_mode.h"
#include "process/end_program.h"
#include "ui/mem_range.h"

namespace lptprog {

namespace {

struct Listing {
    // Shown in the menu's range prompts.
    const char* name;
    std::uint16_t last_address;
    void (*list)(std::int16_t start, std::int16_t end);
};

// The program listing reads into the memory image, leaving its range alone.
void list_program_into_image(std::int16_t start, std::int16_t end)
{
    list_program_memory(start, end, mem_image);
}

constexpr Listing program_listing = {"Flash memory list", PROGRAM_LAST_ADDRESS,
                                     list_program_into_image};
constexpr Listing eeprom_listing = {"EEPROM memory list", EEPROM_LAST_ADDRESS, list_eeprom_memory};

// args[0] and args[1] are the start and end texts. The range is checked before the device is
// touched; a refused range ends the program with status 1.
void list_from_arguments(const Listing& listing, char* const* args)
{
    std::uint16_t start = 0;
    std::uint16_t end = 0;
    if (!get_mem_range("", args[0], args[1], 0, 0, listing.last_address, &start, &end)) {
        end_program(1);
    }
    enable_programming();
    listing.list(start, end);
}

// A range prompt that fails (end of input or a non-numeric answer) ends the whole program with
// status 0, its normal end.
void list_from_console(const Listing& listing)
{
    std::uint16_t start = 0;
    std::uint16_t end = 0;
    if (!get_mem_range(listing.name, nullptr, nullptr, 0, 0, listing.last_address, &start, &end)) {
        end_program(0);
    }
    listing.list(start, end);
}

}  // namespace

void option_list_program(const char*, char* const* args)
{
    list_from_arguments(program_listing, args);
}

void option_list_eeprom(const char*, char* const* args)
{
    list_from_arguments(eeprom_listing, args);
}

void command_list_program()
{
    list_from_console(program_listing);
}

void command_list_eeprom()
{
    list_from_console(eeprom_listing);
}

}  // namespace lptprog

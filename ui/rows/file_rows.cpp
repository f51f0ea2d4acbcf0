#include "ui/rows/file_rows.h"

#include <cstdint>
#include <cstdio>

#include "device/memory_map.h"
#include "device/read_out.h"
#include "image/burn.h"
#include "image/input_load.h"
#include "image/memory_image.h"
#include "image/memory_kind.h"
#include "image/rom_file.h"
#include "link/programming_mode.h"
#include "process/end_program.h"
#include "ui/console.h"
#include "ui/mem_range.h"

namespace lptprog {

namespace {

struct SavedMemory {
    std::int16_t kind;
    const char* file_prompt;
    // Shown in the menu's range prompts.
    const char* range_name;
    std::uint16_t last_address;
    void (*read)(std::int16_t start, std::int16_t end, std::uint16_t (&image)[MEM_IMAGE_WORDS]);
};

constexpr SavedMemory saved_program = {FILE_PROGRAM,
                                       "Enter output ROM file name (.ROM): ", "Program memory save",
                                       PROGRAM_LAST_ADDRESS, read_program_memory};
constexpr SavedMemory saved_eeprom = {FILE_EEPROM,
                                      "Enter output ROM file name (.EEP): ", "EEPROM memory save",
                                      EEPROM_LAST_ADDRESS, read_eeprom_memory};

// What is read becomes the image range, which a save then writes.
void read_image_range(const SavedMemory& memory, std::uint16_t start, std::uint16_t end)
{
    mem_start = start;
    mem_end = end;
    memory.read(start, end, mem_image);
}

// A failed load burns nothing.
bool load_and_burn(std::int16_t kind, const char* name)
{
    return read_input_file(kind, name) && burn_memory(kind);
}

bool save_image_range(std::int16_t kind, const char* name)
{
    return write_data_file(kind, name, mem_image, mem_start, mem_end) != 0;
}

// Asks for the file name on the console; false at the end of input, with nothing to do.
bool ask_file_name(const char* prompt)
{
    std::printf("%s", prompt);
    return read_console_line(file_name, FILE_NAME_SIZE);
}

void load_from_console(std::int16_t kind, const char* prompt)
{
    if (ask_file_name(prompt)) load_and_burn(kind, file_name);
}

// A range prompt that fails ends the whole program with status 0, its normal end. The menu saves
// the range as asked, trailing erased words included.
void save_from_console(const SavedMemory& memory)
{
    if (!ask_file_name(memory.file_prompt)) return;
    std::uint16_t start = 0;
    std::uint16_t end = 0;
    if (!get_mem_range(memory.range_name, nullptr, nullptr, 0, 0, memory.last_address, &start,
                       &end)) {
        end_program(0);
    }
    read_image_range(memory, start, end);
    save_image_range(memory.kind, file_name);
}

}  // namespace

void option_load_program(const char*, char* const* args)
{
    // Programming mode comes first, so it is entered even when the file then fails.
    enable_programming();
    if (!load_and_burn(FILE_PROGRAM, args[0])) mark_run_failed();
}

void option_load_eeprom(const char*, char* const* args)
{
    // The file is loaded before the chip is touched: a file that fails leaves it alone.
    if (!read_input_file(FILE_EEPROM, args[0])) {
        mark_run_failed();
        return;
    }
    enable_programming();
    if (!burn_memory(FILE_EEPROM)) mark_run_failed();
}

void option_save_program(const char*, char* const* args)
{
    enable_programming();
    read_image_range(saved_program, 0, PROGRAM_LAST_ADDRESS);
    // Erased words at the end are not saved; address 0 always is.
    mem_end = PROGRAM_LAST_ADDRESS;
    while (mem_end != 0 && mem_image[mem_end] == 0xFFFF) --mem_end;
    if (!save_image_range(FILE_PROGRAM, args[0])) mark_run_failed();
}

void option_save_eeprom(const char*, char* const* args)
{
    enable_programming();
    read_image_range(saved_eeprom, 0, EEPROM_LAST_ADDRESS);
    if (!save_image_range(FILE_EEPROM, args[0])) mark_run_failed();
}

void command_load_program()
{
    load_from_console(FILE_PROGRAM, "Enter input program ROM file name (.ROM): ");
}

void command_load_eeprom()
{
    load_from_console(FILE_EEPROM, "Enter input EEPROM file name (.EEP): ");
}

void command_save_program()
{
    save_from_console(saved_program);
}

void command_save_eeprom()
{
    save_from_console(saved_eeprom);
}

}  // namespace lptprog

#include "ui/rows/file_rows.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "burn/burn.h"
#include "device/memory_map.h"
#include "device/read_out.h"
#include "image/file_reports.h"
#include "image/input_file.h"
#include "image/input_load.h"
#include "image/memory_image.h"
#include "image/memory_kind.h"
#include "image/rom_file.h"
#include "ui/console.h"
#include "ui/mem_range.h"

namespace lptprog {

namespace {

struct SavedMemory {
    MemoryKind kind;
    const char* file_prompt;
    // Shown in the menu's range prompts.
    const char* range_name;
    // Names the file that a failure of the cable leaves as it was.
    const char* file_kind;
    bool (*read)(Link& link, std::uint16_t start, std::uint16_t end,
                 std::uint16_t (&image)[MEM_IMAGE_WORDS]);
};

constexpr SavedMemory saved_program = {MemoryKind::FILE_PROGRAM,
                                       "Enter output ROM file name (.ROM): ", "Program memory save",
                                       "Program memory file", read_program_memory};
constexpr SavedMemory saved_eeprom = {MemoryKind::FILE_EEPROM,
                                      "Enter output ROM file name (.EEP): ", "EEPROM memory save",
                                      "EEPROM file", read_eeprom_memory};

// The programmer's own: a bad line reported on standard output, each line echoed while debugging.
FileReports reports_of(const Program& program)
{
    FileReports reports{program.reporter};
    reports.echo_lines = program.reporter.tracing;
    return reports;
}

// What is read becomes the image range, which a save then writes. False when the cable failed:
// what was read is not the chip's memory, and the file is not written.
bool read_image_range(Program& program, const SavedMemory& memory, std::uint16_t start,
                      std::uint16_t end, const char* file_name)
{
    warn_if_read_protected(program);
    program.mem_image.start = start;
    program.mem_image.end = end;
    if (memory.read(program.link, start, end, program.mem_image.words)) return true;
    report_cable_failure(program.reporter,
                         std::string(memory.file_kind) + " " + file_name + " not written");
    return false;
}

// A failed load burns nothing; nor does a file without EEPROM data, which is no failure.
bool burn_loaded(Program& program, MemoryKind kind, Loaded loaded)
{
    return loaded == Loaded::NOTHING_TO_BURN ||
           (loaded == Loaded::IMAGE && burn_memory(program.link, program.part(),
                                                   program.eeprom_write, kind, program.mem_image));
}

// A ROM or EEP file, or the Intel HEX or ELF file of the AVR toolchains, for the memory of the
// chip's part.
bool load_and_burn(Program& program, MemoryKind kind, const char* name)
{
    return burn_loaded(
        program, kind,
        read_input_file(program.memory(kind), name, program.mem_image, reports_of(program)));
}

bool save_image_range(Program& program, MemoryKind kind, const char* name)
{
    return write_data_file(program.memory(kind), name, program.mem_image, reports_of(program));
}

// Asks for the file name on the console; false at the end of input, with nothing to do.
bool ask_file_name(Program& program, const char* prompt, char (&file_name)[FILE_NAME_SIZE + 1])
{
    std::printf("%s", prompt);
    return program.console.read_line(file_name, FILE_NAME_SIZE);
}

void load_from_console(Program& program, MemoryKind kind, const char* prompt)
{
    char file_name[FILE_NAME_SIZE + 1] = {};
    if (ask_file_name(program, prompt, file_name)) load_and_burn(program, kind, file_name);
}

// A range prompt that fails ends the whole program with status 0, its normal end. The menu saves
// the range as asked, trailing erased words included.
void save_from_console(Program& program, const SavedMemory& memory)
{
    char file_name[FILE_NAME_SIZE + 1] = {};
    if (!ask_file_name(program, memory.file_prompt, file_name)) return;
    std::uint16_t start = 0;
    std::uint16_t end = 0;
    if (!get_mem_range(program.console, program.reporter.tracing, memory.range_name, nullptr,
                       nullptr, 0, 0, program.memory(memory.kind).last_address(), &start, &end,
                       program.address_reading())) {
        program.end(0);
    }
    if (read_image_range(program, memory, start, end, file_name)) {
        save_image_range(program, memory.kind, file_name);
    }
}

}  // namespace

void option_load_program(Program& program, const char*, char* const* args)
{
    // Programming mode comes first, so it is entered even when the file then fails.
    enter_programming_mode(program);
    if (!load_and_burn(program, MemoryKind::FILE_PROGRAM, args[0])) program.mark_run_failed();
}

void option_load_eeprom(Program& program, const char*, char* const* args)
{
    // A file that cannot be opened leaves the chip alone. One that opens is read only once the
    // chip has said which part it is: the EEPROM of that part is what the file must fit.
    const FileReports reports = reports_of(program);
    InputFile file;
    if (!open_input_file(file, args[0], reports)) {
        program.mark_run_failed();
        return;
    }
    enter_programming_mode(program);
    const MemoryKind kind = MemoryKind::FILE_EEPROM;
    if (!burn_loaded(
            program, kind,
            read_input_file(program.memory(kind), file, args[0], program.mem_image, reports))) {
        program.mark_run_failed();
    }
}

// The whole memory of the chip's part is read.
void option_save_program(Program& program, const char*, char* const* args)
{
    enter_programming_mode(program);
    if (!read_image_range(program, saved_program, 0,
                          program.memory(MemoryKind::FILE_PROGRAM).last_address(), args[0])) {
        return;
    }
    // Erased words at the end are not saved; address 0 always is.
    MemoryImage& image = program.mem_image;
    while (image.end != 0 && image.words[image.end] == 0xFFFF) --image.end;
    if (!save_image_range(program, MemoryKind::FILE_PROGRAM, args[0])) program.mark_run_failed();
}

void option_save_eeprom(Program& program, const char*, char* const* args)
{
    enter_programming_mode(program);
    if (!read_image_range(program, saved_eeprom, 0,
                          program.memory(MemoryKind::FILE_EEPROM).last_address(), args[0])) {
        return;
    }
    if (!save_image_range(program, MemoryKind::FILE_EEPROM, args[0])) program.mark_run_failed();
}

void command_load_program(Program& program)
{
    load_from_console(program, MemoryKind::FILE_PROGRAM,
                      "Enter input program ROM file name (.ROM): ");
}

void command_load_eeprom(Program& program)
{
    load_from_console(program, MemoryKind::FILE_EEPROM, "Enter input EEPROM file name (.EEP): ");
}

void command_save_program(Program& program)
{
    save_from_console(program, saved_program);
}

void command_save_eeprom(Program& program)
{
    save_from_console(program, saved_eeprom);
}

}  // namespace lptprog

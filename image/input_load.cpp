#include "image/input_load.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include "device/part.h"
#include "image/byte_image.h"
#include "image/input_file.h"
#include "image/memory_kind.h"
#include "image/rom_file.h"
#include "image/toolchain_file.h"

namespace lptprog {

namespace {

// The programmer's reports of a file have no lead.
void report_read_failure(Reporter& reporter, const char* name, int error)
{
    report_file_failure(FileReports{reporter}, FileFailure::READ_INPUT, name, error);
}

// The programmer burns avr-objcopy's .eeprom as it comes, at avr-gcc's address too.
constexpr ToolchainReading PROGRAMMER_READING = {EepromLinkAddress::TAKEN, report_read_failure};

// The file gives at least one cell.
void store_in_image(const DeviceMemory& memory, const ByteImage& bytes, MemoryImage& image)
{
    const auto cells = *given_cells(memory, bytes);
    for (std::size_t cell = cells.first; cell <= cells.last; ++cell) {
        image.words[cell] = cell_value(memory, bytes, cell);
    }
    image.start = static_cast<std::uint32_t>(cells.first);
    image.end = static_cast<std::uint32_t>(cells.last);
}

// The file was built for another part than the memory's: the line names it by the table's name
// when the note names a part of the table, in any case, and by the note's own name otherwise.
void report_other_device(const FileReports& reports, const char* name, const DeviceMemory& memory,
                         const std::string& device)
{
    const Part* built_for = find_part_named(device.c_str());
    if (built_for == memory.part) return;
    // Every part's name begins with "AT".
    reports.reporter.error("%s%s: built for the %s, the chip is an %s\n", reports.lead, name,
                           built_for != nullptr ? built_for->name : device.c_str(),
                           memory.part->name);
}

}  // namespace

bool open_input_file(InputFile& file, const char* name, const FileReports& reports)
{
    if (file.open(name)) return true;
    report_file_failure(reports, FileFailure::OPEN_INPUT, name, errno);
    return false;
}

Loaded read_input_file(const DeviceMemory& memory, InputFile& file, const char* name,
                       MemoryImage& image, const FileReports& reports)
{
    const InputFormat format = file.format().value_or(InputFormat::MEMORY_FILE);
    if (format == InputFormat::MEMORY_FILE) {
        std::FILE* stream = file.from_start();
        if (stream == nullptr) {
            report_file_failure(reports, FileFailure::READ_INPUT, name, errno);
            return Loaded::FAILED;
        }
        return read_rom_stream(memory, stream, name, image, reports) ? Loaded::IMAGE
                                                                     : Loaded::FAILED;
    }
    const auto read = read_toolchain_file(memory, file, name, PROGRAMMER_READING, reports);
    if (!read) return Loaded::FAILED;
    if (read->device) report_other_device(reports, name, memory, *read->device);
    if (!given_cells(memory, read->image)) {
        if (memory.kind == MemoryKind::FILE_EEPROM) {
            reports.reporter.note("%s%s: no EEPROM data, the EEPROM is left as it is\n",
                                  reports.lead, name);
            return Loaded::NOTHING_TO_BURN;
        }
        report_no_data(reports, name, memory, format);
        return Loaded::FAILED;
    }
    store_in_image(memory, read->image, image);
    return Loaded::IMAGE;
}

Loaded read_input_file(const DeviceMemory& memory, const char* name, MemoryImage& image,
                       const FileReports& reports)
{
    InputFile file;
    if (!open_input_file(file, name, reports)) return Loaded::FAILED;
    return read_input_file(memory, file, name, image, reports);
}

}  // namespace lptprog

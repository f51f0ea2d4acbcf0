#include "image/input_load.h"

#include <cerrno>
#include <cstdio>

#include "image/byte_image.h"
#include "image/input_file.h"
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

void store_in_image(const DeviceMemory& memory, const ByteImage& bytes, MemoryImage& image)
{
    const auto cells = given_cells(memory, bytes);
    if (!cells) {
        image.start = image.end = EMPTY_RANGE;
        return;
    }
    for (std::size_t cell = cells->first; cell <= cells->last; ++cell) {
        image.words[cell] = cell_value(memory, bytes, cell);
    }
    image.start = static_cast<std::uint32_t>(cells->first);
    image.end = static_cast<std::uint32_t>(cells->last);
}

}  // namespace

bool open_input_file(InputFile& file, const char* name, const FileReports& reports)
{
    if (file.open(name)) return true;
    report_file_failure(reports, FileFailure::OPEN_INPUT, name, errno);
    return false;
}

bool read_input_file(const DeviceMemory& memory, InputFile& file, const char* name,
                     MemoryImage& image, const FileReports& reports)
{
    if (file.format().value_or(InputFormat::MEMORY_FILE) == InputFormat::MEMORY_FILE) {
        std::FILE* stream = file.from_start();
        if (stream == nullptr) {
            report_file_failure(reports, FileFailure::READ_INPUT, name, errno);
            return false;
        }
        return read_rom_stream(memory, stream, name, image, reports);
    }
    const auto bytes = read_toolchain_file(memory, file, name, PROGRAMMER_READING, reports);
    if (!bytes) return false;
    store_in_image(memory, *bytes, image);
    return true;
}

bool read_input_file(const DeviceMemory& memory, const char* name, MemoryImage& image,
                     const FileReports& reports)
{
    InputFile file;
    return open_input_file(file, name, reports) &&
           read_input_file(memory, file, name, image, reports);
}

}  // namespace lptprog

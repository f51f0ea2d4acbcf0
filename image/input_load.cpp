#include "image/input_load.h"

#include <cerrno>
#include <cstdio>

#include "image/byte_image.h"
#include "image/file_reports.h"
#include "image/input_file.h"
#include "image/memory_image.h"
#include "image/memory_kind.h"
#include "image/rom_file.h"
#include "image/toolchain_file.h"

namespace lptprog {

namespace {

// The range of a load that found no data.
constexpr std::uint16_t EMPTY_RANGE = 0xFFFF;

void report_read_failure(const char* name, int error)
{
    report_file_failure(FileFailure::READ_INPUT, name, error);
}

// The programmer burns avr-objcopy's .eeprom as it comes, at avr-gcc's address too.
constexpr ToolchainReading PROGRAMMER_READING = {EepromLinkAddress::TAKEN, report_read_failure};

const DeviceMemory* memory_of(std::int16_t kind)
{
    if (kind == FILE_PROGRAM) return &PROGRAM_MEMORY;
    if (kind == FILE_EEPROM) return &EEPROM_MEMORY;
    return nullptr;
}

void store_in_mem_image(const DeviceMemory& memory, const ByteImage& image)
{
    const auto cells = given_cells(memory, image);
    if (!cells) {
        mem_start = mem_end = EMPTY_RANGE;
        return;
    }
    for (std::size_t cell = cells->first; cell <= cells->last; ++cell) {
        mem_image[cell] = cell_value(memory, image, cell);
    }
    mem_start = static_cast<std::uint16_t>(cells->first);
    mem_end = static_cast<std::uint16_t>(cells->last);
}

}  // namespace

std::int16_t read_input_file(std::int16_t kind, const char* name)
{
    const DeviceMemory* memory = memory_of(kind);
    // The ROM and EEP reader reports a kind that it does not know.
    if (memory == nullptr) return read_rom_file(kind, name);
    InputFile file;
    if (!file.open(name)) {
        report_file_failure(FileFailure::OPEN_INPUT, name, errno);
        return 0;
    }
    if (file.format().value_or(InputFormat::MEMORY_FILE) == InputFormat::MEMORY_FILE) {
        std::FILE* stream = file.from_start();
        if (stream == nullptr) {
            report_file_failure(FileFailure::READ_INPUT, name, errno);
            return 0;
        }
        return read_rom_stream(kind, stream, name);
    }
    const auto image = read_toolchain_file(*memory, file, name, PROGRAMMER_READING);
    if (!image) return 0;
    store_in_mem_image(*memory, *image);
    return 1;
}

}  // namespace lptprog

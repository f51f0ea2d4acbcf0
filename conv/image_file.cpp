#include "conv/image_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "image/file_reports.h"
#include "image/input_file.h"
#include "image/intel_hex.h"
#include "image/memory_image.h"
#include "image/output_file.h"
#include "image/rom_file.h"
#include "image/toolchain_file.h"

namespace lptprog::conv {

namespace {

void report_error(Reporter& reporter, const char* name, int error)
{
    reporter.error("%s: %s: %s\n", CONV_NAME, name, std::strerror(error));
}

// The programmer's file reports, which this program reuses, go with its own: every one on the
// error stream, led by this program's name.
FileReports conv_reports(Reporter& reporter)
{
    static const std::string lead = std::string(CONV_NAME) + ": ";
    FileReports reports{reporter};
    reports.lead = lead.c_str();
    reports.lines_to_error_stream = true;
    return reports;
}

// The converter's files hold the chip's own addresses: EEPROM data at avr-gcc's link address is
// refused with the avr-objcopy option that moves it.
constexpr ToolchainReading CONVERTER_READING = {EepromLinkAddress::REFUSED, report_error};

std::optional<LoadedImage> load_memory_file(const DeviceMemory& memory, InputFile& file,
                                            const char* name, Reporter& reporter)
{
    std::FILE* stream = file.from_start();
    if (stream == nullptr) {
        report_error(reporter, name, errno);
        return std::nullopt;
    }
    // Cells that the file does not name between its lowest and highest address read as erased.
    MemoryImage memory_file;
    if (!read_rom_stream(memory, stream, name, memory_file, conv_reports(reporter))) {
        return std::nullopt;
    }
    LoadedImage loaded{InputFormat::MEMORY_FILE, empty_image(memory)};
    if (memory_file.end == EMPTY_RANGE) return loaded;
    for (std::size_t cell = memory_file.start; cell <= memory_file.end; ++cell) {
        set_cell(memory, loaded.image, cell, memory_file.words[cell]);
    }
    return loaded;
}

bool save_hex_file(const ByteImage& image, const char* name, Reporter& reporter)
{
    OutputFile file;
    if (!file.open(name)) {
        report_file_failure(conv_reports(reporter), FileFailure::OPEN_OUTPUT, name, errno);
        return false;
    }
    const std::string text = write_intel_hex(image);
    if (std::fwrite(text.data(), 1, text.size(), file.stream()) != text.size() || !file.commit()) {
        const int error = errno;
        file.abandon();
        report_file_failure(conv_reports(reporter), FileFailure::WRITE_OUTPUT, name, error);
        return false;
    }
    std::size_t given = 0;
    for (const auto& byte : image) given += byte ? 1 : 0;
    reporter.note("Intel HEX file %s written (%zu data bytes)\n", name, given);
    return true;
}

bool save_memory_file(const DeviceMemory& memory, const ByteImage& image, const char* name,
                      Reporter& reporter)
{
    MemoryImage memory_file;
    for (std::size_t cell = 0; cell < memory.cells; ++cell) {
        memory_file.words[cell] = cell_value(memory, image, cell);
    }
    const auto cells = given_cells(memory, image);
    memory_file.start = cells ? static_cast<std::uint32_t>(cells->first) : EMPTY_RANGE;
    memory_file.end = cells ? static_cast<std::uint32_t>(cells->last) : EMPTY_RANGE;
    return write_data_file(memory, name, memory_file, conv_reports(reporter));
}

}  // namespace

std::optional<LoadedImage> load_image(const DeviceMemory& memory, const char* name,
                                      Reporter& reporter)
{
    InputFile file;
    if (!file.open(name)) {
        report_error(reporter, name, errno);
        return std::nullopt;
    }
    const std::optional<InputFormat> format = file.format();
    if (!format) {
        report_error(reporter, name, file.read_error());
        return std::nullopt;
    }
    if (*format == InputFormat::MEMORY_FILE) return load_memory_file(memory, file, name, reporter);
    auto read = read_toolchain_file(memory, file, name, CONVERTER_READING, conv_reports(reporter));
    if (!read) return std::nullopt;
    // An ELF file without data for the memory was not meant for it; Intel HEX without data
    // records is the empty .eep file of a project without EEPROM data.
    if (*format == InputFormat::ELF && !given_cells(memory, read->image)) {
        report_no_data(conv_reports(reporter), name, memory, *format);
        return std::nullopt;
    }
    return LoadedImage{*format, std::move(read->image)};
}

bool save_image(const DeviceMemory& memory, FileFormat format, const ByteImage& image,
                const char* name, Reporter& reporter)
{
    return format == FileFormat::INTEL_HEX ? save_hex_file(image, name, reporter)
                                           : save_memory_file(memory, image, name, reporter);
}

}  // namespace lptprog::conv

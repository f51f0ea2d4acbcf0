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

constexpr std::uint16_t EMPTY_RANGE = 0xFFFF;

void report_error(const char* name, int error)
{
    std::fprintf(stderr, "%s: %s: %s\n", CONV_NAME, name, std::strerror(error));
}

// The converter's files hold the chip's own addresses: EEPROM data at avr-gcc's link address is
// refused with the avr-objcopy option that moves it.
constexpr ToolchainReading CONVERTER_READING = {EepromLinkAddress::REFUSED, report_error};

std::optional<LoadedImage> load_memory_file(const DeviceMemory& memory, InputFile& file,
                                            const char* name)
{
    std::FILE* stream = file.from_start();
    if (stream == nullptr) {
        report_error(name, errno);
        return std::nullopt;
    }
    // Cells that the file does not name between its lowest and highest address read as erased.
    clear_mem_image();
    if (!read_rom_stream(memory.kind, stream, name)) return std::nullopt;
    LoadedImage loaded{InputFormat::MEMORY_FILE, empty_image(memory)};
    if (mem_end == EMPTY_RANGE) return loaded;
    for (std::size_t cell = mem_start; cell <= mem_end; ++cell) {
        set_cell(memory, loaded.image, cell, mem_image[cell]);
    }
    return loaded;
}

bool save_hex_file(const ByteImage& image, const char* name)
{
    OutputFile file;
    if (!file.open(name)) {
        report_file_failure(FileFailure::OPEN_OUTPUT, name, errno);
        return false;
    }
    const std::string text = write_intel_hex(image);
    if (std::fwrite(text.data(), 1, text.size(), file.stream()) != text.size() || !file.commit()) {
        const int error = errno;
        file.abandon();
        report_file_failure(FileFailure::WRITE_OUTPUT, name, error);
        return false;
    }
    std::size_t given = 0;
    for (const auto& byte : image) given += byte ? 1 : 0;
    std::printf("Intel HEX file %s written (%zu data bytes)\n", name, given);
    return true;
}

bool save_memory_file(const DeviceMemory& memory, const ByteImage& image, const char* name)
{
    std::uint16_t words[MEM_IMAGE_WORDS] = {};
    for (std::size_t cell = 0; cell < memory.cells; ++cell) {
        words[cell] = cell_value(memory, image, cell);
    }
    const auto cells = given_cells(memory, image);
    const auto first = cells ? static_cast<std::uint16_t>(cells->first) : EMPTY_RANGE;
    const auto last = cells ? static_cast<std::uint16_t>(cells->last) : EMPTY_RANGE;
    return write_data_file(memory.kind, name, words, first, last) != 0;
}

}  // namespace

std::optional<LoadedImage> load_image(const DeviceMemory& memory, const char* name)
{
    InputFile file;
    if (!file.open(name)) {
        report_error(name, errno);
        return std::nullopt;
    }
    const std::optional<InputFormat> format = file.format();
    if (!format) {
        report_error(name, file.read_error());
        return std::nullopt;
    }
    if (*format == InputFormat::MEMORY_FILE) return load_memory_file(memory, file, name);
    auto image = read_toolchain_file(memory, file, name, CONVERTER_READING);
    if (!image) return std::nullopt;
    return LoadedImage{*format, std::move(*image)};
}

bool save_image(const DeviceMemory& memory, FileFormat format, const ByteImage& image,
                const char* name)
{
    return format == FileFormat::INTEL_HEX ? save_hex_file(image, name)
                                           : save_memory_file(memory, image, name);
}

}  // namespace lptprog::conv

#include "conv/image_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "image/file_reports.h"
#include "image/intel_hex.h"
#include "image/memory_image.h"
#include "image/output_file.h"
#include "image/rom_file.h"

namespace lptprog::conv {

namespace {

// Far more than the Intel HEX text of either memory (23 KiB for the whole flash in 16-byte
// records, 104 KiB in one-byte records); a larger input, such as a device file that never ends,
// is no image of this chip.
constexpr std::size_t MAX_HEX_TEXT = 1u << 20;
constexpr std::uint16_t EMPTY_RANGE = 0xFFFF;

struct InputCloser {
    // The file was only read: closing it cannot lose anything.
    void operator()(std::FILE* file) const { static_cast<void>(std::fclose(file)); }
};
using InputFile = std::unique_ptr<std::FILE, InputCloser>;

void report_error(const char* name, int error)
{
    std::fprintf(stderr, "%s: %s: %s\n", CONV_NAME, name, std::strerror(error));
}

// A UTF-8 byte order mark, as Windows editors write it first.
constexpr unsigned char BYTE_ORDER_MARK[] = {0xEF, 0xBB, 0xBF};

// The first character after a byte order mark and any white space (blank lines): what tells
// Intel HEX (':') from the programmer's own files. EOF at the end of the file or on an error.
int first_significant_character(std::FILE* file)
{
    int c = std::fgetc(file);
    if (c == BYTE_ORDER_MARK[0]) {
        if (std::fgetc(file) != BYTE_ORDER_MARK[1] || std::fgetc(file) != BYTE_ORDER_MARK[2]) {
            return BYTE_ORDER_MARK[0];
        }
        c = std::fgetc(file);
    }
    while (c == ' ' || c == '\t' || c == '\r' || c == '\n') c = std::fgetc(file);
    return c;
}

// The whole file; false after a message.
bool read_text(std::FILE* file, const char* name, std::string& text)
{
    char buffer[4096];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, count);
        if (text.size() > MAX_HEX_TEXT) {
            std::fprintf(stderr, "%s: %s: more than %zu bytes, too large for an Intel HEX file\n",
                         CONV_NAME, name, MAX_HEX_TEXT);
            return false;
        }
    }
    if (std::ferror(file)) {
        report_error(name, errno);
        return false;
    }
    return true;
}

std::optional<LoadedImage> load_hex_file(const DeviceMemory& memory, std::FILE* file,
                                         const char* name)
{
    std::string text;
    std::rewind(file);
    if (!read_text(file, name, text)) return std::nullopt;
    HexReadResult result = read_intel_hex(text, memory);
    if (result.error) {
        std::fprintf(stderr, "%s: %s line %d: %s\n", CONV_NAME, name, result.error->line,
                     result.error->reason.c_str());
        return std::nullopt;
    }
    return LoadedImage{FileFormat::INTEL_HEX, std::move(result.image)};
}

std::optional<LoadedImage> load_memory_file(const DeviceMemory& memory, const char* name)
{
    // Cells that the file does not name between its lowest and highest address read as erased.
    clear_mem_image();
    if (!read_rom_file(memory.kind, name)) return std::nullopt;
    LoadedImage loaded{FileFormat::MEMORY_FILE, empty_image(memory)};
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
    std::uint16_t first = EMPTY_RANGE;
    std::uint16_t last = EMPTY_RANGE;
    for (std::size_t cell = 0; cell < memory.cells; ++cell) {
        words[cell] = cell_value(memory, image, cell);
        if (!cell_given(memory, image, cell)) continue;
        if (first == EMPTY_RANGE) first = static_cast<std::uint16_t>(cell);
        last = static_cast<std::uint16_t>(cell);
    }
    return write_data_file(memory.kind, name, words, first, last) != 0;
}

}  // namespace

std::optional<LoadedImage> load_image(const DeviceMemory& memory, const char* name)
{
    const InputFile file(std::fopen(name, "rb"));
    if (!file) {
        report_error(name, errno);
        return std::nullopt;
    }
    const int first = first_significant_character(file.get());
    if (first == ':') return load_hex_file(memory, file.get(), name);
    if (first == EOF && std::ferror(file.get())) {
        report_error(name, errno);
        return std::nullopt;
    }
    return load_memory_file(memory, name);
}

bool save_image(const DeviceMemory& memory, FileFormat format, const ByteImage& image,
                const char* name)
{
    return format == FileFormat::INTEL_HEX ? save_hex_file(image, name)
                                           : save_memory_file(memory, image, name);
}

}  // namespace lptprog::conv

#include "conv/image_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "conv/intel_hex.h"
#include "image/file_reports.h"
#include "image/memory_image.h"
#include "image/output_file.h"
#include "image/rom_file.h"

namespace lptprog::conv {

namespace {

// Far more than the Intel HEX text of either memory (23 KiB for the whole flash in 16-byte
// records, 104 KiB in one-byte records); a larger input, such as a device file that never ends,
// is no image of this chip.
constexpr std::size_t MAX_HEX_TEXT = 1u << 20;

struct InputCloser {
    // The file was only read: closing it cannot lose anything.
    void operator()(std::FILE* file) const { static_cast<void>(std::fclose(file)); }
};
using InputFile = std::unique_ptr<std::FILE, InputCloser>;

void report_error(const char* name, int error)
{
    std::fprintf(stderr, "%s: %s: %s\n", CONV_NAME, name, std::strerror(error));
}

// The programmer's file reports, which this program reuses, go with its own: every one on the
// error stream, led by this program's name.
FileReports conv_reports()
{
    static const std::string lead = std::string(CONV_NAME) + ": ";
    FileReports reports;
    reports.lead = lead.c_str();
    reports.lines_to_error_stream = true;
    return reports;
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
    MemoryImage memory_file;
    if (!read_rom_file(memory.kind, name, memory_file, conv_reports())) return std::nullopt;
    LoadedImage loaded{FileFormat::MEMORY_FILE, empty_image(memory)};
    if (memory_file.end == EMPTY_RANGE) return loaded;
    for (std::size_t cell = memory_file.start; cell <= memory_file.end; ++cell) {
        set_cell(memory, loaded.image, cell, memory_file.words[cell]);
    }
    return loaded;
}

bool save_hex_file(const ByteImage& image, const char* name)
{
    OutputFile file;
    if (!file.open(name)) {
        report_file_failure(conv_reports(), FileFailure::OPEN_OUTPUT, name, errno);
        return false;
    }
    const std::string text = write_intel_hex(image);
    if (std::fwrite(text.data(), 1, text.size(), file.stream()) != text.size() || !file.commit()) {
        const int error = errno;
        file.abandon();
        report_file_failure(conv_reports(), FileFailure::WRITE_OUTPUT, name, error);
        return false;
    }
    std::size_t given = 0;
    for (const auto& byte : image) given += byte ? 1 : 0;
    std::printf("Intel HEX file %s written (%zu data bytes)\n", name, given);
    return true;
}

bool save_memory_file(const DeviceMemory& memory, const ByteImage& image, const char* name)
{
    MemoryImage memory_file;
    memory_file.start = memory_file.end = EMPTY_RANGE;
    for (std::size_t cell = 0; cell < memory.cells; ++cell) {
        memory_file.words[cell] = cell_value(memory, image, cell);
        if (!cell_given(memory, image, cell)) continue;
        if (memory_file.start == EMPTY_RANGE) memory_file.start = static_cast<std::uint16_t>(cell);
        memory_file.end = static_cast<std::uint16_t>(cell);
    }
    return write_data_file(memory.kind, name, memory_file, conv_reports());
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

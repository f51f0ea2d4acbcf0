#include "image/rom_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "device/memory_map.h"
#include "image/memory_kind.h"
#include "image/output_file.h"
#include "image/text_stream.h"
#include "process/debug_mode.h"

namespace lptprog {

namespace {

struct FileFormat {
    std::int16_t kind;
    std::size_t line_length;
    // High and low part of the address, a colon, the value.
    const char* scan_format;
    const char* line_format;
    std::uint16_t last_address;
    // Leads the report of a save.
    const char* saved_name;
};

constexpr FileFormat file_formats[] = {
    {FILE_PROGRAM, 11, "%4x%2x:%x", "%6.6x:%4.4x\n", PROGRAM_LAST_ADDRESS, "Program memory "},
    {FILE_EEPROM, 7, "%2x%2x:%x", "%4.4x:%2.2x\n", EEPROM_LAST_ADDRESS, "EEPROM "},
};

// Lines are taken 19 characters at a time: a longer one fails the length check as 19.
constexpr std::size_t LINE_READ_LIMIT = 19;
constexpr std::size_t SAVED_LINE_SIZE = 80;

const FileFormat* find_format(std::int16_t kind)
{
    for (const FileFormat& format : file_formats) {
        if (format.kind == kind) return &format;
    }
    return nullptr;
}

unsigned kind_code(std::int16_t kind)
{
    return static_cast<std::uint16_t>(kind);
}

// The message, then the system's report of error for the file name, both on the error stream.
void report_file_error(const char* message, const char* name, int error)
{
    std::fprintf(stderr, message, name);
    errno = error;
    std::perror(name);
}

struct InputCloser {
    // The file was only read: closing it cannot lose anything.
    void operator()(std::FILE* file) const { static_cast<void>(std::fclose(file)); }
};

// Checks one line (cut at its line feed) and stores it; false after the report of a bad line.
bool load_line(const FileFormat& format, const char* name, int line_number, const char* line)
{
    const std::size_t length = std::strlen(line);
    if (length != format.line_length) {
        std::printf("Bad data at %s line %d\n", name, line_number);
        std::printf("   Bad input : %s\n", line);
        std::printf("   Bad len   : %u (expected %d)\n", static_cast<unsigned>(length),
                    static_cast<int>(format.line_length));
        return false;
    }
    if (debug_mode) std::printf("%s \n", line);

    unsigned high = 0;
    unsigned low = 0;
    unsigned value = 0;
    const int fields = std::sscanf(line, format.scan_format, &high, &low, &value);
    if (fields != 3) {
        std::printf("Bad format at %s line %d (%d)\n", name, line_number, fields);
        std::printf("   Bad input : %s\n", line);
        return false;
    }

    // A 16-bit signed address: 00f000 is negative, not beyond the memory.
    const auto address = static_cast<std::int16_t>(static_cast<std::uint16_t>(high << 8 | low));
    if (address < 0 || address > format.last_address) {
        std::printf("Bad address at %s line %d\n", name, line_number);
        std::printf("   Bad input : %s\n", line);
        std::printf("   Bad addr  : 0x%x (expected %d...%d)\n",
                    static_cast<unsigned>(static_cast<std::uint16_t>(address)), 0,
                    format.last_address);
        return false;
    }

    mem_image[address] = static_cast<std::uint16_t>(value);
    const auto stored = static_cast<std::uint16_t>(address);
    if (mem_end == 0xFFFF) mem_start = mem_end = stored;
    mem_start = std::min(mem_start, stored);
    mem_end = std::max(mem_end, stored);
    return true;
}

std::int16_t write_failed(OutputFile& file, const char* name)
{
    const int error = errno;
    file.abandon();
    report_file_error("Cannot write output file %s!\n", name, error);
    return 0;
}

}  // namespace

std::int16_t read_rom_file(std::int16_t kind, const char* name)
{
    const FileFormat* format = find_format(kind);
    if (format == nullptr) {
        std::fprintf(stderr, "Error! read_rom_file: bad type (0x%x)!\n", kind_code(kind));
        return 0;
    }
    const std::unique_ptr<std::FILE, InputCloser> file(std::fopen(name, "rb"));
    if (!file) {
        report_file_error("Cannot open input file %s!\n", name, errno);
        return 0;
    }
    mem_start = mem_end = 0xFFFF;

    TextReader reader(file.get());
    char line[LINE_READ_LIMIT + 1];
    for (int line_number = 1;; ++line_number) {
        switch (reader.read_line(line, LINE_READ_LIMIT)) {
            case TextReader::Result::END:
                return 1;
            case TextReader::Result::ERROR:
                report_file_error("Cannot read input file %s!\n", name, errno);
                return 0;
            case TextReader::Result::LINE:
                break;
        }
        // The stream has dropped every carriage return already.
        line[std::strcspn(line, "\n")] = '\0';
        if (!load_line(*format, name, line_number, line)) return 0;
    }
}

std::int16_t write_data_file(std::int16_t kind, const char* name,
                             const std::uint16_t (&image)[MEM_IMAGE_WORDS], std::uint16_t first,
                             std::uint16_t last)
{
    const FileFormat* format = find_format(kind);
    if (format == nullptr) {
        std::fprintf(stderr, "Error! write_data_file: bad type (0x%x)!\n", kind_code(kind));
        return 0;
    }
    OutputFile file;
    if (!file.open(name)) {
        report_file_error("Cannot open output file %s!\n", name, errno);
        return 0;
    }
    // Only addresses that the memory has: this is also what keeps an empty range empty.
    const std::uint32_t end = std::min<std::uint32_t>(last, format->last_address);
    for (std::uint32_t address = first; address <= end; ++address) {
        char line[SAVED_LINE_SIZE + 1];
        // At most 12 characters: nothing can be cut.
        static_cast<void>(std::snprintf(line, sizeof line, format->line_format, address,
                                        static_cast<unsigned>(image[address])));
        if (!write_text(file.stream(), line)) return write_failed(file, name);
    }
    if (!file.commit()) return write_failed(file, name);
    std::printf("%s", format->saved_name);
    std::printf("file %s written (%d-%d)\n", name, static_cast<std::int16_t>(first),
                static_cast<std::int16_t>(last));
    return 1;
}

}  // namespace lptprog

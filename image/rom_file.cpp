#include "image/rom_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "device/memory_map.h"
#include "image/file_reports.h"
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
    // A program word, or an EEPROM byte.
    unsigned highest_value;
    // Leads the report of a save.
    const char* saved_name;
};

constexpr FileFormat file_formats[] = {
    {FILE_PROGRAM, 11, "%4x%2x:%x", "%6.6x:%4.4x\n", PROGRAM_LAST_ADDRESS, PROGRAM_MAP.max_value,
     "Program memory "},
    {FILE_EEPROM, 7, "%2x%2x:%x", "%4.4x:%2.2x\n", EEPROM_LAST_ADDRESS, EEPROM_MAP.max_value,
     "EEPROM "},
};

// Lines are taken 19 characters at a time: a longer one fails the length check as 19.
constexpr std::size_t LINE_READ_LIMIT = 19;
constexpr std::size_t SAVED_LINE_SIZE = 80;
// The range of a load that found no line.
constexpr std::uint16_t EMPTY_RANGE = 0xFFFF;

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

// The scan stops at the first character that is not a digit and keeps what it has ("c0zz" would
// load as 0xc0), and it takes blanks, a sign and a 0x prefix: a line that it converted is taken
// only when it is hexadecimal digits around its one colon.
bool only_hex_digits_around_the_colon(const char* line)
{
    constexpr char HEX_DIGITS[] = "0123456789abcdefABCDEF";
    const char* colon = std::strchr(line, ':');
    if (colon == nullptr) return false;
    const char* value = colon + 1;
    return std::strspn(line, HEX_DIGITS) == static_cast<std::size_t>(colon - line) &&
           std::strspn(value, HEX_DIGITS) == std::strlen(value);
}

// The format that the reader takes for the kind; nullptr after the report of a kind it does not
// know.
const FileFormat* read_format(std::int16_t kind)
{
    const FileFormat* format = find_format(kind);
    if (format == nullptr) {
        std::fprintf(stderr, "Error! read_rom_file: bad type (0x%x)!\n", kind_code(kind));
    }
    return format;
}

struct InputCloser {
    // The file was only read: closing it cannot lose anything.
    void operator()(std::FILE* file) const { static_cast<void>(std::fclose(file)); }
};

// Checks one line (cut at its line feed) and stores it; false after the report of a bad line.
bool load_line(const FileFormat& format, const char* name, int line_number, const char* line)
{
    std::FILE* out = line_report_stream();
    const std::size_t length = std::strlen(line);
    if (length != format.line_length) {
        std::fprintf(out, "%sBad data at %s line %d\n", report_lead(), name, line_number);
        std::fprintf(out, "   Bad input : %s\n", line);
        std::fprintf(out, "   Bad len   : %u (expected %d)\n", static_cast<unsigned>(length),
                     static_cast<int>(format.line_length));
        return false;
    }
    if (debug_mode) std::printf("%s \n", line);

    unsigned high = 0;
    unsigned low = 0;
    unsigned value = 0;
    const int fields = std::sscanf(line, format.scan_format, &high, &low, &value);
    if (fields != 3) {
        std::fprintf(out, "%sBad format at %s line %d (%d)\n", report_lead(), name, line_number,
                     fields);
        std::fprintf(out, "   Bad input : %s\n", line);
        return false;
    }
    if (!only_hex_digits_around_the_colon(line)) {
        std::fprintf(out, "%sBad data at %s line %d\n", report_lead(), name, line_number);
        std::fprintf(out, "   Bad input : %s\n", line);
        return false;
    }

    // The address as the line gives it, before any cut to 16 bits: 010000 is beyond the memory,
    // not an alias of address 0.
    const unsigned long address = static_cast<unsigned long>(high) << 8 | low;
    if (address > format.last_address) {
        std::fprintf(out, "%sBad address at %s line %d\n", report_lead(), name, line_number);
        std::fprintf(out, "   Bad input : %s\n", line);
        std::fprintf(out, "   Bad addr  : 0x%lx (expected %d...%d)\n", address, 0,
                     format.last_address);
        return false;
    }
    // A value the memory cannot hold would be burnt cut, as a value the file never gave.
    if (value > format.highest_value) {
        std::fprintf(out, "%sBad value at %s line %d\n", report_lead(), name, line_number);
        std::fprintf(out, "   Bad input : %s\n", line);
        std::fprintf(out, "   Bad value : 0x%x (expected 0x0...0x%x)\n", value,
                     format.highest_value);
        return false;
    }

    const auto stored = static_cast<std::uint16_t>(address);
    mem_image[stored] = static_cast<std::uint16_t>(value);
    if (mem_end == EMPTY_RANGE) mem_start = mem_end = stored;
    mem_start = std::min(mem_start, stored);
    mem_end = std::max(mem_end, stored);
    return true;
}

std::int16_t write_failed(OutputFile& file, const char* name)
{
    const int error = errno;
    file.abandon();
    report_file_failure(FileFailure::WRITE_OUTPUT, name, error);
    return 0;
}

}  // namespace

std::int16_t read_rom_file(std::int16_t kind, const char* name)
{
    if (read_format(kind) == nullptr) return 0;
    const std::unique_ptr<std::FILE, InputCloser> file(std::fopen(name, "rb"));
    if (!file) {
        report_file_failure(FileFailure::OPEN_INPUT, name, errno);
        return 0;
    }
    return read_rom_stream(kind, file.get(), name);
}

std::int16_t read_rom_stream(std::int16_t kind, std::FILE* file, const char* name)
{
    const FileFormat* format = read_format(kind);
    if (format == nullptr) return 0;
    mem_start = mem_end = EMPTY_RANGE;

    TextReader reader(file);
    char line[LINE_READ_LIMIT + 1];
    for (int line_number = 1;; ++line_number) {
        switch (reader.read_line(line, LINE_READ_LIMIT)) {
            case TextReader::Result::END:
                return 1;
            case TextReader::Result::ERROR:
                report_file_failure(FileFailure::READ_INPUT, name, errno);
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
        report_file_failure(FileFailure::OPEN_OUTPUT, name, errno);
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
    if (first == EMPTY_RANGE && last == EMPTY_RANGE) {
        // Only a conversion of a file without data saves this: its range would read -1--1.
        std::printf("file %s written (no data: empty file)\n", name);
    } else {
        std::printf("file %s written (%d-%d)\n", name, static_cast<std::int16_t>(first),
                    static_cast<std::int16_t>(last));
    }
    return 1;
}

}  // namespace lptprog

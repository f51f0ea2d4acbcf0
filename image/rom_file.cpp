#include "image/rom_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "device/memory_map.h"
#include "image/byte_image.h"
#include "image/file_reports.h"
#include "image/memory_kind.h"
#include "image/output_file.h"
#include "image/text_stream.h"

namespace lptprog {

namespace {

struct FileFormat {
    std::size_t line_length;
    // High and low part of the address, a colon, the value.
    const char* scan_format;
    const char* line_format;
    // A program word, or an EEPROM byte.
    unsigned highest_value;
    // Leads the report of a save.
    const char* saved_name;
};

constexpr FileFormat ROM_FILE = {11, "%4x%2x:%x", "%6.6x:%4.4x\n", PROGRAM_MAP.max_value,
                                 "Program memory "};
constexpr FileFormat EEP_FILE = {7, "%2x%2x:%x", "%4.4x:%2.2x\n", EEPROM_MAP.max_value, "EEPROM "};

// Lines are taken 19 characters at a time: a longer one fails the length check as 19.
constexpr std::size_t LINE_READ_LIMIT = 19;
constexpr std::size_t SAVED_LINE_SIZE = 80;

const FileFormat& format_of(MemoryKind kind)
{
    return kind == MemoryKind::FILE_PROGRAM ? ROM_FILE : EEP_FILE;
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

struct InputCloser {
    // The file was only read: closing it cannot lose anything.
    void operator()(std::FILE* file) const { static_cast<void>(std::fclose(file)); }
};

// Checks one line (cut at its line feed) and stores it; false after the report of a bad line.
bool load_line(const DeviceMemory& memory, const char* name, int line_number, const char* line,
               MemoryImage& image, const FileReports& reports)
{
    const FileFormat& format = format_of(memory.kind);
    Reporter& reporter = reports.reporter;
    const ReportLevel level = reports.line_level();
    const std::size_t length = std::strlen(line);
    if (length != format.line_length) {
        reporter.report(level, "%sBad data at %s line %d\n", reports.lead, name, line_number);
        reporter.report(level, "   Bad input : %s\n", line);
        reporter.report(level, "   Bad len   : %u (expected %d)\n", static_cast<unsigned>(length),
                        static_cast<int>(format.line_length));
        return false;
    }
    if (reports.echo_lines) reporter.note("%s \n", line);

    unsigned high = 0;
    unsigned low = 0;
    unsigned value = 0;
    const int fields = std::sscanf(line, format.scan_format, &high, &low, &value);
    if (fields != 3) {
        reporter.report(level, "%sBad format at %s line %d (%d)\n", reports.lead, name, line_number,
                        fields);
        reporter.report(level, "   Bad input : %s\n", line);
        return false;
    }
    if (!only_hex_digits_around_the_colon(line)) {
        reporter.report(level, "%sBad data at %s line %d\n", reports.lead, name, line_number);
        reporter.report(level, "   Bad input : %s\n", line);
        return false;
    }

    // The address as the line gives it, before any cut to 16 bits: 010000 is beyond the memory,
    // not an alias of address 0.
    const unsigned long address = static_cast<unsigned long>(high) << 8 | low;
    if (address > memory.last_address()) {
        reporter.report(level, "%sBad address at %s line %d\n", reports.lead, name, line_number);
        reporter.report(level, "   Bad input : %s\n", line);
        if (memory.part->keeps_original_behaviour) {
            reporter.report(level, "   Bad addr  : 0x%lx (expected %d...%d)\n", address, 0,
                            int{memory.last_address()});
        } else {
            reporter.report(level, "   Bad addr  : 0x%lx (expected %d...%d on the %s)\n", address,
                            0, int{memory.last_address()}, memory.part->name);
        }
        return false;
    }
    // A value the memory cannot hold would be burnt cut, as a value the file never gave.
    if (value > format.highest_value) {
        reporter.report(level, "%sBad value at %s line %d\n", reports.lead, name, line_number);
        reporter.report(level, "   Bad input : %s\n", line);
        reporter.report(level, "   Bad value : 0x%x (expected 0x0...0x%x)\n", value,
                        format.highest_value);
        return false;
    }

    const auto stored = static_cast<std::uint32_t>(address);
    image.words[stored] = static_cast<std::uint16_t>(value);
    if (image.end == EMPTY_RANGE) image.start = image.end = stored;
    image.start = std::min(image.start, stored);
    image.end = std::max(image.end, stored);
    return true;
}

bool write_failed(OutputFile& file, const char* name, const FileReports& reports)
{
    const int error = errno;
    file.abandon();
    report_file_failure(reports, FileFailure::WRITE_OUTPUT, name, error);
    return false;
}

}  // namespace

bool read_rom_file(const DeviceMemory& memory, const char* name, MemoryImage& image,
                   const FileReports& reports)
{
    const std::unique_ptr<std::FILE, InputCloser> file(std::fopen(name, "rb"));
    if (!file) {
        report_file_failure(reports, FileFailure::OPEN_INPUT, name, errno);
        return false;
    }
    return read_rom_stream(memory, file.get(), name, image, reports);
}

bool read_rom_stream(const DeviceMemory& memory, std::FILE* file, const char* name,
                     MemoryImage& image, const FileReports& reports)
{
    image.start = image.end = EMPTY_RANGE;

    TextReader reader(file);
    char line[LINE_READ_LIMIT + 1];
    for (int line_number = 1;; ++line_number) {
        switch (reader.read_line(line, LINE_READ_LIMIT)) {
            case TextReader::Result::END:
                return true;
            case TextReader::Result::ERROR:
                report_file_failure(reports, FileFailure::READ_INPUT, name, errno);
                return false;
            case TextReader::Result::LINE:
                break;
        }
        // The stream has dropped every carriage return already.
        line[std::strcspn(line, "\n")] = '\0';
        if (!load_line(memory, name, line_number, line, image, reports)) return false;
    }
}

bool write_data_file(const DeviceMemory& memory, const char* name, const MemoryImage& image,
                     const FileReports& reports)
{
    const FileFormat& format = format_of(memory.kind);
    OutputFile file;
    if (!file.open(name)) {
        report_file_failure(reports, FileFailure::OPEN_OUTPUT, name, errno);
        return false;
    }
    // Only addresses that the memory has: this is also what keeps an empty range empty.
    const std::uint32_t end = std::min<std::uint32_t>(image.end, memory.last_address());
    for (std::uint32_t address = image.start; address <= end; ++address) {
        char line[SAVED_LINE_SIZE + 1];
        // At most 12 characters: nothing can be cut.
        static_cast<void>(std::snprintf(line, sizeof line, format.line_format, address,
                                        static_cast<unsigned>(image.words[address])));
        if (!write_text(file.stream(), line)) return write_failed(file, name, reports);
    }
    if (!file.commit()) return write_failed(file, name, reports);
    reports.reporter.note("%s", format.saved_name);
    if (image.start == EMPTY_RANGE && image.end == EMPTY_RANGE) {
        // Only a conversion of a file without data saves this: its range would read -1--1.
        reports.reporter.note("file %s written (no data: empty file)\n", name);
    } else {
        reports.reporter.note("file %s written (%ld-%ld)\n", name, shown_address(image.start),
                              shown_address(image.end));
    }
    return true;
}

}  // namespace lptprog

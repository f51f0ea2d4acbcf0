#include "image/toolchain_file.h"

#include <cerrno>
#include <cstddef>
#include <string>
#include <utility>

#include "image/elf_file.h"
#include "image/memory_kind.h"

namespace lptprog {

namespace {

// Far more than the Intel HEX text of either memory (23 KiB for the whole flash in 16-byte
// records, 104 KiB in one-byte records); a larger input, such as a device file that never ends,
// is no image of this chip.
constexpr std::size_t MAX_HEX_TEXT = 1u << 20;
// Far more than avr-gcc writes for a program of 8 KiB, debugging information included.
constexpr std::size_t MAX_ELF_FILE = 1u << 24;

}  // namespace

std::optional<ToolchainImage> read_toolchain_file(const DeviceMemory& memory, InputFile& file,
                                                  const char* name, const ToolchainReading& reading,
                                                  const FileReports& reports)
{
    const bool hex = file.format() == InputFormat::INTEL_HEX;
    const std::size_t limit = hex ? MAX_HEX_TEXT : MAX_ELF_FILE;
    std::string bytes;
    switch (file.read_whole(limit, bytes)) {
        case InputFile::Whole::READ:
            break;
        case InputFile::Whole::TOO_LARGE:
            reports.reporter.error("%s%s: more than %zu bytes, too large for %s\n", reports.lead,
                                   name, limit, hex ? "an Intel HEX file" : "an AVR ELF file");
            return std::nullopt;
        case InputFile::Whole::FAILED:
            reading.report_read_error(reports.reporter, name, errno);
            return std::nullopt;
    }
    if (hex) {
        HexReadResult result = read_intel_hex(bytes, memory, reading.hex_eeprom_link_address);
        if (!result.error) return ToolchainImage{std::move(result.image), std::nullopt};
        reports.reporter.error("%s%s line %d: %s\n", reports.lead, name, result.error->line,
                               result.error->reason.c_str());
        return std::nullopt;
    }
    ElfReadResult result = read_avr_elf(bytes, memory);
    if (!result.error) return ToolchainImage{std::move(result.image), std::move(result.device)};
    reports.reporter.error("%s%s: %s\n", reports.lead, name, result.error->c_str());
    return std::nullopt;
}

void report_no_data(const FileReports& reports, const char* name, const DeviceMemory& memory,
                    InputFormat format)
{
    const char* reason = memory.kind == MemoryKind::FILE_EEPROM
                             ? "no EEPROM data: no loadable segment at 0x810000 (.eeprom)"
                         : format == InputFormat::ELF
                             ? "no program memory data: no loadable segment below 0x800000"
                             : "no program memory data: no data record below 0x800000";
    reports.reporter.error("%s%s: %s\n", reports.lead, name, reason);
}

}  // namespace lptprog

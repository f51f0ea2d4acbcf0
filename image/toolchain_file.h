// The files of today's AVR toolchains, Intel HEX (avr-objcopy, avra) and ELF (avr-gcc), read into
// a byte image of one memory, with the report of a refusal in one line.
#pragma once

#include <optional>
#include <string>

#include "image/byte_image.h"
#include "image/file_reports.h"
#include "image/input_file.h"
#include "image/intel_hex.h"
#include "process/reporter.h"

namespace lptprog {

// What differs between the programs that read these files.
struct ToolchainReading {
    EepromLinkAddress hex_eeprom_link_address;
    // Reports a file that could not be read, in the program's own words.
    void (*report_read_error)(Reporter& reporter, const char* name, int error);
};

struct ToolchainImage {
    ByteImage image;
    // The device that an ELF file's avr-gcc device note names; nothing for Intel HEX.
    std::optional<std::string> device;
};

// The image that the Intel HEX or ELF file (as file.format() tells) gives for the memory, empty
// when it gives none. Nothing after the report as an error, led by the reports' lead: a refusal
// in one line, "NAME line N: REASON" for Intel HEX and "NAME: REASON" for ELF, a file too large
// for its format, or a file that could not be read.
std::optional<ToolchainImage> read_toolchain_file(const DeviceMemory& memory, InputFile& file,
                                                  const char* name, const ToolchainReading& reading,
                                                  const FileReports& reports);

// Reports as an error, led by the reports' lead, that the file of the format gives no data for
// the memory: "NAME: no program memory data: no loadable segment below 0x800000", and for an
// EEPROM without data, which only an ELF file is refused for, "NAME: no EEPROM data: no loadable
// segment at 0x810000 (.eeprom)".
void report_no_data(const FileReports& reports, const char* name, const DeviceMemory& memory,
                    InputFormat format);

}  // namespace lptprog

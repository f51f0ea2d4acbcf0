// Intel HEX, the output of avr-objcopy and avra: reading a file's text into a byte image, and
// writing one, with no file access of its own.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "image/byte_image.h"

namespace lptprog {

struct HexError {
    // Counted from 1; a file that ends without its end-of-file record names the line after its
    // last one.
    int line;
    std::string reason;
};

struct HexReadResult {
    // What the text gives; incomplete after a refusal.
    ByteImage image;
    std::optional<HexError> error;
};

// What Intel HEX data at avr-gcc's addresses beyond program memory (0x800000 and on) means.
enum class EepromLinkAddress {
    // An address beyond the device, with a pointer to the avr-objcopy option that moves
    // .eeprom to 0: lptprog-conv writes files that hold the chip's own addresses.
    REFUSED,
    // A file that gives such data keeps avr-gcc's addresses, as avr-objcopy writes a program
    // without -j: program memory is its data below 0x800000, the EEPROM its data from 0x810000
    // (.eeprom) up to the fuses at 0x820000, and data elsewhere (fuses, lock bits, signature)
    // is not read. A file without such data gives either memory from 0, as the chip addresses
    // it. The programmer burns what avr-objcopy writes as it comes.
    TAKEN,
};

// Reads record types 00 (data), 01 (end of file), 02 and 04 (extended segment and linear
// address) and 03 and 05 (start addresses, ignored), with digits in either case and lines ended
// by LF, CR LF or, in a text without LF, CR alone. Also takes what editors and DOS tools add: a
// UTF-8 byte order mark first, blank lines, blanks and tabs around a record, and ^Z (0x1A) at
// the end. Refuses, at the first such line: a malformed record (naming a character that does not
// belong), a bad checksum, data beyond the memory, a byte that two records give different
// values, a record after the end-of-file record, and a text that ends without one.
HexReadResult read_intel_hex(std::string_view text, const DeviceMemory& memory,
                             EepromLinkAddress link_address);

// Data records of at most 16 bytes for each run of given bytes, in ascending order, then the
// end-of-file record; upper-case digits, LF line ends, as the AVR tools write them. Data beyond
// 64 KiB (only the ATmega1284P's flash) follows an extended linear address record, as avr-objcopy
// writes it; below that no such record is needed.
std::string write_intel_hex(const ByteImage& image);

}  // namespace lptprog

#include "image/intel_hex.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "image/format_message.h"
#include "image/memory_kind.h"

namespace lptprog {

namespace {

constexpr std::uint8_t DATA_RECORD = 0x00;
constexpr std::uint8_t END_OF_FILE_RECORD = 0x01;
constexpr std::uint8_t SEGMENT_ADDRESS_RECORD = 0x02;
constexpr std::uint8_t START_SEGMENT_RECORD = 0x03;
constexpr std::uint8_t LINEAR_ADDRESS_RECORD = 0x04;
constexpr std::uint8_t START_LINEAR_RECORD = 0x05;

// The length byte, two address bytes, the type byte and the checksum byte.
constexpr std::size_t RECORD_FRAME_BYTES = 5;
constexpr std::size_t WRITTEN_RECORD_BYTES = 16;

struct Record {
    std::uint8_t type = 0;
    std::uint16_t offset = 0;
    std::vector<std::uint8_t> data;
};

// A character as a message names it: white space in words, other control characters and bytes
// beyond ASCII by their code.
std::string character_name(char c)
{
    if (c == ' ') return "a space";
    if (c == '\t') return "a tab";
    if (c == '\r') return "a CR";
    const auto code = static_cast<unsigned char>(c);
    if (code > 0x20 && code < 0x7F) return format_message("'%c'", c);
    return format_message("0x%02X", code);
}

int hex_digit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

struct RecordType {
    std::uint8_t type;
    // The number of data bytes that a record of the type holds; -1 for any number.
    int data_bytes;
};

constexpr RecordType record_types[] = {
    {DATA_RECORD, -1},         {END_OF_FILE_RECORD, 0},    {SEGMENT_ADDRESS_RECORD, 2},
    {START_SEGMENT_RECORD, 4}, {LINEAR_ADDRESS_RECORD, 2}, {START_LINEAR_RECORD, 4},
};

const RecordType* find_record_type(std::uint8_t type)
{
    for (const RecordType& record_type : record_types) {
        if (record_type.type == type) return &record_type;
    }
    return nullptr;
}

// The byte that makes all bytes of a record, itself included, add up to 0 modulo 256.
std::uint8_t checksum_of(const std::vector<std::uint8_t>& bytes, std::size_t count)
{
    unsigned sum = 0;
    for (std::size_t i = 0; i < count; ++i) sum += bytes[i];
    return static_cast<std::uint8_t>(0x100 - (sum & 0xFF));
}

// Decodes one line, without its line end; false with the reason when it is no sound record.
bool parse_record(std::string_view line, Record& record, std::string& reason)
{
    if (line.front() != ':') {
        reason = "malformed record: it starts with " + character_name(line.front()) + ", not ':'";
        return false;
    }
    for (std::size_t column = 1; column < line.size(); ++column) {
        if (hex_digit(line[column]) < 0) {
            // Columns are counted from 1, the colon's.
            reason = format_message("malformed record: column %zu is %s, not a hex digit",
                                    column + 1, character_name(line[column]).c_str());
            return false;
        }
    }
    // The colon and two digits per byte.
    if (line.size() % 2 == 0) {
        reason = "malformed record: an odd number of hex digits";
        return false;
    }
    std::vector<std::uint8_t> bytes;
    for (std::size_t column = 1; column < line.size(); column += 2) {
        bytes.push_back(
            static_cast<std::uint8_t>(hex_digit(line[column]) << 4 | hex_digit(line[column + 1])));
    }
    if (bytes.size() < RECORD_FRAME_BYTES) {
        reason = "malformed record: too short";
        return false;
    }
    const std::size_t data_size = bytes.size() - RECORD_FRAME_BYTES;
    if (bytes[0] != data_size) {
        reason = format_message(
            "malformed record: the length byte says %u data bytes, the line holds %zu", bytes[0],
            data_size);
        return false;
    }
    const std::uint8_t needed = checksum_of(bytes, bytes.size() - 1);
    if (bytes.back() != needed) {
        reason =
            format_message("bad checksum: 0x%02x, the record needs 0x%02x", bytes.back(), needed);
        return false;
    }
    record.type = bytes[3];
    const RecordType* record_type = find_record_type(record.type);
    if (record_type == nullptr) {
        reason = format_message("malformed record: unknown record type 0x%02x", record.type);
        return false;
    }
    if (record_type->data_bytes >= 0 &&
        data_size != static_cast<std::size_t>(record_type->data_bytes)) {
        reason = format_message("malformed record: type 0x%02x needs %d data bytes, not %zu",
                                record.type, record_type->data_bytes, data_size);
        return false;
    }
    record.offset = static_cast<std::uint16_t>(bytes[1] << 8 | bytes[2]);
    record.data.assign(bytes.begin() + 4, bytes.end() - 1);
    return true;
}

// The memory's address of the byte at the file's address: Place::AT it, Place::NOWHERE when it
// lies in another memory's window of a linked file, Place::REFUSED with the reason when the
// memory has no address for it.
enum class Place { AT, NOWHERE, REFUSED };

Place memory_address(std::uint64_t file_address, const DeviceMemory& memory, bool linked_file,
                     std::uint64_t& address, std::string& reason)
{
    const bool eeprom = memory.kind == MemoryKind::FILE_EEPROM;
    address = file_address;
    if (linked_file) {
        const LinkedWindow window = linked_window(memory);
        if (file_address < window.first || file_address >= window.end) return Place::NOWHERE;
        address = file_address - window.first;
    }
    if (address < memory.bytes()) return Place::AT;
    reason = format_message("data beyond the device: address 0x%04llx, ",
                            static_cast<unsigned long long>(file_address)) +
             memory_holds(memory);
    if (eeprom && !linked_file && file_address >= AVR_GCC_EEPROM_ADDRESS) {
        reason +=
            " (avr-gcc links .eeprom at 0x810000; avr-objcopy --change-section-lma "
            ".eeprom=0 moves it to 0)";
    }
    return Place::REFUSED;
}

// Stores the record's bytes from base + its offset on, up to the first that the memory has no
// address for or that an earlier record gave another value, and sets the reason then. There is
// no wrap within a segment: such a record is refused as beyond the device rather than placed at
// low addresses.
void place_data(const Record& record, std::uint64_t base, const DeviceMemory& memory,
                bool linked_file, ByteImage& image, std::string& reason)
{
    for (std::size_t i = 0; i < record.data.size(); ++i) {
        std::uint64_t address = 0;
        const Place place =
            memory_address(base + record.offset + i, memory, linked_file, address, reason);
        if (place == Place::REFUSED) return;
        if (place == Place::NOWHERE) continue;
        const std::uint8_t value = record.data[i];
        std::optional<std::uint8_t>& byte = image[address];
        if (byte && *byte != value) {
            reason = format_message(
                "two records give address 0x%04llx different values: 0x%02x, then 0x%02x",
                static_cast<unsigned long long>(address), *byte, value);
            return;
        }
        byte = value;
    }
}

// Hands each data record, with the base address that the extended address records set, to
// on_data, in the order of the text, which may refuse it by setting the reason. The first
// refusal: a line that is no sound record, a record that on_data refused, a record after the
// end-of-file record, or a text without one.
template <typename OnData>
std::optional<HexError> scan_records(std::string_view text, OnData on_data)
{
    // The UTF-8 byte order mark that some Windows editors put first.
    constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";
    if (text.substr(0, BYTE_ORDER_MARK.size()) == BYTE_ORDER_MARK) {
        text.remove_prefix(BYTE_ORDER_MARK.size());
    }
    // DOS tools end a text with ^Z (0x1A); followed by nothing but more of them or white space,
    // it is no part of the records.
    const std::size_t end_mark = text.find('\x1A');
    if (end_mark != std::string_view::npos &&
        text.find_first_not_of("\x1A \t\r\n", end_mark) == std::string_view::npos) {
        text.remove_suffix(text.size() - end_mark);
    }
    // Lines end with LF, a CR before it included; a text without any LF has CR alone (classic
    // Mac OS). A CR anywhere else is a character that no record holds.
    const char line_end = text.find('\n') != std::string_view::npos ? '\n' : '\r';
    // Set by the extended address records; 64 bits, so that no sum of address parts wraps.
    std::uint64_t base = 0;
    bool ended = false;
    int line_number = 0;
    Record record;
    std::string reason;
    for (std::size_t position = 0; position < text.size();) {
        const std::size_t end = text.find(line_end, position);
        std::string_view line = text.substr(position, end - position);
        position = end == std::string_view::npos ? text.size() : end + 1;
        ++line_number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Blanks and tabs around a record, as editors and some tools leave them.
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos) continue;
        line = line.substr(first, line.find_last_not_of(" \t") - first + 1);

        if (ended) {
            reason = "malformed record: a record after the end-of-file record";
        } else if (parse_record(line, record, reason)) {
            switch (record.type) {
                case DATA_RECORD:
                    on_data(record, base, reason);
                    break;
                case END_OF_FILE_RECORD:
                    ended = true;
                    break;
                case SEGMENT_ADDRESS_RECORD:
                    base = static_cast<std::uint64_t>(record.data[0] << 8 | record.data[1]) << 4;
                    break;
                case LINEAR_ADDRESS_RECORD:
                    base = static_cast<std::uint64_t>(record.data[0] << 8 | record.data[1]) << 16;
                    break;
                default:
                    // A start address means nothing to a programmer: the chip starts at 0.
                    break;
            }
        }
        if (!reason.empty()) return HexError{line_number, reason};
    }
    // A file cut short loses its last records unseen.
    if (!ended) return HexError{line_number + 1, "no end-of-file record"};
    return std::nullopt;
}

void append_hex_byte(std::string& text, std::uint8_t byte)
{
    constexpr char DIGITS[] = "0123456789ABCDEF";
    text += DIGITS[byte >> 4];
    text += DIGITS[byte & 0x0F];
}

void append_record(std::string& text, std::uint8_t type, std::size_t address,
                   const std::vector<std::uint8_t>& data)
{
    std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(data.size()),
                                       static_cast<std::uint8_t>(address >> 8),
                                       static_cast<std::uint8_t>(address), type};
    bytes.insert(bytes.end(), data.begin(), data.end());
    bytes.push_back(checksum_of(bytes, bytes.size()));
    text += ':';
    for (const std::uint8_t byte : bytes) append_hex_byte(text, byte);
    text += '\n';
}

}  // namespace

HexReadResult read_intel_hex(std::string_view text, const DeviceMemory& memory,
                             EepromLinkAddress link_address)
{
    HexReadResult result{empty_image(memory), std::nullopt};
    // Data from avr-gcc's RAM address on shows a file that keeps avr-gcc's addresses, as
    // avr-objcopy writes a whole program without -j: each memory is read from its own window.
    bool linked_file = false;
    if (link_address == EepromLinkAddress::TAKEN) {
        // A refusal is met again by the reading below, at the same line.
        static_cast<void>(scan_records(
            text, [&linked_file](const Record& record, std::uint64_t base, std::string&) {
                linked_file =
                    linked_file || base + record.offset + record.data.size() > AVR_GCC_RAM_ADDRESS;
            }));
    }
    result.error =
        scan_records(text, [&](const Record& record, std::uint64_t base, std::string& reason) {
            place_data(record, base, memory, linked_file, result.image, reason);
        });
    return result;
}

std::string write_intel_hex(const ByteImage& image)
{
    std::string text;
    std::vector<std::uint8_t> data;
    // The upper 16 bits of the address that the records' offsets add to.
    std::size_t segment = 0;
    for (std::size_t address = 0; address < image.size();) {
        if (!image[address]) {
            ++address;
            continue;
        }
        const std::size_t start = address;
        // A record's offset has 16 bits: it ends where the next 64 KiB begin.
        const std::size_t segment_end = (start | 0xFFFF) + 1;
        data.clear();
        while (address < image.size() && address < segment_end && image[address] &&
               data.size() < WRITTEN_RECORD_BYTES) {
            data.push_back(*image[address++]);
        }
        if (start >> 16 != segment) {
            segment = start >> 16;
            append_record(
                text, LINEAR_ADDRESS_RECORD, 0,
                {static_cast<std::uint8_t>(segment >> 8), static_cast<std::uint8_t>(segment)});
        }
        append_record(text, DATA_RECORD, start & 0xFFFF, data);
    }
    append_record(text, END_OF_FILE_RECORD, 0, {});
    return text;
}

}  // namespace lptprog

// The Intel HEX reader and writer, of lptprog-conv and of the programmer's loads: what each record
// type gives, every refusal with its exact reason and line, EEPROM data at avr-gcc's link address
// as each program takes it, and what the writer produces.
#include "image/intel_hex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "device/part.h"
#include "image/memory_kind.h"
#include "tests/case_name.h"
#include "tests/conv_byte_images.h"

namespace lptprog {
namespace {

using test::Bytes;
using test::image_of;

struct ReadCase {
    const char* name;
    const DeviceMemory* memory;
    std::string text;
    Bytes given;
};

void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.name;
}

// Records as avr-objcopy, avra and srec_cat write them, and the variations the format allows.
const ReadCase read_cases[] = {
    {"data_records_give_their_bytes",
     &PROGRAM_MEMORY,
     ":0400000001020304F2\n:02001000CDAB76\n:00000001FF\n",
     {{0, 0x01}, {1, 0x02}, {2, 0x03}, {3, 0x04}, {0x10, 0xCD}, {0x11, 0xAB}}},
    {"avra_style_crlf_and_segment_record",
     &PROGRAM_MEMORY,
     ":020000020000FC\r\n:0400000001020304F2\r\n:00000001FF\r\n",
     {{0, 0x01}, {1, 0x02}, {2, 0x03}, {3, 0x04}}},
    {"lower_case_digits",
     &PROGRAM_MEMORY,
     ":02001000cdab76\n:00000001ff\n",
     {{0x10, 0xCD}, {0x11, 0xAB}}},
    {"segment_record_moves_by_sixteen",
     &PROGRAM_MEMORY,
     ":020000020010EC\n:020000001234B8\n:00000001FF\n",
     {{0x100, 0x12}, {0x101, 0x34}}},
    {"linear_record_zero_keeps_addresses",
     &PROGRAM_MEMORY,
     ":020000040000FA\n:020000001234B8\n:00000001FF\n",
     {{0, 0x12}, {1, 0x34}}},
    {"start_address_records_are_ignored",
     &PROGRAM_MEMORY,
     ":0400000300001234B3\n:0400000500001234B1\n:020000001234B8\n:00000001FF\n",
     {{0, 0x12}, {1, 0x34}}},
    {"last_line_without_line_end",
     &PROGRAM_MEMORY,
     ":020000001234B8\n:00000001FF",
     {{0, 0x12}, {1, 0x34}}},
    {"blank_lines_are_skipped",
     &PROGRAM_MEMORY,
     "\n:020000001234B8\r\n\r\n:00000001FF\n\n\n",
     {{0, 0x12}, {1, 0x34}}},
    {"same_value_twice_is_accepted",
     &PROGRAM_MEMORY,
     ":020000001234B8\n:020000001234B8\n:00000001FF\n",
     {{0, 0x12}, {1, 0x34}}},
    {"last_flash_byte",
     &PROGRAM_MEMORY,
     ":021FFE00AABB7C\n:00000001FF\n",
     {{0x1FFE, 0xAA}, {0x1FFF, 0xBB}}},
    {"last_eeprom_byte", &EEPROM_MEMORY, ":0101FF005AA5\n:00000001FF\n", {{0x1FF, 0x5A}}},
    {"avr_objcopy_eeprom_section",
     &EEPROM_MEMORY,
     ":07000000EFBE01020304053D\n:00000001FF\n",
     {{0, 0xEF}, {1, 0xBE}, {2, 0x01}, {3, 0x02}, {4, 0x03}, {5, 0x04}, {6, 0x05}}},
    {"only_end_of_file", &EEPROM_MEMORY, ":00000001FF\n", {}},
    // What editors and DOS tools add around the records.
    {"byte_order_mark_and_blank_lines_first",
     &PROGRAM_MEMORY,
     "\xEF\xBB\xBF\r\n\r\n:020000001234B8\r\n:00000001FF\r\n",
     {{0, 0x12}, {1, 0x34}}},
    {"blanks_and_tabs_around_records",
     &PROGRAM_MEMORY,
     "  :020000001234B8 \t\n\t:00000001FF  \n \t \n",
     {{0, 0x12}, {1, 0x34}}},
    {"carriage_returns_alone_end_lines",
     &PROGRAM_MEMORY,
     ":020000001234B8\r\r:00000001FF\r",
     {{0, 0x12}, {1, 0x34}}},
    {"dos_end_mark_after_the_end_of_file_record",
     &PROGRAM_MEMORY,
     ":020000001234B8\r\n:00000001FF\r\n\x1A",
     {{0, 0x12}, {1, 0x34}}},
    {"dos_end_mark_right_behind_the_end_of_file_record",
     &PROGRAM_MEMORY,
     ":020000001234B8\n:00000001FF\x1A\x1A\n",
     {{0, 0x12}, {1, 0x34}}},
};

class HexRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(HexRead, gives_the_bytes_of_its_data_records)
{
    const ReadCase& c = GetParam();
    const HexReadResult result = read_intel_hex(c.text, *c.memory, EepromLinkAddress::REFUSED);
    ASSERT_FALSE(result.error) << "line " << result.error->line << ": " << result.error->reason;
    EXPECT_EQ(result.image, image_of(*c.memory, c.given));
}

INSTANTIATE_TEST_SUITE_P(Cases, HexRead, ::testing::ValuesIn(read_cases), test::CaseName());

struct RefusalCase {
    const char* name;
    const DeviceMemory* memory;
    std::string text;
    int line;
    const char* reason;
};

void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

const RefusalCase refusal_cases[] = {
    {"no_colon", &PROGRAM_MEMORY, ":020000001234B8\n020000001234B8\n:00000001FF\n", 2,
     "malformed record: it starts with '0', not ':'"},
    {"not_a_hex_digit", &PROGRAM_MEMORY, ":04000000010203G4F2\n:00000001FF\n", 1,
     "malformed record: column 16 is 'G', not a hex digit"},
    {"blank_inside_a_record", &PROGRAM_MEMORY, ":0200 00001234B8\n:00000001FF\n", 1,
     "malformed record: column 6 is a space, not a hex digit"},
    {"tab_inside_a_record", &PROGRAM_MEMORY, ":020000\t001234B8\n:00000001FF\n", 1,
     "malformed record: column 8 is a tab, not a hex digit"},
    {"carriage_return_alone_inside", &PROGRAM_MEMORY, ":0200\r00001234B8\n:00000001FF\n", 1,
     "malformed record: column 6 is a CR, not a hex digit"},
    {"byte_beyond_ascii", &PROGRAM_MEMORY,
     ":02000000\xC3\xA9"
     "34B8\n:00000001FF\n",
     1, "malformed record: column 10 is 0xC3, not a hex digit"},
    // Only at the end of the text is ^Z the DOS end mark.
    {"dos_end_mark_before_more_records", &PROGRAM_MEMORY, ":020000001234B8\n\x1A\n:00000001FF\n", 2,
     "malformed record: it starts with 0x1A, not ':'"},
    {"dos_end_mark_without_end_of_file_record", &PROGRAM_MEMORY, ":020000001234B8\n\x1A", 2,
     "no end-of-file record"},
    {"odd_number_of_digits", &PROGRAM_MEMORY, ":0400000001020304F\n:00000001FF\n", 1,
     "malformed record: an odd number of hex digits"},
    {"too_short", &PROGRAM_MEMORY, ":00000001\n", 1, "malformed record: too short"},
    {"colon_alone", &PROGRAM_MEMORY, ":\n", 1, "malformed record: too short"},
    {"length_byte_too_large", &PROGRAM_MEMORY, ":0500000001020304F2\n:00000001FF\n", 1,
     "malformed record: the length byte says 5 data bytes, the line holds 4"},
    {"length_byte_too_small", &PROGRAM_MEMORY, ":0300000001020304F2\n:00000001FF\n", 1,
     "malformed record: the length byte says 3 data bytes, the line holds 4"},
    {"bad_checksum", &PROGRAM_MEMORY, ":020000001234B8\n:0400000001020304F3\n:00000001FF\n", 2,
     "bad checksum: 0xf3, the record needs 0xf2"},
    {"bad_checksum_of_end_of_file", &PROGRAM_MEMORY, ":00000001FE\n", 1,
     "bad checksum: 0xfe, the record needs 0xff"},
    {"unknown_record_type", &PROGRAM_MEMORY, ":00000006FA\n:00000001FF\n", 1,
     "malformed record: unknown record type 0x06"},
    {"end_of_file_with_data", &PROGRAM_MEMORY, ":0100000100FE\n", 1,
     "malformed record: type 0x01 needs 0 data bytes, not 1"},
    {"segment_record_of_one_byte", &PROGRAM_MEMORY, ":0100000210ED\n:00000001FF\n", 1,
     "malformed record: type 0x02 needs 2 data bytes, not 1"},
    {"flash_beyond_the_device", &PROGRAM_MEMORY, ":01200000AA35\n:00000001FF\n", 1,
     "data beyond the device: address 0x2000, program memory holds 8192 bytes"},
    {"record_running_past_the_flash", &PROGRAM_MEMORY, ":021FFF00AABB7B\n:00000001FF\n", 1,
     "data beyond the device: address 0x2000, program memory holds 8192 bytes"},
    {"eeprom_beyond_the_device", &EEPROM_MEMORY, ":01020000AA53\n:00000001FF\n", 1,
     "data beyond the device: address 0x0200, EEPROM holds 512 bytes"},
    // avr-objcopy without --change-section-lma .eeprom=0 keeps the section where the linker put
    // it.
    {"eeprom_section_at_its_link_address", &EEPROM_MEMORY,
     ":02000004008179\n:01000000AA55\n:00000001FF\n", 2,
     "data beyond the device: address 0x810000, EEPROM holds 512 bytes (avr-gcc links .eeprom "
     "at 0x810000; avr-objcopy --change-section-lma .eeprom=0 moves it to 0)"},
    {"segment_base_beyond_the_device", &PROGRAM_MEMORY,
     ":02000002F0000C\n:01000000AA55\n:00000001FF\n", 2,
     "data beyond the device: address 0xf0000, program memory holds 8192 bytes"},
    // No wrap to address 0 within the segment.
    {"record_running_past_the_segment", &PROGRAM_MEMORY, ":02FFFF000102FD\n:00000001FF\n", 1,
     "data beyond the device: address 0xffff, program memory holds 8192 bytes"},
    {"two_values_for_one_byte", &PROGRAM_MEMORY, ":0100000011EE\n:0100000022DD\n:00000001FF\n", 2,
     "two records give address 0x0000 different values: 0x11, then 0x22"},
    {"two_values_through_a_segment", &EEPROM_MEMORY,
     ":0100100034BB\n:020000020001FB\n:0100000022DD\n:00000001FF\n", 3,
     "two records give address 0x0010 different values: 0x34, then 0x22"},
    {"record_after_end_of_file", &PROGRAM_MEMORY, ":00000001FF\n:0100000011EE\n", 2,
     "malformed record: a record after the end-of-file record"},
    {"no_end_of_file_record", &PROGRAM_MEMORY, ":0100000011EE\n:0100010011ED\n", 3,
     "no end-of-file record"},
    {"cut_inside_the_last_line", &PROGRAM_MEMORY, ":0100000011EE\n:000000", 2,
     "malformed record: too short"},
};

class HexRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(HexRefusal, names_the_line_and_the_reason)
{
    const RefusalCase& c = GetParam();
    const HexReadResult result = read_intel_hex(c.text, *c.memory, EepromLinkAddress::REFUSED);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->line, c.line);
    EXPECT_EQ(result.error->reason, c.reason);
}

INSTANTIATE_TEST_SUITE_P(Cases, HexRefusal, ::testing::ValuesIn(refusal_cases), test::CaseName());

// The programmer burns avr-objcopy's files as they come, also at avr-gcc's link addresses.
struct LinkAddressCase {
    const char* name;
    const DeviceMemory* memory;
    std::string text;
    Bytes given;
    // A refusal, when the reason is not empty.
    int line = 0;
    std::string reason = "";
};

void PrintTo(const LinkAddressCase& c, std::ostream* os)
{
    *os << c.name;
}

const std::string AT_LINK_ADDRESS = ":02000004008179\n";
const std::string WHOLE_PROGRAM = ":02000000AABB99\n:011FFF00CC15\n" + AT_LINK_ADDRESS +
                                  ":020000001234B8\n:0101FF005AA5\n:02000004008278\n"
                                  ":03000000D9FFFF26\n:00000001FF\n";

const LinkAddressCase link_address_cases[] = {
    {"eeprom_at_the_link_address_is_address_0",
     &EEPROM_MEMORY,
     AT_LINK_ADDRESS + ":020000001234B8\n:0101FF005AA5\n:00000001FF\n",
     {{0, 0x12}, {1, 0x34}, {0x1FF, 0x5A}}},
    {"eeprom_from_0_as_before",
     &EEPROM_MEMORY,
     ":020000001234B8\n:00000001FF\n",
     {{0, 0x12}, {1, 0x34}}},
    {"beyond_the_eeprom_at_the_link_address",
     &EEPROM_MEMORY,
     AT_LINK_ADDRESS + ":010200005AA3\n:00000001FF\n",
     {},
     2,
     "data beyond the device: address 0x810200, EEPROM holds 512 bytes"},
    // A whole program as avr-objcopy writes it without -j: program memory from 0, .eeprom at
    // 0x810000, the fuses at 0x820000. Each memory is read from its window, in any order of the
    // records; the rest is not read.
    {"eeprom_of_a_whole_program",
     &EEPROM_MEMORY,
     WHOLE_PROGRAM,
     {{0, 0x12}, {1, 0x34}, {0x1FF, 0x5A}}},
    {"program_memory_of_a_whole_program",
     &PROGRAM_MEMORY,
     WHOLE_PROGRAM,
     {{0, 0xAA}, {1, 0xBB}, {0x1FFF, 0xCC}}},
    {"program_memory_then_eeprom_from_the_link_address",
     &EEPROM_MEMORY,
     ":020000001234B8\n" + AT_LINK_ADDRESS + ":0101FF005AA5\n:00000001FF\n",
     {{0x1FF, 0x5A}}},
    {"program_memory_is_not_moved",
     &PROGRAM_MEMORY,
     AT_LINK_ADDRESS + ":020000001234B8\n:00000001FF\n",
     {}},
    {"eeprom_from_the_link_address_then_program_memory",
     &EEPROM_MEMORY,
     AT_LINK_ADDRESS + ":020000001234B8\n:020000040000FA\n:0101FF005AA5\n:00000001FF\n",
     {{0, 0x12}, {1, 0x34}}},
    {"whole_program_without_eeprom_data",
     &EEPROM_MEMORY,
     ":020000001234B8\n:02000004008278\n:01000000D926\n:00000001FF\n",
     {}},
    // Data at 0x800000 (RAM) or above is what tells a whole program: program memory beyond the
    // chip below it is still refused.
    {"program_memory_beyond_the_chip_in_a_whole_program",
     &PROGRAM_MEMORY,
     ":01200000AA35\n" + AT_LINK_ADDRESS + ":01000000AA55\n:00000001FF\n",
     {},
     1,
     "data beyond the device: address 0x2000, program memory holds 8192 bytes"},
    {"eeprom_beyond_the_chip_up_to_the_fuses",
     &EEPROM_MEMORY,
     AT_LINK_ADDRESS + ":01FFFF00AA57\n:00000001FF\n",
     {},
     2,
     "data beyond the device: address 0x81ffff, EEPROM holds 512 bytes"},
};

class HexLinkAddress : public ::testing::TestWithParam<LinkAddressCase> {};

TEST_P(HexLinkAddress, is_taken_for_the_eeprom_when_asked)
{
    const LinkAddressCase& c = GetParam();
    const HexReadResult result = read_intel_hex(c.text, *c.memory, EepromLinkAddress::TAKEN);
    if (c.reason.empty()) {
        EXPECT_FALSE(result.error) << result.error->reason;
        EXPECT_EQ(result.image, image_of(*c.memory, c.given));
        return;
    }
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->line, c.line);
    EXPECT_EQ(result.error->reason, c.reason);
}

INSTANTIATE_TEST_SUITE_P(Cases, HexLinkAddress, ::testing::ValuesIn(link_address_cases),
                         test::CaseName());

struct WriteCase {
    const char* name;
    const DeviceMemory* memory;
    Bytes given;
    std::string text;
};

void PrintTo(const WriteCase& c, std::ostream* os)
{
    *os << c.name;
}

// The ATmega1284P's flash: 128 KiB, beyond what a record's 16-bit offset reaches.
const DeviceMemory LARGEST_FLASH =
    device_memory(MemoryKind::FILE_PROGRAM, *find_part_named("ATmega1284P"));

Bytes run_of_bytes(std::size_t first, std::size_t count, std::uint8_t value)
{
    Bytes bytes;
    for (std::size_t i = 0; i < count; ++i) {
        bytes.emplace_back(first + i, static_cast<std::uint8_t>(value + i));
    }
    return bytes;
}

Bytes joined(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const WriteCase write_cases[] = {
    {"nothing_given_is_only_end_of_file", &PROGRAM_MEMORY, {}, ":00000001FF\n"},
    // The record avr-objcopy writes for the same bytes.
    {"eeprom_bytes_as_avr_objcopy_writes_them",
     &EEPROM_MEMORY,
     {{0, 0xEF}, {1, 0xBE}, {2, 0x01}, {3, 0x02}, {4, 0x03}, {5, 0x04}, {6, 0x05}},
     ":07000000EFBE01020304053D\n:00000001FF\n"},
    {"a_gap_starts_a_new_record",
     &PROGRAM_MEMORY,
     {{0, 0x12}, {1, 0x34}, {0x10, 0xCD}, {0x11, 0xAB}, {0x1FFF, 0x5A}},
     ":020000001234B8\n:02001000CDAB76\n:011FFF005A87\n:00000001FF\n"},
    // A run across 64 KiB ends its record there; the extended linear address record gives the
    // upper half of the addresses from then on.
    {"beyond_64_kib_after_an_extended_address_record", &LARGEST_FLASH,
     joined(run_of_bytes(0xFFF8, 16, 0x10), {{0x1FFFF, 0x5A}}),
     ":08FFF800101112131415161765\n:020000040001F9\n:0800000018191A1B1C1D1E1F1C\n"
     ":01FFFF005AA7\n:00000001FF\n"},
};

class HexWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(HexWrite, writes_the_records_and_reads_back)
{
    const WriteCase& c = GetParam();
    const ByteImage image = image_of(*c.memory, c.given);
    const std::string text = write_intel_hex(image);
    EXPECT_EQ(text, c.text);
    const HexReadResult back = read_intel_hex(text, *c.memory, EepromLinkAddress::REFUSED);
    ASSERT_FALSE(back.error);
    EXPECT_EQ(back.image, image);
}

INSTANTIATE_TEST_SUITE_P(Cases, HexWrite, ::testing::ValuesIn(write_cases), test::CaseName());

TEST(HexWriteRecords, hold_at_most_sixteen_bytes)
{
    Bytes given;
    for (std::size_t address = 0; address < 33; ++address) {
        given.emplace_back(address, static_cast<std::uint8_t>(address));
    }
    EXPECT_EQ(write_intel_hex(image_of(PROGRAM_MEMORY, given)),
              ":10000000000102030405060708090A0B0C0D0E0F78\n"
              ":10001000101112131415161718191A1B1C1D1E1F68\n"
              ":0100200020BF\n"
              ":00000001FF\n");
}

TEST(HexWriteRecords, whole_flash_reads_back)
{
    ByteImage image = empty_image(PROGRAM_MEMORY);
    for (std::size_t address = 0; address < image.size(); ++address) {
        image[address] = static_cast<std::uint8_t>(address * 7 + (address >> 8));
    }
    const HexReadResult back =
        read_intel_hex(write_intel_hex(image), PROGRAM_MEMORY, EepromLinkAddress::REFUSED);
    ASSERT_FALSE(back.error);
    EXPECT_EQ(back.image, image);
}

}  // namespace
}  // namespace lptprog

// The ELF reader: the bytes of the loadable segments at their load addresses, for each memory,
// and every refusal of a file that is no AVR program, is cut, overlaps itself or does not fit.
#include "image/elf_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/case_name.h"
#include "tests/conv_byte_images.h"
#include "tests/elf_builder.h"

namespace lptprog {
namespace {

using test::Bytes;
using test::ElfFile;
using test::ElfSegment;
using test::image_of;

// rjmp 0 and a loop: the start of a program.
const std::string TEXT("\x00\xC0\xFF\xCF", 4);
// .data's initial values, loaded from program memory behind .text.
const std::string DATA("\x34\x12", 2);
const std::string EEPROM_DATA = "lptprog";

ElfFile avr_gcc_program()
{
    return test::avr_gcc_program(TEXT, DATA, EEPROM_DATA);
}

ElfSegment text_segment()
{
    return avr_gcc_program().segments[0];
}
ElfSegment data_segment()
{
    return avr_gcc_program().segments[1];
}
ElfSegment eeprom_segment()
{
    return avr_gcc_program().segments[2];
}

// An AVR ELF file with these segments.
ElfFile with_segments(std::vector<ElfSegment> segments)
{
    ElfFile file;
    file.segments = std::move(segments);
    return file;
}

Bytes bytes_from(std::size_t address, const std::string& data)
{
    Bytes bytes;
    for (std::size_t i = 0; i < data.size(); ++i) {
        bytes.emplace_back(address + i, static_cast<std::uint8_t>(data[i]));
    }
    return bytes;
}

struct ReadCase {
    const char* name;
    const DeviceMemory* memory;
    std::string file;
    Bytes given;
};

void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.name;
}

ElfSegment fuse_segment()
{
    return ElfSegment(0x820000, std::string("\xD9\xFF", 2));
}
// .bss: memory to clear, nothing in the file.
ElfSegment bss_segment()
{
    return ElfSegment(6, "").of_ram();
}

const ReadCase read_cases[] = {
    {"program_memory_is_text_and_the_load_image_of_data", &PROGRAM_MEMORY,
     avr_gcc_program().bytes(), bytes_from(0, TEXT + DATA)},
    {"eeprom_is_the_segment_at_0x810000", &EEPROM_MEMORY, avr_gcc_program().bytes(),
     bytes_from(0, EEPROM_DATA)},
    {"empty_other_and_fuse_segments_are_not_read", &PROGRAM_MEMORY,
     with_segments({text_segment(), bss_segment(), ElfSegment(0, "note", PT_NOTE), fuse_segment()})
         .bytes(),
     bytes_from(0, TEXT)},
    {"last_flash_bytes", &PROGRAM_MEMORY, with_segments({ElfSegment(0x1FFE, "ab")}).bytes(),
     bytes_from(0x1FFE, "ab")},
    {"last_eeprom_byte", &EEPROM_MEMORY, with_segments({ElfSegment(0x8101FF, "z")}).bytes(),
     bytes_from(0x1FF, "z")},
    // avr-libc's FUSES begin where the EEPROM's window ends.
    {"eeprom_beside_the_fuses", &EEPROM_MEMORY,
     with_segments({text_segment(), eeprom_segment(), fuse_segment()}).bytes(),
     bytes_from(0, EEPROM_DATA)},
    // Nothing for the memory: the caller decides what that means.
    {"no_program_memory_data", &PROGRAM_MEMORY, with_segments({eeprom_segment()}).bytes(), {}},
    {"no_program_headers", &PROGRAM_MEMORY, with_segments({}).bytes(), {}},
    {"no_eeprom_section",
     &EEPROM_MEMORY,
     with_segments({text_segment(), data_segment()}).bytes(),
     {}},
};

class ElfRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ElfRead, gives_the_segments_at_their_load_addresses)
{
    const ReadCase& c = GetParam();
    std::string file = c.file;
    const ElfReadResult result = read_avr_elf(file, *c.memory);
    EXPECT_FALSE(result.error) << *result.error;
    EXPECT_EQ(result.image, image_of(*c.memory, c.given));
}

INSTANTIATE_TEST_SUITE_P(Cases, ElfRead, ::testing::ValuesIn(read_cases), test::CaseName());

struct RefusalCase {
    const char* name;
    const DeviceMemory* memory;
    std::string file;
    std::string reason;
};

void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

std::string cut(const ElfFile& file, std::size_t size)
{
    return file.bytes().substr(0, size);
}

ElfFile changed(void (*change)(ElfFile&))
{
    ElfFile file = avr_gcc_program();
    change(file);
    return file;
}

const RefusalCase refusal_cases[] = {
    // Not an AVR program.
    {"sixty_four_bit", &PROGRAM_MEMORY,
     changed([](ElfFile& f) { f.elf_class = ELFCLASS64; }).bytes(),
     "not an AVR ELF file: ELF class 2, AVR's is 1 (ELFCLASS32, 32-bit)"},
    {"big_endian", &PROGRAM_MEMORY,
     changed([](ElfFile& f) { f.data_encoding = ELFDATA2MSB; }).bytes(),
     "not an AVR ELF file: data encoding 2, AVR's is 1 (ELFDATA2LSB, little-endian)"},
    {"unknown_version", &PROGRAM_MEMORY, changed([](ElfFile& f) { f.version = 0; }).bytes(),
     "not an AVR ELF file: ELF version 0, AVR's is 1 (EV_CURRENT)"},
    {"x86_64_machine", &EEPROM_MEMORY, changed([](ElfFile& f) { f.machine = EM_X86_64; }).bytes(),
     "not an AVR ELF file: machine 62, AVR's is 83 (EM_AVR)"},
    // Cut short.
    {"only_the_magic", &PROGRAM_MEMORY, cut(avr_gcc_program(), 4),
     "truncated ELF file: it ends within the ELF header"},
    {"cut_in_the_header", &PROGRAM_MEMORY, cut(avr_gcc_program(), 40),
     "truncated ELF file: it ends within the ELF header"},
    {"cut_in_the_program_headers", &PROGRAM_MEMORY, cut(avr_gcc_program(), 52 + 40),
     "truncated ELF file: it ends within the program headers"},
    {"cut_in_the_eeprom_data", &EEPROM_MEMORY, cut(avr_gcc_program(), 52 + 96 + 6 + 3),
     "truncated ELF file: segment 2's data ends at offset 0xa1, the file at 0x9d"},
    {"offset_beyond_the_file", &PROGRAM_MEMORY,
     with_segments({ElfSegment(0, "ab").at_offset(0xFFFFFFF0)}).bytes(),
     "truncated ELF file: segment 0's data ends at offset 0xfffffff2, the file at 0x56"},
    {"size_beyond_the_file", &PROGRAM_MEMORY,
     with_segments({ElfSegment(0, "ab").sized(0xFFFFFFFF)}).bytes(),
     "truncated ELF file: segment 0's data ends at offset 0x100000053, the file at 0x56"},
    // Overlapping.
    {"flash_segments_overlap", &PROGRAM_MEMORY,
     with_segments({ElfSegment(0, std::string(16, 'a')), ElfSegment(8, "b")}).bytes(),
     "segments 0 and 1 overlap at address 0x0008"},
    {"overlap_in_any_order_of_the_table", &EEPROM_MEMORY,
     with_segments({eeprom_segment(), ElfSegment(0x80FFFF, "ab")}).bytes(),
     "segments 0 and 1 overlap at address 0x810000"},
    // Beyond the chip.
    {"flash_beyond_8_kib", &PROGRAM_MEMORY,
     with_segments({ElfSegment(0x1FF0, std::string(32, 'a'))}).bytes(),
     "data beyond the device: address 0x2000, program memory holds 8192 bytes"},
    {"code_of_a_larger_chip", &PROGRAM_MEMORY,
     with_segments({text_segment(), ElfSegment(0x10000, "far")}).bytes(),
     "data beyond the device: address 0x10000, program memory holds 8192 bytes"},
    // The top of the program memory's window is still program memory.
    {"program_data_at_the_top_of_its_window", &PROGRAM_MEMORY,
     with_segments({text_segment(), ElfSegment(0x7FFFFF, "t")}).bytes(),
     "data beyond the device: address 0x7fffff, program memory holds 8192 bytes"},
    {"eeprom_beyond_512_bytes", &EEPROM_MEMORY,
     with_segments({ElfSegment(0x8101F0, std::string(32, 'e'))}).bytes(),
     "data beyond the device: address 0x810200, EEPROM holds 512 bytes"},
};

class ElfRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(ElfRefusal, says_why_in_one_line_and_gives_nothing)
{
    const RefusalCase& c = GetParam();
    std::string file = c.file;
    const ElfReadResult result = read_avr_elf(file, *c.memory);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(*result.error, c.reason);
    EXPECT_EQ(result.image, image_of(*c.memory, {}));
}

struct DeviceCase {
    const char* name;
    std::string file;
    std::optional<std::string> device;
};

void PrintTo(const DeviceCase& c, std::ostream* os)
{
    *os << c.name;
}

// A note that is not the device note, or whose name cannot be found in its descriptor, names no
// device: the file is read as one built before the note existed.
std::string note_with(std::string note, std::size_t at, const std::string& bytes)
{
    return note.replace(at, bytes.size(), bytes);
}

ElfFile with_note(const std::string& section, std::uint32_t type, const std::string& note)
{
    ElfFile file = avr_gcc_program();
    file.sections.push_back({section, type, note});
    return file;
}

const std::string NOTE = test::avr_device_note("atmega88");
// Where the descriptor's table of string offsets begins: after the note's header, its owner and
// six words.
constexpr std::size_t OFFSET_TABLE = 12 + 4 + 24;

const DeviceCase device_cases[] = {
    {"named_by_the_device_note", test::built_for(avr_gcc_program(), "atmega88").bytes(),
     "atmega88"},
    {"none_without_the_note", avr_gcc_program().bytes(), std::nullopt},
    {"none_in_another_section", with_note(".note.gnu.build-id", SHT_NOTE, NOTE).bytes(),
     std::nullopt},
    {"none_in_a_section_of_another_type",
     with_note(".note.gnu.avr.deviceinfo", SHT_PROGBITS, NOTE).bytes(), std::nullopt},
    {"none_of_another_owner",
     with_note(".note.gnu.avr.deviceinfo", SHT_NOTE, note_with(NOTE, 12, "GNU")).bytes(),
     std::nullopt},
    {"none_of_another_type",
     with_note(".note.gnu.avr.deviceinfo", SHT_NOTE, note_with(NOTE, 8, "\x02")).bytes(),
     std::nullopt},
    {"none_where_the_name_lies_beyond_the_descriptor",
     with_note(".note.gnu.avr.deviceinfo", SHT_NOTE, note_with(NOTE, OFFSET_TABLE + 4, "\x40"))
         .bytes(),
     std::nullopt},
    {"none_where_the_offset_table_is_too_short",
     with_note(".note.gnu.avr.deviceinfo", SHT_NOTE, note_with(NOTE, OFFSET_TABLE, "\x04")).bytes(),
     std::nullopt},
    {"none_for_an_empty_name", test::built_for(avr_gcc_program(), "").bytes(), std::nullopt},
};

class ElfDevice : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(ElfDevice, is_the_one_that_avr_gcc_noted)
{
    const DeviceCase& c = GetParam();
    std::string file = c.file;
    const ElfReadResult result = read_avr_elf(file, PROGRAM_MEMORY);
    EXPECT_FALSE(result.error) << *result.error;
    EXPECT_EQ(result.device, c.device);
    EXPECT_EQ(result.image, image_of(PROGRAM_MEMORY, bytes_from(0, TEXT + DATA)));
}

INSTANTIATE_TEST_SUITE_P(Cases, ElfDevice, ::testing::ValuesIn(device_cases), test::CaseName());

INSTANTIATE_TEST_SUITE_P(Cases, ElfRefusal, ::testing::ValuesIn(refusal_cases), test::CaseName());

}  // namespace
}  // namespace lptprog

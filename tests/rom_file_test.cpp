#include "image/rom_file.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "image/byte_image.h"
#include "image/memory_image.h"
#include "image/memory_kind.h"
#include "process/reporter.h"
#include "tests/case_name.h"
#include "tests/file_faults.h"
#include "tests/run_program.h"
#include "tests/scratch_folder.h"

namespace lptprog {
namespace {

using Words = std::vector<std::pair<std::uint16_t, std::uint16_t>>;

struct Output {
    bool result;
    std::string out;
    std::string err;
};

template <typename Call>
Output captured(Call call)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const bool result = call();
    const std::string err = testing::internal::GetCapturedStderr();
    return {result, testing::internal::GetCapturedStdout(), err};
}

// Every "{file}" in text replaced by the file's name.
std::string naming(std::string text, const std::string& name)
{
    const std::string mark = "{file}";
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at)) {
        text.replace(at, mark.size(), name);
        at += name.size();
    }
    return text;
}

// The system's own report of an error for a file name, as perror prints it.
std::string system_report(const std::string& name, int error)
{
    return name + ": " + std::strerror(error) + "\n";
}

// The default part's memory of kind.
const DeviceMemory& memory_of(MemoryKind kind)
{
    return kind == MemoryKind::FILE_PROGRAM ? PROGRAM_MEMORY : EEPROM_MEMORY;
}

class RomFile : public ::testing::Test {
protected:
    test::ScratchFolder dir;
    Reporter reporter;
    // The programmer's reports: a bad line on standard output, no lead.
    FileReports reports{reporter};
    MemoryImage image;
};

struct LoadCase {
    const char* name;
    MemoryKind kind;
    std::string contents;
    bool debug;
    Output expected;
    std::uint32_t start;
    std::uint32_t end;
    // The image words the load changes; every other word stays erased.
    Words words;
};

void PrintTo(const LoadCase& c, std::ostream* os)
{
    *os << c.name;
}

// Before each load the image range is 7 to 9, so that a load that never opened its file shows.
const LoadCase load_cases[] = {
    {"upper_case_digits",
     MemoryKind::FILE_PROGRAM,
     "00001A:ABCD\r\n",
     false,
     {true, "", ""},
     0x1A,
     0x1A,
     {{0x1A, 0xABCD}}},
    {"highest_values_are_stored",
     MemoryKind::FILE_PROGRAM,
     "000000:ffff\r\n",
     false,
     {true, "", ""},
     0,
     0,
     {{0, 0xFFFF}}},
    {"eeprom_byte_ff_is_stored",
     MemoryKind::FILE_EEPROM,
     "001:0ff\r\n",
     false,
     {true, "", ""},
     1,
     1,
     {{1, 0xFF}}},
    {"line_of_wrong_length",
     MemoryKind::FILE_PROGRAM,
     "0000:12\r\n",
     false,
     {false, "Bad data at {file} line 1\n   Bad input : 0000:12\n   Bad len   : 7 (expected 11)\n",
      ""},
     EMPTY_RANGE,
     EMPTY_RANGE,
     {}},
    {"empty_line_after_the_last_line_end",
     MemoryKind::FILE_EEPROM,
     "0000:11\r\n\r\n",
     false,
     {false, "Bad data at {file} line 2\n   Bad input : \n   Bad len   : 0 (expected 7)\n", ""},
     0,
     0,
     {{0, 0x11}}},
    {"line_is_taken_19_characters_at_a_time",
     MemoryKind::FILE_PROGRAM,
     "000000000000:12345678\r\n",
     false,
     {0,
      "Bad data at {file} line 1\n   Bad input : 000000000000:123456\n"
      "   Bad len   : 19 (expected 11)\n",
      ""},
     EMPTY_RANGE,
     EMPTY_RANGE,
     {}},
    {"scan_reports_the_fields_it_converted",
     MemoryKind::FILE_PROGRAM,
     "000000-1234\r\n",
     false,
     {false, "Bad format at {file} line 1 (2)\n   Bad input : 000000-1234\n", ""},
     EMPTY_RANGE,
     EMPTY_RANGE,
     {}},
    {"address_beyond_program_memory",
     MemoryKind::FILE_PROGRAM,
     "001fff:1234\r\n",
     false,
     {0,
      "Bad address at {file} line 1\n   Bad input : 001fff:1234\n"
      "   Bad addr  : 0x1fff (expected 0...4095)\n",
      ""},
     EMPTY_RANGE,
     EMPTY_RANGE,
     {}},
    {"address_that_is_negative_in_16_bits",
     MemoryKind::FILE_PROGRAM,
     "00f000:1234\r\n",
     false,
     {0,
      "Bad address at {file} line 1\n   Bad input : 00f000:1234\n"
      "   Bad addr  : 0xf000 (expected 0...4095)\n",
      ""},
     EMPTY_RANGE,
     EMPTY_RANGE,
     {}},
    // Addresses are checked whole: cut to 16 bits they would alias words at the bottom.
    {"address_beyond_16_bits",
     MemoryKind::FILE_PROGRAM,
     "000005:1111\r\n010000:1234\r\n",
     false,
     {0,
      "Bad address at {file} line 2\n   Bad input : 010000:1234\n"
      "   Bad addr  : 0x10000 (expected 0...4095)\n",
      ""},
     5,
     5,
     {{5, 0x1111}}},
    {"address_ff0005_is_not_word_5",
     MemoryKind::FILE_PROGRAM,
     "ff0005:5678\r\n",
     false,
     {0,
      "Bad address at {file} line 1\n   Bad input : ff0005:5678\n"
      "   Bad addr  : 0xff0005 (expected 0...4095)\n",
      ""},
     EMPTY_RANGE,
     EMPTY_RANGE,
     {}},
    {"program_address_4096_is_one_beyond",
     MemoryKind::FILE_PROGRAM,
     "000fff:1111\r\n001000:2222\r\n",
     false,
     {0,
      "Bad address at {file} line 2\n   Bad input : 001000:2222\n"
      "   Bad addr  : 0x1000 (expected 0...4095)\n",
      ""},
     4095,
     4095,
     {{4095, 0x1111}}},
    {"eeprom_address_512_is_one_beyond",
     MemoryKind::FILE_EEPROM,
     "01ff:11\r\n0200:22\r\n",
     false,
     {0,
      "Bad address at {file} line 2\n   Bad input : 0200:22\n"
      "   Bad addr  : 0x200 (expected 0...511)\n",
      ""},
     511,
     511,
     {{511, 0x11}}},
    // Values are never cut either: the chip would get one the file does not give.
    {"program_value_beyond_a_word",
     MemoryKind::FILE_PROGRAM,
     "00000:12345\r\n",
     false,
     {0,
      "Bad value at {file} line 1\n   Bad input : 00000:12345\n"
      "   Bad value : 0x12345 (expected 0x0...0xffff)\n",
      ""},
     EMPTY_RANGE,
     EMPTY_RANGE,
     {}},
    {"eeprom_value_beyond_a_byte",
     MemoryKind::FILE_EEPROM,
     "001:123\r\n",
     false,
     {0,
      "Bad value at {file} line 1\n   Bad input : 001:123\n"
      "   Bad value : 0x123 (expected 0x0...0xff)\n",
      ""},
     EMPTY_RANGE,
     EMPTY_RANGE,
     {}},
    {"address_beyond_eeprom",
     MemoryKind::FILE_EEPROM,
     "02ff:00\r\n",
     false,
     {0,
      "Bad address at {file} line 1\n   Bad input : 02ff:00\n   Bad addr  : 0x2ff (expected "
      "0...511)\n",
      ""},
     EMPTY_RANGE,
     EMPTY_RANGE,
     {}},
    {"empty_file_loads_the_empty_range",
     MemoryKind::FILE_PROGRAM,
     "",
     false,
     {true, "", ""},
     EMPTY_RANGE,
     EMPTY_RANGE,
     {}},
    {"last_line_without_a_line_end",
     MemoryKind::FILE_PROGRAM,
     "000000:1111\r\n000001:2222",
     false,
     {true, "", ""},
     0,
     1,
     {{0, 0x1111}, {1, 0x2222}}},
    {"lines_in_any_order_and_repeated",
     MemoryKind::FILE_PROGRAM,
     "000005:5555\r\n000002:2222\r\n000005:aaaa\r\n",
     false,
     {true, "", ""},
     2,
     5,
     {{2, 0x2222}, {5, 0xAAAA}}},
    {"carriage_returns_are_dropped_wherever_they_stand",
     MemoryKind::FILE_PROGRAM,
     "0000\r00:1111\n000001:2222\r\r\n",
     false,
     {true, "", ""},
     0,
     1,
     {{0, 0x1111}, {1, 0x2222}}},
    {"byte_0x1a_ends_the_file",
     MemoryKind::FILE_PROGRAM,
     "000000:1111\r\n\x1a"
     "000001:2222\r\n",
     false,
     {true, "", ""},
     0,
     0,
     {{0, 0x1111}}},
    {"failure_on_line_5_keeps_lines_1_to_4",
     MemoryKind::FILE_PROGRAM,
     "000003:3333\r\n000001:1111\r\n000004:4444\r\n000002:2222\r\n00005:5555\r\n000006:6666\r\n",
     false,
     {false,
      "Bad data at {file} line 5\n   Bad input : 00005:5555\n   Bad len   : 10 (expected 11)\n",
      ""},
     1,
     4,
     {{1, 0x1111}, {2, 0x2222}, {3, 0x3333}, {4, 0x4444}}},
    {"debug_mode_echoes_each_line_of_the_right_length",
     MemoryKind::FILE_EEPROM,
     "0000:11\r\n0001:22\r\n",
     true,
     {true, "0000:11 \n0001:22 \n", ""},
     0,
     1,
     {{0, 0x11}, {1, 0x22}}},
};

class LoadFile : public RomFile, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadFile, stores_each_line_or_reports_the_first_bad_one)
{
    const LoadCase& c = GetParam();
    const std::string name = dir.file("in");
    test::write_file(name, c.contents);
    reports.echo_lines = c.debug;
    image.start = 7;
    image.end = 9;

    const Output output =
        captured([&] { return read_rom_file(memory_of(c.kind), name.c_str(), image, reports); });

    EXPECT_EQ(output.result, c.expected.result);
    EXPECT_EQ(output.out, naming(c.expected.out, name));
    EXPECT_EQ(output.err, naming(c.expected.err, name));
    EXPECT_EQ(image.start, c.start);
    EXPECT_EQ(image.end, c.end);
    std::array<std::uint16_t, MEM_IMAGE_WORDS> expected;
    expected.fill(0xFFFF);
    for (const auto& [address, word] : c.words) expected[address] = word;
    for (std::size_t a = 0; a < MEM_IMAGE_WORDS; ++a) {
        ASSERT_EQ(image.words[a], expected[a]) << "address " << a;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LoadFile, ::testing::ValuesIn(load_cases), test::CaseName());

TEST_F(RomFile, file_that_cannot_be_opened_leaves_image_and_range_alone)
{
    const std::string name = dir.file("missing.rom");
    image.start = 7;
    image.end = 9;
    const Output output =
        captured([&] { return read_rom_file(PROGRAM_MEMORY, name.c_str(), image, reports); });
    EXPECT_FALSE(output.result);
    EXPECT_EQ(output.out, "");
    EXPECT_EQ(output.err, "Cannot open input file " + name + "!\n" + system_report(name, ENOENT));
    EXPECT_EQ(image.start, 7);
    EXPECT_EQ(image.end, 9);
}

TEST_F(RomFile, read_error_fails_the_load)
{
    // A directory opens for reading, and then every read fails.
    const std::string name = dir.path();
    const Output output =
        captured([&] { return read_rom_file(EEPROM_MEMORY, name.c_str(), image, reports); });
    EXPECT_FALSE(output.result);
    EXPECT_EQ(output.out, "");
    EXPECT_EQ(output.err, "Cannot read input file " + name + "!\n" + system_report(name, EISDIR));
}

// On a part other than the default the file must fit that part's memory, up to the ATmega1284P's
// last word 65535, and the report of a line beyond it names the part.
struct PartLoadCase {
    const char* name;
    const char* part;
    MemoryKind kind;
    std::string contents;
    Output expected;
    std::uint32_t start;
    std::uint32_t end;
};

void PrintTo(const PartLoadCase& c, std::ostream* os)
{
    *os << c.name;
}

const PartLoadCase part_load_cases[] = {
    {"last_word_of_the_largest_part_is_a_range_of_its_own",
     "ATmega1284P",
     MemoryKind::FILE_PROGRAM,
     "00ffff:1234\r\n",
     {true, "", ""},
     0xFFFF,
     0xFFFF},
    {"word_beyond_the_largest_part",
     "ATmega1284P",
     MemoryKind::FILE_PROGRAM,
     "00fffe:1234\r\n010000:5678\r\n",
     {false,
      "Bad address at {file} line 2\n   Bad input : 010000:5678\n"
      "   Bad addr  : 0x10000 (expected 0...65535 on the ATmega1284P)\n",
      ""},
     0xFFFE,
     0xFFFE},
    {"word_beyond_the_smallest_part",
     "ATtiny13",
     MemoryKind::FILE_PROGRAM,
     "000200:1234\r\n",
     {false,
      "Bad address at {file} line 1\n   Bad input : 000200:1234\n"
      "   Bad addr  : 0x200 (expected 0...511 on the ATtiny13)\n",
      ""},
     EMPTY_RANGE,
     EMPTY_RANGE},
    {"eeprom_byte_beyond_the_part",
     "ATmega328P",
     MemoryKind::FILE_EEPROM,
     "03ff:12\r\n0400:34\r\n",
     {false,
      "Bad address at {file} line 2\n   Bad input : 0400:34\n"
      "   Bad addr  : 0x400 (expected 0...1023 on the ATmega328P)\n",
      ""},
     0x3FF,
     0x3FF},
};

class LoadPartFile : public RomFile, public ::testing::WithParamInterface<PartLoadCase> {};

TEST_P(LoadPartFile, fits_the_memory_of_the_part)
{
    const PartLoadCase& c = GetParam();
    const std::string name = dir.file("in");
    test::write_file(name, c.contents);
    const DeviceMemory memory = device_memory(c.kind, *find_part_named(c.part));

    const Output output =
        captured([&] { return read_rom_file(memory, name.c_str(), image, reports); });

    EXPECT_EQ(output.result, c.expected.result);
    EXPECT_EQ(output.out, naming(c.expected.out, name));
    EXPECT_EQ(output.err, naming(c.expected.err, name));
    EXPECT_EQ(image.start, c.start);
    EXPECT_EQ(image.end, c.end);
}

INSTANTIATE_TEST_SUITE_P(Cases, LoadPartFile, ::testing::ValuesIn(part_load_cases),
                         test::CaseName());

// The largest part's last words are saved and reported as the numbers they are.
TEST_F(RomFile, range_up_to_the_largest_parts_last_word_is_saved_as_it_is)
{
    const DeviceMemory memory =
        device_memory(MemoryKind::FILE_PROGRAM, *find_part_named("ATmega1284P"));
    image.words[0xFFFF] = 0x1234;
    image.start = 0xFFFE;
    image.end = 0xFFFF;
    const std::string name = dir.file("out");

    const Output output =
        captured([&] { return write_data_file(memory, name.c_str(), image, reports); });

    EXPECT_TRUE(output.result);
    EXPECT_EQ(output.out, "Program memory file " + name + " written (65534-65535)\n");
    EXPECT_EQ(test::read_file(name), "00fffe:ffff\r\n00ffff:1234\r\n");
}

struct SaveCase {
    const char* name;
    MemoryKind kind;
    std::uint32_t first;
    std::uint32_t last;
    Output expected;
    std::string contents;
};

void PrintTo(const SaveCase& c, std::ostream* os)
{
    *os << c.name;
}

// The image holds 0xab1a at the address 0x1a and 0x005a at 0x1ff, and is erased elsewhere.
const SaveCase save_cases[] = {
    {"program_words_as_lower_case_lines_with_cr_lf",
     MemoryKind::FILE_PROGRAM,
     0x19,
     0x1A,
     {true, "Program memory file {file} written (25-26)\n", ""},
     "000019:ffff\r\n00001a:ab1a\r\n"},
    {"eeprom_bytes_as_two_digits",
     MemoryKind::FILE_EEPROM,
     0x1FF,
     0x1FF,
     {true, "EEPROM file {file} written (511-511)\n", ""},
     "01ff:5a\r\n"},
    {"empty_range_saves_no_line",
     MemoryKind::FILE_PROGRAM,
     EMPTY_RANGE,
     EMPTY_RANGE,
     {true, "Program memory file {file} written (no data: empty file)\n", ""},
     ""},
};

class SaveFile : public RomFile, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SaveFile, writes_one_line_per_address)
{
    const SaveCase& c = GetParam();
    image.words[0x1A] = 0xAB1A;
    image.words[0x1FF] = 0x005A;
    image.start = c.first;
    image.end = c.last;
    const std::string name = dir.file("out");
    const Output output =
        captured([&] { return write_data_file(memory_of(c.kind), name.c_str(), image, reports); });
    EXPECT_EQ(output.result, c.expected.result);
    EXPECT_EQ(output.out, naming(c.expected.out, name));
    EXPECT_EQ(output.err, "");
    EXPECT_EQ(test::read_file(name), c.contents);
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveFile, ::testing::ValuesIn(save_cases), test::CaseName());

struct RoundTripCase {
    const char* name;
    MemoryKind kind;
    std::uint16_t last_address;
    std::uint16_t mask;
};

void PrintTo(const RoundTripCase& c, std::ostream* os)
{
    *os << c.name;
}

const RoundTripCase round_trip_cases[] = {
    {"program_memory", MemoryKind::FILE_PROGRAM, 4095, 0xFFFF},
    {"eeprom", MemoryKind::FILE_EEPROM, 511, 0x00FF},
};

class RoundTrip : public RomFile, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(RoundTrip, saved_file_loads_back_to_the_same_range_and_words)
{
    const RoundTripCase& c = GetParam();
    MemoryImage saved;
    for (std::size_t a = 0; a <= c.last_address; ++a) {
        saved.words[a] = static_cast<std::uint16_t>((a * 40503u + 7u) & c.mask);
    }
    saved.end = c.last_address;
    const std::string name = dir.file("image");
    captured([&] { return write_data_file(memory_of(c.kind), name.c_str(), saved, reports); });

    const Output output =
        captured([&] { return read_rom_file(memory_of(c.kind), name.c_str(), image, reports); });

    EXPECT_TRUE(output.result);
    EXPECT_EQ(output.out + output.err, "");
    EXPECT_EQ(image.start, 0);
    EXPECT_EQ(image.end, c.last_address);
    for (std::size_t a = 0; a <= c.last_address; ++a) {
        ASSERT_EQ(image.words[a], saved.words[a]) << "address " << a;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RoundTrip, ::testing::ValuesIn(round_trip_cases), test::CaseName());

TEST_F(RomFile, file_that_cannot_be_created_is_reported)
{
    const auto [locked, error] = test::unwritable_directory(dir.path());
    if (error == 0) GTEST_SKIP() << "no directory here refuses new files";
    const std::string name = locked + "/out.rom";
    const Output output =
        captured([&] { return write_data_file(PROGRAM_MEMORY, name.c_str(), image, reports); });
    EXPECT_FALSE(output.result);
    EXPECT_EQ(output.out, "");
    EXPECT_EQ(output.err, "Cannot open output file " + name + "!\n" + system_report(name, error));
}

TEST_F(RomFile, full_device_is_reported_and_not_written)
{
    image.end = 4095;
    const Output output =
        captured([&] { return write_data_file(PROGRAM_MEMORY, "/dev/full", image, reports); });
    EXPECT_FALSE(output.result);
    EXPECT_EQ(output.out, "");
    EXPECT_EQ(output.err,
              "Cannot write output file /dev/full!\n" + system_report("/dev/full", ENOSPC));
}

TEST_F(RomFile, failed_save_leaves_the_old_file_whole_and_no_temporary_file)
{
    const std::string name = dir.file("old.rom");
    const std::string old_contents = "000000:1234\r\n";
    test::write_file(name, old_contents);

    Output output;
    image.end = 4095;
    {
        // 4096 lines of 13 bytes do not fit into 4 KiB.
        const test::FileSizeLimit limit(4096);
        output =
            captured([&] { return write_data_file(PROGRAM_MEMORY, name.c_str(), image, reports); });
    }

    EXPECT_FALSE(output.result);
    EXPECT_EQ(output.out, "");
    EXPECT_EQ(output.err, "Cannot write output file " + name + "!\n" + system_report(name, EFBIG));
    EXPECT_EQ(test::read_file(name), old_contents);
    EXPECT_EQ(test::directory_entries(dir.path()), std::set<std::string>{"old.rom"});
}

TEST_F(RomFile, save_through_a_link_replaces_the_linked_file_and_keeps_its_mode)
{
    const std::string target = dir.file("target.rom");
    const std::string link = dir.file("link.rom");
    test::write_file(target, "old\r\n");
    std::filesystem::permissions(target, std::filesystem::perms::owner_read |
                                             std::filesystem::perms::owner_write |
                                             std::filesystem::perms::group_read);
    std::filesystem::create_symlink("target.rom", link);

    const Output output =
        captured([&] { return write_data_file(EEPROM_MEMORY, link.c_str(), image, reports); });

    EXPECT_TRUE(output.result);
    EXPECT_EQ(output.out, "EEPROM file " + link + " written (0-0)\n");
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(test::read_file(target), "0000:ffff\r\n");
    EXPECT_EQ(std::filesystem::status(target).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read);
}

}  // namespace
}  // namespace lptprog

// Every part the bench can be, found out through the cable as a programmer would: device codes,
// memory sizes (the address bits the part decodes), page sizes, and on the page-mode parts the
// ready/busy poll, calibration bytes, factory fuses, lock bits and write times, against the
// datasheets' figures.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "sim/bench.h"
#include "tests/case_name.h"
#include "tests/sim_part_bench.h"

namespace bench {

namespace test = lptprog::test;

namespace {

using test::Instruction;

constexpr int NONE = -1;

struct PartSizes {
    const char* name;
    std::array<std::uint8_t, 3> signature;
    std::uint32_t flash_words;
    std::uint32_t page_words;  // 0: byte mode
    std::uint32_t eeprom_bytes;
    std::uint32_t eeprom_page_bytes;  // 0: no 0xC1/0xC2
};

// name, signature, flash words, page words, EEPROM bytes, EEPROM page bytes
const PartSizes PARTS[] = {
    {"AT90S8515", {0x1E, 0x93, 0x01}, 4096, 0, 512, 0},
    {"AT90S8535", {0x1E, 0x93, 0x03}, 4096, 0, 512, 0},
    {"AT90S2313", {0x1E, 0x91, 0x01}, 1024, 0, 128, 0},
    {"AT90S1200", {0x1E, 0x90, 0x01}, 512, 0, 64, 0},
    {"AT90S4433", {0x1E, 0x92, 0x03}, 2048, 0, 256, 0},
    {"ATmega8515", {0x1E, 0x93, 0x06}, 4096, 32, 512, 0},
    {"ATmega8535", {0x1E, 0x93, 0x08}, 4096, 32, 512, 0},
    {"ATmega8", {0x1E, 0x93, 0x07}, 4096, 32, 512, 0},
    {"ATmega16", {0x1E, 0x94, 0x03}, 8192, 64, 512, 0},
    {"ATmega32", {0x1E, 0x95, 0x02}, 16384, 64, 1024, 0},
    {"ATmega48", {0x1E, 0x92, 0x05}, 2048, 32, 256, 4},
    {"ATmega48P", {0x1E, 0x92, 0x0A}, 2048, 32, 256, 4},
    {"ATmega88", {0x1E, 0x93, 0x0A}, 4096, 32, 512, 4},
    {"ATmega88P", {0x1E, 0x93, 0x0F}, 4096, 32, 512, 4},
    {"ATmega168", {0x1E, 0x94, 0x06}, 8192, 64, 512, 4},
    {"ATmega168P", {0x1E, 0x94, 0x0B}, 8192, 64, 512, 4},
    {"ATmega328", {0x1E, 0x95, 0x14}, 16384, 64, 1024, 4},
    {"ATmega328P", {0x1E, 0x95, 0x0F}, 16384, 64, 1024, 4},
    {"ATmega164P", {0x1E, 0x94, 0x0A}, 8192, 64, 512, 4},
    {"ATmega324P", {0x1E, 0x95, 0x08}, 16384, 64, 1024, 4},
    {"ATmega644P", {0x1E, 0x96, 0x0A}, 32768, 128, 2048, 8},
    {"ATmega1284P", {0x1E, 0x97, 0x05}, 65536, 128, 4096, 8},
    {"ATtiny13", {0x1E, 0x90, 0x07}, 512, 16, 64, 4},
    {"ATtiny25", {0x1E, 0x91, 0x08}, 1024, 16, 128, 4},
    {"ATtiny45", {0x1E, 0x92, 0x06}, 2048, 32, 256, 4},
    {"ATtiny85", {0x1E, 0x93, 0x0B}, 4096, 32, 512, 4},
    {"ATtiny24", {0x1E, 0x91, 0x0B}, 1024, 16, 128, 4},
    {"ATtiny44", {0x1E, 0x92, 0x07}, 2048, 32, 256, 4},
    {"ATtiny84", {0x1E, 0x93, 0x0C}, 4096, 32, 512, 4},
    {"ATtiny2313", {0x1E, 0x91, 0x0A}, 1024, 16, 128, 4},
    {"ATtiny2313A", {0x1E, 0x91, 0x0A}, 1024, 16, 128, 4},
};

struct PagePartFacts {
    const char* name;
    bool ready_busy_poll;
    int calibration_bytes;
    // Factory fuses low, high, extended; NONE where the part has no such byte.
    std::array<int, 3> fuses;
    // The lock byte with every lock bit programmed.
    std::uint8_t all_locked;
    // Microseconds busy after a flash page, an EEPROM byte, a chip erase, a fuse write.
    std::array<std::uint32_t, 4> times;
};

// name, 0xF0, calibration bytes, fuses, lock byte all programmed, times
const PagePartFacts PAGE_PARTS[] = {
    {"ATmega8515", false, 4, {0xE1, 0xD9, NONE}, 0xC0, {4500, 9000, 9000, 4500}},
    {"ATmega8535", false, 4, {0xE1, 0xD9, NONE}, 0xC0, {4500, 9000, 9000, 4500}},
    {"ATmega8", false, 4, {0xE1, 0xD9, NONE}, 0xC0, {4500, 9000, 9000, 4500}},
    {"ATmega16", false, 4, {0xE1, 0x99, NONE}, 0xC0, {4500, 9000, 9000, 4500}},
    {"ATmega32", false, 4, {0xE1, 0x99, NONE}, 0xC0, {4500, 9000, 9000, 4500}},
    {"ATmega48", true, 1, {0x62, 0xDF, 0xFF}, 0xFC, {4500, 3600, 9000, 4500}},
    {"ATmega48P", true, 1, {0x62, 0xDF, 0xFF}, 0xFC, {4500, 3600, 9000, 4500}},
    {"ATmega88", true, 1, {0x62, 0xDF, 0xF9}, 0xC0, {4500, 3600, 9000, 4500}},
    {"ATmega88P", true, 1, {0x62, 0xDF, 0xF9}, 0xC0, {4500, 3600, 9000, 4500}},
    {"ATmega168", true, 1, {0x62, 0xDF, 0xF9}, 0xC0, {4500, 3600, 9000, 4500}},
    {"ATmega168P", true, 1, {0x62, 0xDF, 0xF9}, 0xC0, {4500, 3600, 9000, 4500}},
    {"ATmega328", true, 1, {0x62, 0xD9, 0xFF}, 0xC0, {4500, 3600, 9000, 4500}},
    {"ATmega328P", true, 1, {0x62, 0xD9, 0xFF}, 0xC0, {4500, 3600, 9000, 4500}},
    {"ATmega164P", true, 1, {0x62, 0x99, 0xFF}, 0xC0, {4500, 9000, 45000, 4500}},
    {"ATmega324P", true, 1, {0x62, 0x99, 0xFF}, 0xC0, {4500, 9000, 45000, 4500}},
    {"ATmega644P", true, 1, {0x62, 0x99, 0xFF}, 0xC0, {4500, 9000, 45000, 4500}},
    {"ATmega1284P", true, 1, {0x62, 0x99, 0xFF}, 0xC0, {4500, 3600, 45000, 4500}},
    {"ATtiny13", true, 2, {0x6A, 0xFF, NONE}, 0xFC, {4500, 4000, 9000, 4500}},
    {"ATtiny25", true, 1, {0x62, 0xDF, 0xFF}, 0xFC, {4500, 4000, 9000, 4500}},
    {"ATtiny45", true, 1, {0x62, 0xDF, 0xFF}, 0xFC, {4500, 4000, 9000, 4500}},
    {"ATtiny85", true, 1, {0x62, 0xDF, 0xFF}, 0xFC, {4500, 4000, 9000, 4500}},
    {"ATtiny24", true, 1, {0x62, 0xDF, 0xFF}, 0xFC, {4500, 4000, 9000, 4500}},
    {"ATtiny44", true, 1, {0x62, 0xDF, 0xFF}, 0xFC, {4500, 4000, 9000, 4500}},
    {"ATtiny84", true, 1, {0x62, 0xDF, 0xFF}, 0xFC, {4500, 4000, 9000, 4500}},
    {"ATtiny2313", true, 2, {0x64, 0xDF, 0xFF}, 0xFC, {4500, 4000, 9000, 4500}},
    {"ATtiny2313A", true, 2, {0x62, 0xDF, 0xFF}, 0xFC, {4500, 4000, 9000, 4500}},
};

class PartSizesTest : public test::PartBench, public ::testing::WithParamInterface<PartSizes> {
protected:
    void SetUp() override { start(GetParam().name); }

    // Writes one flash word the part's way and lets the write run out.
    void program_word(std::uint32_t address, std::uint16_t word)
    {
        if (GetParam().page_words != 0) {
            load_word(address, word);
            settle(with_address(0x4C, address));
        } else {
            settle(with_address(0x40, address, static_cast<std::uint8_t>(word)));
            settle(with_address(0x48, address, static_cast<std::uint8_t>(word >> 8)));
        }
    }

    // An address with one more high bit than the part decodes, where 16 bits hold it.
    static std::uint32_t alias_of_last(std::uint32_t size)
    {
        return std::min<std::uint32_t>(2 * size - 1, 0xFFFF);
    }
};

TEST_P(PartSizesTest, device_codes_are_the_parts_signature)
{
    const auto& code = GetParam().signature;
    for (std::uint8_t i = 0; i < 3; ++i) EXPECT_EQ(read(0x30, i), code[i]) << "index " << int{i};
}

TEST_P(PartSizesTest, flash_has_the_parts_words_and_no_more_address_bits)
{
    const std::uint32_t words = GetParam().flash_words;
    program_word(words - 1, 0x1234);
    EXPECT_EQ(flash_word(words - 1), 0x1234);
    EXPECT_EQ(flash_word(alias_of_last(words)), 0x1234);
    EXPECT_EQ(flash_word(words / 2 - 1), 0xFFFF);
}

TEST_P(PartSizesTest, eeprom_has_the_parts_bytes_and_no_more_address_bits)
{
    const std::uint32_t bytes = GetParam().eeprom_bytes;
    settle(with_address(0xC0, bytes - 1, 0x42));
    EXPECT_EQ(read(0xA0, bytes - 1), 0x42);
    EXPECT_EQ(read(0xA0, alias_of_last(bytes)), 0x42);
    EXPECT_EQ(read(0xA0, bytes / 2 - 1), 0xFF);
}

TEST_P(PartSizesTest, flash_is_written_through_the_parts_page_buffer_or_byte_by_byte)
{
    const std::uint32_t page = GetParam().page_words;
    if (page == 0) {
        // Byte mode: each write instruction writes its byte at once; 0x4C is no instruction.
        settle(with_address(0x40, 5, 0x00));
        EXPECT_EQ(flash_word(5), 0xFF00);
        settle(with_address(0x4C, 5));
        EXPECT_EQ(chip(), [&] {
            Chip expected(test::part_named(GetParam().name));
            expected.flash[5] = 0xFF00;
            return expected;
        }());
        return;
    }
    // Offsets 0 to 127: only the offset bits count, so the last loads of each word win.
    for (std::uint32_t offset = 0; offset < 128; ++offset) {
        load_word(offset, static_cast<std::uint16_t>(0x5A00 | offset));
    }
    settle(with_address(0x4C, 0));
    for (std::uint32_t word = 0; word < page; ++word) {
        ASSERT_EQ(flash_word(word), 0x5A00 | (128 - page + word)) << "word " << word;
    }
    EXPECT_EQ(flash_word(page), 0xFFFF);
}

TEST_P(PartSizesTest, eeprom_page_instructions_write_the_parts_page)
{
    const std::uint32_t page = GetParam().eeprom_page_bytes;
    for (std::uint32_t offset = 0; offset < 8; ++offset) {
        cable_->send(with_address(0xC1, offset, static_cast<std::uint8_t>(0x10 + offset)));
    }
    settle(with_address(0xC2, 0));
    // Without them both only echo and nothing is written.
    for (std::uint32_t byte = 0; byte < 8; ++byte) {
        EXPECT_EQ(read(0xA0, byte), byte < page ? 0x10 + 8 - page + byte : 0xFF) << byte;
    }
}

INSTANTIATE_TEST_SUITE_P(Parts, PartSizesTest, ::testing::ValuesIn(PARTS), test::CaseName());

class PagePartTest : public test::PartBench, public ::testing::WithParamInterface<PagePartFacts> {
protected:
    void SetUp() override { start(GetParam().name); }
};

TEST_P(PagePartTest, ready_busy_poll_answers_where_the_part_has_it)
{
    EXPECT_EQ(ask({0xF0, 0x00, 0x00, 0x00}), GetParam().ready_busy_poll ? 0xFE : 0x00);
}

TEST_P(PagePartTest, calibration_bytes_read_where_the_part_has_them)
{
    for (std::uint8_t index = 0; index < 4; ++index) {
        if (index < GetParam().calibration_bytes) {
            EXPECT_NE(read(0x38, index), 0xFF) << "calibration byte " << int{index};
        } else {
            EXPECT_EQ(read(0x38, index), 0xFF) << "no calibration byte " << int{index};
        }
    }
}

TEST_P(PagePartTest, fuses_read_as_shipped)
{
    const Instruction reads[] = {
        {0x50, 0x00, 0x00, 0x00}, {0x58, 0x08, 0x00, 0x00}, {0x50, 0x08, 0x00, 0x00}};
    for (std::size_t byte = 0; byte < 3; ++byte) {
        const int fuse = GetParam().fuses[byte];
        // A fuse byte the part does not have is no instruction of it: the answer echoes.
        EXPECT_EQ(ask(reads[byte]), fuse == NONE ? 0x00 : fuse) << "fuse byte " << byte;
    }
}

TEST_P(PagePartTest, lock_byte_has_the_parts_lock_bits)
{
    EXPECT_EQ(ask({0x58, 0x00, 0x00, 0x00}), 0xFF);
    settle({0xAC, 0xE0, 0x00, 0x00});
    EXPECT_EQ(ask({0x58, 0x00, 0x00, 0x00}), GetParam().all_locked);
}

// The part is busy for exactly its time after each self-timed operation: while busy, the device
// codes read as their complement, as any read without a documented busy value does. The times are
// counted in the accesses of unpaced instructions: the chip runs undivided, fast enough for them.
TEST_P(PagePartTest, self_timed_operations_last_the_parts_times)
{
    Chip undivided(test::part_named(GetParam().name));
    undivided.fuses[FUSE_LOW] |= undivided.part().clock.ckdiv8_mask;
    start(undivided);
    const auto low_fuse = static_cast<std::uint8_t>(GetParam().fuses[0]);
    const Instruction operations[] = {{0x4C, 0x00, 0x00, 0x00},
                                      {0xC0, 0x00, 0x00, 0x00},
                                      {0xAC, 0x80, 0x00, 0x00},
                                      {0xAC, 0xA0, 0x00, low_fuse}};
    const Instruction signature = {0x30, 0x00, 0x00, 0x00};
    for (std::size_t i = 0; i < 4; ++i) {
        const std::uint32_t time = GetParam().times[i];
        EXPECT_EQ(probe_after(operations[i], time - 1, signature)[3], 0xE1) << "operation " << i;
        cable_->wait(test::SETTLE);
        EXPECT_EQ(probe_after(operations[i], time, signature)[3], 0x1E) << "operation " << i;
        cable_->wait(test::SETTLE);
    }
}

INSTANTIATE_TEST_SUITE_P(Parts, PagePartTest, ::testing::ValuesIn(PAGE_PARTS), test::CaseName());

struct NameCase {
    const char* name;
    const char* given;
    const char* part;
};

class PartNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(PartNameTest, part_is_found_by_its_name_in_any_case_or_its_letter_variant)
{
    const Part* part = find_part(GetParam().given);
    ASSERT_NE(part, nullptr);
    EXPECT_STREQ(part->name, GetParam().part);
}

INSTANTIATE_TEST_SUITE_P(
    Names, PartNameTest,
    ::testing::Values(NameCase{"row_name", "ATmega328P", "ATmega328P"},
                      NameCase{"lower_case", "atmega328p", "ATmega328P"},
                      NameCase{"upper_case", "AT90S8515", "AT90S8515"},
                      NameCase{"letter_variant", "ATmega8A", "ATmega8"},
                      NameCase{"letter_variant_any_case", "attiny84a", "ATtiny84"},
                      NameCase{"p_and_a_variant", "ATmega168PA", "ATmega168P"},
                      // Its factory fuses differ from the ATtiny2313's, so it has a row.
                      NameCase{"attiny2313a_row", "ATtiny2313A", "ATtiny2313A"}),
    test::CaseName());

TEST(PartNameTest, names_that_are_no_row_are_not_found)
{
    for (const char* name : {"", "ATmega328PB", "ATmega", "ATmega328P ", "m328p", "AT90S8515A"}) {
        EXPECT_EQ(find_part(name), nullptr) << name;
    }
}

}  // namespace
}  // namespace bench

// The ATmega and ATtiny targets as the programmer meets them: the page buffer and its commit,
// flash that only clears bits, what reads show while the part is busy, instructions ignored
// while busy, EEPROM byte and page writes, chip erase, lock bits and fuses.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "sim/bench.h"
#include "sim/chip.h"
#include "tests/case_name.h"
#include "tests/sim_part_bench.h"

namespace bench {

namespace test = lptprog::test;

namespace {

using test::Instruction;
using test::part_named;

constexpr int NONE = -1;

struct PageCase {
    const char* name;
    const char* part;
    std::uint32_t page_words;
    // Data polling: a flash page or EEPROM byte being written reads 0xFF (the parts without the
    // ready/busy poll); elsewhere a read while busy answers the complement of its data.
    bool value_polling;
};

const PageCase PAGE_CASES[] = {
    {"atmega8515", "ATmega8515", 32, true},  {"atmega16", "ATmega16", 64, true},
    {"atmega328p", "ATmega328P", 64, false}, {"atmega1284p", "ATmega1284P", 128, false},
    {"attiny13", "ATtiny13", 16, false},     {"attiny85", "ATtiny85", 32, false},
};

class PageModeTest : public test::PartBench, public ::testing::WithParamInterface<PageCase> {
protected:
    Chip new_chip() const { return Chip(part_named(GetParam().part)); }
};

TEST_P(PageModeTest, nothing_is_written_until_the_commit_then_the_page_it_addresses)
{
    const std::uint32_t page = GetParam().page_words;
    start(new_chip());
    // Address bits above the offset do not matter to a load.
    load_word(0, 0x1111);
    cable_->send({0x40, 0xFF, static_cast<std::uint8_t>(page * 5 + 1), 0x22});
    cable_->send({0x48, 0x00, static_cast<std::uint8_t>(page + 1), 0x22});
    load_word(page - 1, 0x3333);
    EXPECT_EQ(chip(), new_chip());

    // The commit's own offset bits do not matter either.
    settle(with_address(0x4C, 3 * page + 7));
    Chip expected = new_chip();
    expected.flash[3 * page] = 0x1111;
    expected.flash[3 * page + 1] = 0x2222;
    expected.flash[4 * page - 1] = 0x3333;
    EXPECT_EQ(chip(), expected);
    EXPECT_EQ(flash_word(3 * page + 1), 0x2222);

    // The commit emptied the buffer: committing again writes nothing.
    settle(with_address(0x4C, 4 * page));
    EXPECT_EQ(chip(), expected);
}

TEST_P(PageModeTest, a_committed_page_only_clears_bits)
{
    Chip before = new_chip();
    before.flash[0] = 0xF0F0;
    before.flash[1] = 0xF0F0;
    start(before);
    load_word(0, 0x3C3C);
    settle(with_address(0x4C, 0));
    // Word 1 was not loaded: all ones in the buffer leave it as it was.
    EXPECT_EQ(flash_word(0), 0x3030);
    EXPECT_EQ(flash_word(1), 0xF0F0);
}

TEST_P(PageModeTest, a_high_byte_loaded_before_its_low_byte_is_not_taken)
{
    start(new_chip());
    // Word 0 high first: only its low byte reaches the flash. Word 1 low, high, then high again:
    // the second high byte replaces the first, as its low byte came before both.
    cable_->send(with_address(0x48, 0, 0x12));
    cable_->send(with_address(0x40, 0, 0x34));
    cable_->send(with_address(0x40, 1, 0x78));
    cable_->send(with_address(0x48, 1, 0xFF));
    cable_->send(with_address(0x48, 1, 0x56));
    settle(with_address(0x4C, 0));
    EXPECT_EQ(flash_word(0), 0xFF34);
    EXPECT_EQ(flash_word(1), 0x5678);

    // The page write emptied the buffer: a low byte loaded before it does not let a high byte in.
    cable_->send(with_address(0x48, 1, 0x00));
    settle(with_address(0x4C, 0));
    EXPECT_EQ(flash_word(1), 0x5678);
}

TEST_P(PageModeTest, reads_while_a_page_is_written)
{
    const std::uint32_t page = GetParam().page_words;
    Chip before = new_chip();
    before.flash[page] = 0x1234;
    before.eeprom[0] = 0x77;
    start(before);
    load_word(0, 0x5AA5);
    const std::uint64_t last_bit = bench_->now() + test::TestCable::LAST_BIT_IN;
    cable_->send(with_address(0x4C, 0));
    const bool polling = GetParam().value_polling;
    // The page being written, and on these parts any flash, reads 0xFF.
    EXPECT_EQ(read(0x20, 0), polling ? 0xFF : 0x5A);
    EXPECT_EQ(read(0x28, page), polling ? 0xFF : 0xED);
    // Without a documented value: the complement.
    EXPECT_EQ(read(0xA0, 0), 0x88);
    EXPECT_EQ(read(0x30, 1), static_cast<std::uint8_t>(~part_named(GetParam().part).signature[1]));
    cable_->wait(last_bit + 4500 - bench_->now());
    EXPECT_EQ(flash_word(0), 0x5AA5);
    EXPECT_EQ(flash_word(page), 0x1234);
    EXPECT_EQ(read(0xA0, 0), 0x77);
}

TEST_P(PageModeTest, instructions_are_ignored_while_busy)
{
    const std::uint32_t page = GetParam().page_words;
    start(new_chip());
    load_word(0, 0x0000);
    cable_->send(with_address(0x4C, 0));
    Chip expected = new_chip();
    expected.flash[0] = 0x0000;

    // All of these arrive within the page's 4.5 ms.
    load_word(1, 0x1111);
    cable_->send(with_address(0x4C, 2 * page));
    cable_->send({0xC0, 0x00, 0x05, 0x55});
    cable_->send({0xAC, 0xA0, 0x00, 0x00});
    cable_->send({0xAC, 0xE0, 0x00, 0x00});
    cable_->send({0xAC, 0x80, 0x00, 0x00});
    cable_->wait(test::SETTLE);
    EXPECT_EQ(chip(), expected);

    // The load was ignored too: the buffer is still empty.
    settle(with_address(0x4C, 0));
    EXPECT_EQ(chip(), expected);
    settle({0xC0, 0x00, 0x05, 0x55});
    expected.eeprom[5] = 0x55;
    EXPECT_EQ(chip(), expected);
}

TEST_P(PageModeTest, eeprom_byte_write_keeps_the_part_busy)
{
    Chip before = new_chip();
    before.eeprom[0x11] = 0x33;
    start(before);
    cable_->send({0xC0, 0x00, 0x10, 0x5A});
    const bool polling = GetParam().value_polling;
    EXPECT_EQ(read(0xA0, 0x10), polling ? 0xFF : 0xA5);
    EXPECT_EQ(read(0xA0, 0x11), polling ? 0xFF : 0xCC);
    cable_->wait(test::SETTLE);
    EXPECT_EQ(read(0xA0, 0x10), 0x5A);
    EXPECT_EQ(read(0xA0, 0x11), 0x33);
}

TEST_P(PageModeTest, chip_erase_clears_memories_and_lock_bits_then_needs_no_reset)
{
    Chip before = new_chip();
    before.flash.fill(0x1234);
    before.eeprom.fill(0x56);
    before.lock_bits = LOCK_LB1 | LOCK_LB2;
    // A start-up time bit (the watchdog on the ATtiny13), which leaves the clock as it is.
    before.fuses[FUSE_LOW] ^= 0x20;
    start(before);
    settle({0xAC, 0x80, 0x00, 0x00});
    // The fuses are no memory: an erase leaves them.
    Chip expected = new_chip();
    expected.fuses[FUSE_LOW] ^= 0x20;
    EXPECT_EQ(chip(), expected);

    settle({0xC0, 0x00, 0x05, 0x12});
    EXPECT_EQ(read(0xA0, 5), 0x12);
}

struct LockCase {
    const char* name;
    std::uint8_t lock_byte;
    bool writes_work;
    bool memory_reads_work;
};

class PageLockTest : public test::PartBench, public ::testing::WithParamInterface<LockCase> {};

TEST_P(PageLockTest, lock_bits_protect_memories_but_never_the_device_codes)
{
    const LockCase& lock = GetParam();
    Chip before(part_named("ATmega328P"));
    before.flash[0x121] = 0x1234;
    before.eeprom[5] = 0x55;
    start(before);
    settle({0xAC, 0xE0, 0x00, lock.lock_byte});
    EXPECT_EQ(ask({0x58, 0x00, 0x00, 0x00}), lock.lock_byte | 0xC0);

    load_word(0x21, 0x0000);
    settle(with_address(0x4C, 0x121));
    settle({0xC0, 0x00, 0x05, 0xAA});
    settle({0xAC, 0xA0, 0x00, 0x00});

    const std::uint16_t flash = lock.writes_work ? 0x0000 : 0x1234;
    const std::uint8_t eeprom = lock.writes_work ? 0xAA : 0x55;
    // Without read-back a memory read's fourth byte echoes the low address byte.
    EXPECT_EQ(read(0x20, 0x121), lock.memory_reads_work ? flash & 0xFF : 0x21);
    EXPECT_EQ(read(0xA0, 5), lock.memory_reads_work ? eeprom : 0x05);
    EXPECT_EQ(ask({0x50, 0x00, 0x00, 0x00}), lock.writes_work ? 0x00 : 0x62);
    EXPECT_EQ(read(0x30, 1), 0x95);
    EXPECT_EQ(read(0x30, 2), 0x0F);
    EXPECT_NE(read(0x38, 0), 0xFF);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, PageLockTest,
    ::testing::Values(LockCase{"none_programmed", 0xFF, true, true},
                      LockCase{"boot_lock_bits_do_not_protect_serial_programming", 0xC3, true,
                               true},
                      LockCase{"lb1_stops_writes_and_fuse_writes", 0xFE, false, true},
                      LockCase{"lb1_lb2_stop_writes_and_memory_reads", 0xFC, false, false},
                      LockCase{"lb2_alone_protects_nothing", 0xFD, true, true},
                      // The AT90S write form AC FD 00 00 carries 0x00: every lock bit.
                      LockCase{"data_byte_0_programs_every_lock_bit", 0x00, false, false}),
    test::CaseName());

using PageTest = test::PartBench;

TEST_F(PageTest, lock_bits_are_only_ever_programmed)
{
    start("ATtiny85");
    settle({0xAC, 0xE0, 0x00, 0xFE});
    settle({0xAC, 0xE0, 0x00, 0xFD});
    settle({0xAC, 0xE0, 0x00, 0xFF});
    EXPECT_EQ(ask({0x58, 0x00, 0x00, 0x00}), 0xFC);
    EXPECT_EQ(chip().lock_bits, LOCK_LB1 | LOCK_LB2);
}

INSTANTIATE_TEST_SUITE_P(Parts, PageModeTest, ::testing::ValuesIn(PAGE_CASES), test::CaseName());

struct EepromPageCase {
    const char* name;
    const char* part;
    std::uint32_t page_bytes;
};

class EepromPageTest : public test::PartBench,
                       public ::testing::WithParamInterface<EepromPageCase> {};

TEST_P(EepromPageTest, eeprom_page_write_changes_only_the_loaded_bytes)
{
    const std::uint32_t page = GetParam().page_bytes;
    Chip before(part_named(GetParam().part));
    before.eeprom.fill(0x11);
    start(before);
    cable_->send({0xC1, 0x00, 0x01, 0xA1});
    cable_->send({0xC1, 0x00, static_cast<std::uint8_t>(page + 2), 0xA2});
    EXPECT_EQ(chip(), before);
    settle(with_address(0xC2, 3 * page + 1));
    Chip expected = before;
    expected.eeprom[3 * page + 1] = 0xA1;
    expected.eeprom[3 * page + 2] = 0xA2;
    EXPECT_EQ(chip(), expected);
    // The buffer was emptied by the write.
    settle(with_address(0xC2, 0));
    EXPECT_EQ(chip(), expected);
}

INSTANTIATE_TEST_SUITE_P(Parts, EepromPageTest,
                         ::testing::Values(EepromPageCase{"atmega328p", "ATmega328P", 4},
                                           EepromPageCase{"atmega644p", "ATmega644P", 8},
                                           EepromPageCase{"attiny13", "ATtiny13", 4},
                                           EepromPageCase{"attiny2313", "ATtiny2313", 4}),
                         test::CaseName());

struct EesaveCase {
    const char* name;
    const char* part;
    std::size_t byte;
    std::uint8_t mask;
};

class EesaveTest : public test::PartBench, public ::testing::WithParamInterface<EesaveCase> {};

TEST_P(EesaveTest, programmed_eesave_keeps_the_eeprom_through_chip_erase)
{
    Chip before(part_named(GetParam().part));
    before.flash.fill(0x1234);
    before.eeprom.fill(0x56);
    start(before);
    const std::uint8_t select = GetParam().byte == FUSE_LOW ? 0xA0 : 0xA8;
    const auto fuse = static_cast<std::uint8_t>(before.fuses[GetParam().byte] & ~GetParam().mask);
    settle({0xAC, select, 0x00, fuse});
    settle({0xAC, 0x80, 0x00, 0x00});
    EXPECT_EQ(flash_word(7), 0xFFFF);
    EXPECT_EQ(read(0xA0, 7), 0x56);
}

INSTANTIATE_TEST_SUITE_P(Parts, EesaveTest,
                         ::testing::Values(EesaveCase{"atmega8515", "ATmega8515", FUSE_HIGH, 0x08},
                                           EesaveCase{"atmega328p", "ATmega328P", FUSE_HIGH, 0x08},
                                           EesaveCase{"attiny13", "ATtiny13", FUSE_LOW, 0x40},
                                           EesaveCase{"attiny2313", "ATtiny2313", FUSE_HIGH, 0x40}),
                         test::CaseName());

struct FuseCase {
    const char* name;
    const char* part;
    // What the fuse bytes read after writing 0xFF to each, then 0x00 to each (NONE: no byte).
    std::array<int, 3> after_ones;
    std::array<int, 3> after_zeros;
};

class FuseWriteTest : public test::PartBench, public ::testing::WithParamInterface<FuseCase> {
protected:
    void write_each(std::uint8_t value)
    {
        for (const std::uint8_t select : {0xA0, 0xA8, 0xA4}) settle({0xAC, select, 0x00, value});
    }
    std::array<int, 3> read_each()
    {
        return {ask({0x50, 0x00, 0x00, 0x00}), ask({0x58, 0x08, 0x00, 0x00}),
                ask({0x50, 0x08, 0x00, 0x00})};
    }
};

// Serial programming cannot change SPIEN, bits a byte does not have stay 1, and a byte the part
// does not have is no instruction: its read echoes 0x00.
TEST_P(FuseWriteTest, fuse_writes_read_back_as_the_part_keeps_them)
{
    start(GetParam().part);
    const auto expected = [](const std::array<int, 3>& fuses) {
        std::array<int, 3> reads{};
        for (std::size_t i = 0; i < 3; ++i) reads[i] = fuses[i] == NONE ? 0x00 : fuses[i];
        return reads;
    };
    write_each(0xFF);
    EXPECT_EQ(read_each(), expected(GetParam().after_ones));
    write_each(0x00);
    EXPECT_EQ(read_each(), expected(GetParam().after_zeros));
}

INSTANTIATE_TEST_SUITE_P(
    Parts, FuseWriteTest,
    ::testing::Values(FuseCase{"atmega8", "ATmega8", {0xFF, 0xDF, NONE}, {0x00, 0x00, NONE}},
                      FuseCase{"atmega16", "ATmega16", {0xFF, 0xDF, NONE}, {0x00, 0x00, NONE}},
                      FuseCase{"atmega48", "ATmega48", {0xFF, 0xDF, 0xFF}, {0x00, 0x00, 0xFE}},
                      FuseCase{"atmega88", "ATmega88", {0xFF, 0xDF, 0xFF}, {0x00, 0x00, 0xF8}},
                      FuseCase{"atmega328p", "ATmega328P", {0xFF, 0xDF, 0xFF}, {0x00, 0x00, 0xF8}},
                      FuseCase{
                          "atmega1284p", "ATmega1284P", {0xFF, 0xDF, 0xFF}, {0x00, 0x00, 0xF8}},
                      FuseCase{"attiny13", "ATtiny13", {0x7F, 0xFF, NONE}, {0x00, 0xE0, NONE}},
                      FuseCase{"attiny85", "ATtiny85", {0xFF, 0xDF, 0xFF}, {0x00, 0x00, 0xFE}},
                      FuseCase{"attiny2313", "ATtiny2313", {0xFF, 0xDF, 0xFF}, {0x00, 0x00, 0xFE}}),
    test::CaseName());

struct LockoutCase {
    const char* name;
    const char* part;
    std::uint8_t select;  // 0xA0 low, 0xA8 high
    std::uint8_t fuse;
    std::uint8_t lock_byte;  // written after the fuse
    bool next_entry_works;
};

class LockoutTest : public test::PartBench, public ::testing::WithParamInterface<LockoutCase> {};

TEST_P(LockoutTest, fuses_that_take_serial_programming_away_end_it_at_the_next_entry)
{
    const LockoutCase& c = GetParam();
    start(c.part);
    settle({0xAC, c.select, 0x00, c.fuse});
    settle({0xAC, 0xE0, 0x00, c.lock_byte});
    // Fuses take effect when programming mode is left: until then the chip still answers.
    EXPECT_EQ(ask({static_cast<std::uint8_t>(c.select == 0xA0 ? 0x50 : 0x58),
                   static_cast<std::uint8_t>(c.select == 0xA0 ? 0x00 : 0x08), 0x00, 0x00}),
              c.fuse);
    if (c.next_entry_works) {
        EXPECT_EQ(cable_->enable(), 1);
        return;
    }
    // RESET no longer resets the chip: it runs, and MISO floats high whatever is sent.
    EXPECT_EQ(cable_->enable(), 0);
    EXPECT_EQ(cable_->send({0x30, 0x00, 0x00, 0x00}), (Instruction{0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(cable_->enable(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Fuses, LockoutTest,
    ::testing::Values(LockoutCase{"atmega8_rstdisbl", "ATmega8", 0xA8, 0x59, 0xFF, false},
                      LockoutCase{"atmega328p_rstdisbl", "ATmega328P", 0xA8, 0x59, 0xFF, false},
                      LockoutCase{"atmega328p_dwen", "ATmega328P", 0xA8, 0x99, 0xFF, false},
                      // debugWIRE starts only with the lock bits unprogrammed.
                      LockoutCase{"atmega328p_dwen_with_lock_bits", "ATmega328P", 0xA8, 0x99, 0xFE,
                                  true},
                      LockoutCase{"attiny13_rstdisbl", "ATtiny13", 0xA8, 0xFE, 0xFF, false},
                      LockoutCase{"attiny13_dwen", "ATtiny13", 0xA8, 0xF7, 0xFF, false},
                      LockoutCase{"attiny85_rstdisbl", "ATtiny85", 0xA8, 0x5F, 0xFF, false},
                      LockoutCase{"attiny85_dwen", "ATtiny85", 0xA8, 0x9F, 0xFF, false},
                      LockoutCase{"attiny2313_rstdisbl", "ATtiny2313", 0xA8, 0xDE, 0xFF, false},
                      LockoutCase{"attiny2313_dwen", "ATtiny2313", 0xA8, 0x5F, 0xFF, false},
                      // Bit 7 of these high bytes is no reset disable: S8515C, OCDEN.
                      LockoutCase{"atmega8515_s8515c", "ATmega8515", 0xA8, 0x59, 0xFF, true},
                      LockoutCase{"atmega16_ocden", "ATmega16", 0xA8, 0x19, 0xFF, true},
                      // An external-clock low fuse keeps serial programming here: the bench has no
                      // clock to take away.
                      LockoutCase{"atmega328p_low_fuse", "ATmega328P", 0xA0, 0x00, 0xFF, true}),
    test::CaseName());

TEST_F(PageTest, unprogrammed_spien_never_enters_programming_mode)
{
    Chip chip(part_named("ATmega328P"));
    chip.fuses[FUSE_HIGH] = 0xFF;
    bench_ = std::make_unique<Bench>(BenchConfig{}, chip);
    cable_.emplace(*bench_);
    EXPECT_EQ(cable_->enable(), 0);
}

TEST_F(PageTest, a_chip_saved_with_rstdisbl_programmed_never_answers)
{
    Chip chip(part_named("ATtiny85"));
    chip.fuses[FUSE_HIGH] = 0x5F;
    bench_ = std::make_unique<Bench>(BenchConfig{}, chip);
    cable_.emplace(*bench_);
    EXPECT_EQ(cable_->enable(), 0);
}

TEST_F(PageTest, stuck_cells_survive_page_writes_and_chip_erase)
{
    BenchConfig config;
    config.target_faults.stuck_flash.set(16383);
    config.target_faults.stuck_eeprom.set(1023);
    Chip before(part_named("ATmega328P"));
    before.flash.fill(0xAAAA);
    before.eeprom.fill(0xAA);
    start(before, config);
    load_word(63, 0x0000);
    settle(with_address(0x4C, 16383));
    settle(with_address(0xC0, 1023, 0x00));
    cable_->send({0xC1, 0x00, 0x03, 0x00});
    settle(with_address(0xC2, 1020));
    EXPECT_EQ(flash_word(16383), 0xAAAA);
    EXPECT_EQ(read(0xA0, 1023), 0xAA);
    settle({0xAC, 0x80, 0x00, 0x00});

    Chip expected(part_named("ATmega328P"));
    expected.flash[16383] = 0xAAAA;
    expected.eeprom[1023] = 0xAA;
    EXPECT_EQ(chip(), expected);
}

}  // namespace
}  // namespace bench

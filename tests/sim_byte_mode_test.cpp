// The AT90S family beside the AT90S8515: the AT90S1200's silent handshake, each part's data
// polling values and write cycle, the lock bits the AT90S8535 and AT90S4433 can read back and
// the fuses they can write.
#include <gtest/gtest.h>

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
using test::TestCable;
using ByteModeTest = test::PartBench;

TEST_F(ByteModeTest, at90s1200_answers_nothing_during_the_handshake_yet_enters)
{
    bench_ = std::make_unique<Bench>(BenchConfig{}, Chip(part_named("AT90S1200")));
    cable_.emplace(*bench_);
    cable_->reset_pulse();
    EXPECT_EQ(cable_->send({0xAC, 0x53, 0x00, 0x00}), (Instruction{0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(cable_->send({0x30, 0x00, 0x00, 0x00}), (Instruction{0x00, 0x30, 0x00, 0x1E}));
    EXPECT_EQ(cable_->send({0x30, 0x00, 0x01, 0x00})[3], 0x90);
}

TEST_F(ByteModeTest, at90s2313_echoes_the_handshake)
{
    bench_ = std::make_unique<Bench>(BenchConfig{}, Chip(part_named("AT90S2313")));
    cable_.emplace(*bench_);
    cable_->reset_pulse();
    EXPECT_EQ(cable_->send({0xAC, 0x53, 0x00, 0x00}), (Instruction{0x00, 0xAC, 0x53, 0x00}));
}

struct PollingCase {
    const char* name;
    const char* part;
    std::uint32_t cycle;
    std::uint8_t flash;
    // EEPROM: P1 in the first half of the cycle, P2 in the second.
    std::uint8_t eeprom_first;
    std::uint8_t eeprom_second;
};

class BytePollingTest : public test::PartBench, public ::testing::WithParamInterface<PollingCase> {
protected:
    // The byte a read answers when its third byte is in `offset` accesses after the write's last
    // bit, on a fresh chip.
    std::uint8_t read_after(const Instruction& write, std::uint64_t offset)
    {
        start(GetParam().part);
        Instruction read = write;
        read[0] = write[0] == 0xC0 ? 0xA0 : static_cast<std::uint8_t>(write[0] - 0x20);
        read[3] = 0x00;
        return probe_after(write, offset, read)[3];
    }
};

TEST_P(BytePollingTest, flash_byte_reads_its_polling_value_for_the_write_cycle)
{
    const PollingCase& c = GetParam();
    for (const std::uint8_t op : {0x40, 0x48}) {
        const Instruction write = {op, 0x00, 0x10, 0x3C};
        EXPECT_EQ(read_after(write, c.cycle - 1), c.flash);
        EXPECT_EQ(read_after(write, c.cycle), 0x3C);
    }
}

TEST_P(BytePollingTest, eeprom_byte_reads_p1_then_p2_for_the_write_cycle)
{
    const PollingCase& c = GetParam();
    const Instruction write = {0xC0, 0x00, 0x10, 0x3C};
    EXPECT_EQ(read_after(write, 1 + TestCable::INSTRUCTION_ACCESSES), c.eeprom_first);
    EXPECT_EQ(read_after(write, c.cycle / 2 - 1), c.eeprom_first);
    EXPECT_EQ(read_after(write, c.cycle / 2), c.eeprom_second);
    EXPECT_EQ(read_after(write, c.cycle - 1), c.eeprom_second);
    EXPECT_EQ(read_after(write, c.cycle), 0x3C);
}

INSTANTIATE_TEST_SUITE_P(
    Parts, BytePollingTest,
    ::testing::Values(PollingCase{"at90s8515", "AT90S8515", 4000, 0x7F, 0xFF, 0xFF},
                      PollingCase{"at90s2313", "AT90S2313", 4000, 0x7F, 0x80, 0x7F},
                      PollingCase{"at90s1200", "AT90S1200", 4000, 0xFF, 0x00, 0xFF},
                      PollingCase{"at90s8535", "AT90S8535", 9000, 0xFF, 0x00, 0xFF},
                      PollingCase{"at90s4433", "AT90S4433", 9000, 0xFF, 0x00, 0xFF}),
    test::CaseName());

struct ByteLockCase {
    const char* name;
    const char* part;
    // The answers of 0x58 with no lock bit, LB1, then LB1 and LB2 programmed; the third byte
    // (0x00) where the part cannot read its lock bits.
    std::uint8_t unlocked;
    std::uint8_t lb1;
    std::uint8_t both;
};

class ByteLockTest : public test::PartBench, public ::testing::WithParamInterface<ByteLockCase> {};

TEST_P(ByteLockTest, lock_bits_read_back_where_the_part_can_and_always_hide_the_device_codes)
{
    const ByteLockCase& c = GetParam();
    start(c.part);
    const Instruction read_lock = {0x58, 0x00, 0x00, 0x00};
    EXPECT_EQ(ask(read_lock), c.unlocked);
    cable_->send({0xAC, 0xFD, 0x00, 0x00});
    EXPECT_EQ(ask(read_lock), c.lb1);
    cable_->send({0xAC, 0xF9, 0x00, 0x00});
    EXPECT_EQ(ask(read_lock), c.both);
    for (std::uint8_t i = 0; i < 3; ++i) EXPECT_EQ(read(0x30, i), i);
}

INSTANTIATE_TEST_SUITE_P(
    Parts, ByteLockTest,
    ::testing::Values(ByteLockCase{"at90s8515", "AT90S8515", 0x00, 0x00, 0x00},
                      ByteLockCase{"at90s2313", "AT90S2313", 0x00, 0x00, 0x00},
                      ByteLockCase{"at90s1200", "AT90S1200", 0x00, 0x00, 0x00},
                      // LB1 bit 7, LB2 bit 6, beside SPIEN (programmed) and FSTRT.
                      ByteLockCase{"at90s8535", "AT90S8535", 0xDF, 0x5F, 0x1F},
                      // LB1 bit 1, LB2 bit 2.
                      ByteLockCase{"at90s4433", "AT90S4433", 0xFF, 0xFD, 0xF9}),
    test::CaseName());

TEST_F(ByteModeTest, at90s8535_writes_fstrt_only)
{
    start("AT90S8535");
    const Instruction read_lock_and_fuses = {0x58, 0x00, 0x00, 0x00};
    const std::uint64_t last_bit = bench_->now() + TestCable::LAST_BIT_IN;
    cable_->send({0xAC, 0xBE, 0x00, 0x00});
    // In the fuse write cycle the byte has no documented value: its complement.
    EXPECT_EQ(ask(read_lock_and_fuses), 0x21);
    // Another write in the cycle is ignored.
    cable_->send({0xC0, 0x00, 0x05, 0x12});
    cable_->wait(last_bit + 9000 - TestCable::THIRD_BYTE_IN - bench_->now());
    EXPECT_EQ(ask(read_lock_and_fuses), 0xDE);
    EXPECT_EQ(read(0xA0, 5), 0xFF);
    // FSTRT can be unprogrammed again; the other second bytes of 101x xxxx write nothing.
    settle({0xAC, 0xBF, 0x00, 0x00});
    settle({0xAC, 0xA0, 0x00, 0x00});
    EXPECT_EQ(ask(read_lock_and_fuses), 0xDF);
    EXPECT_EQ(ask({0x50, 0x00, 0x00, 0x00}), 0x00);
}

TEST_F(ByteModeTest, at90s4433_writes_every_fuse_but_spien)
{
    start("AT90S4433");
    const Instruction read_fuses = {0x50, 0x00, 0x00, 0x00};
    EXPECT_EQ(ask(read_fuses), 0xDA);
    settle({0xAC, 0xA0, 0x00, 0x00});
    EXPECT_EQ(ask(read_fuses), 0xC0);
    settle({0xAC, 0xBF, 0x00, 0x00});
    EXPECT_EQ(ask(read_fuses), 0xDF);
    // The lock bits do not keep the fuses from serial programming on these parts.
    cable_->send({0xAC, 0xF9, 0x00, 0x00});
    settle({0xAC, 0xB5, 0x00, 0x00});
    EXPECT_EQ(ask(read_fuses), 0xD5);
}

TEST_F(ByteModeTest, parts_without_fuse_instructions_ignore_them)
{
    for (const char* part : {"AT90S8515", "AT90S2313", "AT90S1200"}) {
        start(part);
        settle({0xAC, 0xA0, 0x00, 0x00});
        EXPECT_EQ(chip(), Chip(part_named(part))) << part;
        EXPECT_EQ(ask({0x50, 0x00, 0x00, 0x00}), 0x00) << part;
    }
}

TEST_F(ByteModeTest, page_mode_instructions_only_echo)
{
    for (const char* part : {"AT90S8515", "AT90S8535", "AT90S2313", "AT90S1200", "AT90S4433"}) {
        start(part);
        for (const Instruction& instruction :
             {Instruction{0xF0, 0x00, 0x01, 0x00}, Instruction{0x38, 0x00, 0x01, 0x00},
              Instruction{0xC1, 0x00, 0x01, 0x00}, Instruction{0xC2, 0x00, 0x01, 0x00},
              Instruction{0xAC, 0xE0, 0x01, 0x00}, Instruction{0x4C, 0x00, 0x01, 0x00}}) {
            EXPECT_EQ(cable_->send(instruction)[3], 0x01) << part;
            cable_->wait(test::SETTLE);
        }
        // 0xAC 0xE0 writes the lock bits from its second byte: 1110 0000 programs both.
        Chip expected(part_named(part));
        expected.lock_bits = LOCK_LB1 | LOCK_LB2;
        EXPECT_EQ(chip(), expected) << part;
    }
}

TEST_F(ByteModeTest, chip_erase_lasts_until_reset_is_released_on_every_at90s)
{
    for (const char* part : {"AT90S2313", "AT90S4433"}) {
        Chip before(part_named(part));
        before.flash.fill(0x1234);
        before.lock_bits = LOCK_LB1;
        start(before);
        settle({0xAC, 0x80, 0x00, 0x00});
        EXPECT_EQ(chip(), Chip(part_named(part))) << part;
        settle({0xC0, 0x00, 0x05, 0x12});
        EXPECT_EQ(read(0xA0, 5), 0x05) << part;
        enter(part_named(part));
        settle({0xC0, 0x00, 0x05, 0x12});
        EXPECT_EQ(read(0xA0, 5), 0x12) << part;
    }
}

}  // namespace
}  // namespace bench

// The target device as the programmer meets it: every exchange goes through the port seam.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>

#include "port/port.h"
#include "sim/bench.h"
#include "tests/case_name.h"
#include "tests/sim_test_cable.h"

namespace bench {

namespace test = lptprog::test;

namespace {

using test::Instruction;
using test::TestCable;

class TargetTest : public ::testing::Test {
protected:
    void SetUp() override { start(BenchConfig{}, Chip{}); }

    void start(const BenchConfig& config, const Chip& chip)
    {
        bench_ = std::make_unique<Bench>(config, chip);
        cable_.emplace(*bench_);
    }

    void enter() { ASSERT_EQ(cable_->enable(), 1); }

    // Lets any write cycle run out.
    void wait_write_cycle() { cable_->wait(WRITE_CYCLE_ACCESSES); }

    std::unique_ptr<Bench> bench_;
    std::optional<TestCable> cable_;
};

TEST_F(TargetTest, programming_enable_on_fresh_entry_answers_00_ac_53_00)
{
    cable_->reset_pulse();
    EXPECT_EQ(cable_->send({0xAC, 0x53, 0x00, 0x00}), (Instruction{0x00, 0xAC, 0x53, 0x00}));
}

TEST_F(TargetTest, handshake_needs_ac_and_53_in_consecutive_bytes)
{
    cable_->reset_pulse();
    EXPECT_EQ(cable_->send({0xAC, 0x00, 0x53, 0x00}), (Instruction{0x00, 0xAC, 0x00, 0x00}));
    // Still waiting for the handshake: a read is not taken.
    EXPECT_EQ(cable_->send({0x30, 0x00, 0x00, 0x00}), (Instruction{0x00, 0x00, 0x00, 0x00}));
    // A repeated 0xAC is answered again, and 0x53 right after it enters programming mode.
    EXPECT_EQ(cable_->send({0xAC, 0xAC, 0x53, 0x00}), (Instruction{0x00, 0xAC, 0xAC, 0x53}));
    EXPECT_EQ(cable_->shift_byte(0x00), 0x00);  // completes the programming-enable instruction
    EXPECT_EQ(cable_->send({0x30, 0x00, 0x00, 0x00}), (Instruction{0x00, 0x30, 0x00, 0x1E}));
}

TEST_F(TargetTest, programming_mode_echoes_one_byte_late)
{
    enter();
    EXPECT_EQ(cable_->send({0x40, 0x01, 0x23, 0xCD}), (Instruction{0x00, 0x40, 0x01, 0x23}));
    EXPECT_EQ(cable_->send({0x12, 0x34, 0x56, 0x78}), (Instruction{0xCD, 0x12, 0x34, 0x56}));
}

TEST_F(TargetTest, releasing_reset_ends_programming_mode)
{
    enter();
    // The chip runs: its serial interface is off and MISO floats high, whatever SCK does.
    for (const std::uint8_t data : {0x01, 0x03, 0x07, 0x01}) {
        bench_->write(0x378, data);
        EXPECT_EQ(bench_->read(0x379) & 0x10, 0x10);
    }
    bench_->write(0x378, 0x00);
    EXPECT_EQ(bench_->read(0x379) & 0x10, 0x00);
    EXPECT_EQ(cable_->send({0x30, 0x00, 0x00, 0x00}), (Instruction{0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(cable_->enable(), 1);
}

struct ReadCase {
    const char* name;
    Instruction instruction;
    std::uint8_t answer;
};

class TargetReadTest : public TargetTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(TargetReadTest, read_answers_in_fourth_byte)
{
    Chip chip;
    chip.flash[0x123] = 0xBEEF;
    chip.flash[0xF23] = 0x1234;
    chip.eeprom[0x123] = 0x5A;
    chip.eeprom[0x023] = 0x77;
    start(BenchConfig{}, chip);
    enter();
    const Instruction& sent = GetParam().instruction;
    EXPECT_EQ(cable_->send(sent), (Instruction{0x00, sent[0], sent[1], GetParam().answer}));
}

INSTANTIATE_TEST_SUITE_P(
    Instructions, TargetReadTest,
    ::testing::Values(ReadCase{"flash_low", {0x20, 0x01, 0x23, 0x00}, 0xEF},
                      ReadCase{"flash_high", {0x28, 0x01, 0x23, 0x00}, 0xBE},
                      ReadCase{"flash_uses_four_address_high_bits", {0x20, 0xFF, 0x23, 0x00}, 0x34},
                      ReadCase{"eeprom", {0xA0, 0x01, 0x23, 0x00}, 0x5A},
                      ReadCase{"eeprom_uses_one_address_high_bit", {0xA0, 0xFE, 0x23, 0x00}, 0x77},
                      ReadCase{"device_code_0", {0x30, 0x00, 0x00, 0x00}, 0x1E},
                      ReadCase{"device_code_1", {0x30, 0x00, 0x01, 0x00}, 0x93},
                      ReadCase{"device_code_2", {0x30, 0x00, 0x02, 0x00}, 0x01},
                      ReadCase{"device_code_3_is_unprogrammed", {0x30, 0x00, 0x03, 0x00}, 0xFF}),
    test::CaseName());

enum class Memory { FLASH, EEPROM };

struct WriteCase {
    const char* name;
    Instruction instruction;
    Memory memory;
    std::uint16_t address;
    std::uint16_t before;
    std::uint16_t after;
};

class TargetWriteTest : public TargetTest, public ::testing::WithParamInterface<WriteCase> {
protected:
    // A chip of all zeros except for the cell under test.
    static Chip chip_with(std::uint16_t value)
    {
        const WriteCase& write = GetParam();
        Chip chip;
        chip.flash.fill(0x0000);
        chip.eeprom.fill(0x00);
        if (write.memory == Memory::FLASH) {
            chip.flash[write.address] = value;
        } else {
            chip.eeprom[write.address] = static_cast<std::uint8_t>(value);
        }
        return chip;
    }
};

TEST_P(TargetWriteTest, write_changes_only_the_addressed_cell)
{
    start(BenchConfig{}, chip_with(GetParam().before));
    enter();
    cable_->send(GetParam().instruction);
    EXPECT_EQ(bench_->chip(), chip_with(GetParam().after));
}

// name, instruction, memory, address, cell before, cell after
const WriteCase WRITE_CASES[] = {
    {"flash_low_only_clears_bits", {0x40, 0x01, 0x23, 0x3C}, Memory::FLASH, 0x123, 0xF0F0, 0xF030},
    {"flash_high_only_clears_bits", {0x48, 0x01, 0x23, 0x3C}, Memory::FLASH, 0x123, 0xF0F0, 0x30F0},
    {"flash_address_has_4_high_bits", {0x40, 0xF1, 0x23, 0}, Memory::FLASH, 0x123, 0xFFFF, 0xFF00},
    {"eeprom_erased_before_write", {0xC0, 0x01, 0x23, 0xF0}, Memory::EEPROM, 0x123, 0x0F, 0xF0},
    {"eeprom_address_has_1_high_bit", {0xC0, 0xFE, 0x23, 0x5A}, Memory::EEPROM, 0x023, 0, 0x5A},
};

INSTANTIATE_TEST_SUITE_P(Instructions, TargetWriteTest, ::testing::ValuesIn(WRITE_CASES),
                         test::CaseName());

struct BusyCase {
    const char* name;
    Instruction write;
    Instruction read;
    std::uint8_t busy_value;
};

class TargetBusyTest : public TargetTest, public ::testing::WithParamInterface<BusyCase> {
protected:
    // Sends the write, then the read so that its third byte is in `offset` accesses after the
    // write's last bit started the cycle; returns the byte the read answers.
    std::uint8_t read_after(std::uint64_t offset)
    {
        start(BenchConfig{}, Chip{});
        enter();
        const std::uint64_t write_start = bench_->now();
        cable_->send(GetParam().write);
        const std::uint64_t cycle_start = write_start + TestCable::LAST_BIT_IN;
        cable_->wait(cycle_start + offset - TestCable::THIRD_BYTE_IN - bench_->now());
        return cable_->send(GetParam().read)[3];
    }
};

TEST_P(TargetBusyTest, byte_in_write_cycle_reads_busy_value_for_4000_accesses)
{
    EXPECT_EQ(read_after(WRITE_CYCLE_ACCESSES - 1), GetParam().busy_value);
    EXPECT_EQ(read_after(WRITE_CYCLE_ACCESSES), 0x3C);
}

INSTANTIATE_TEST_SUITE_P(
    Instructions, TargetBusyTest,
    ::testing::Values(
        BusyCase{"flash_low", {0x40, 0x00, 0x10, 0x3C}, {0x20, 0x00, 0x10, 0x00}, 0x7F},
        BusyCase{"flash_high", {0x48, 0x00, 0x10, 0x3C}, {0x28, 0x00, 0x10, 0x00}, 0x7F},
        BusyCase{"eeprom", {0xC0, 0x00, 0x10, 0x3C}, {0xA0, 0x00, 0x10, 0x00}, 0xFF}),
    test::CaseName());

TEST_F(TargetTest, write_cycle_hides_only_the_byte_being_written)
{
    Chip chip;
    chip.flash[0x010] = 0x1234;
    chip.flash[0x011] = 0x5678;
    chip.eeprom[0x010] = 0x9A;
    start(BenchConfig{}, chip);
    enter();
    cable_->send({0x40, 0x00, 0x10, 0x00});
    EXPECT_EQ(cable_->send({0x28, 0x00, 0x10, 0x00})[3], 0x12);
    EXPECT_EQ(cable_->send({0x20, 0x00, 0x11, 0x00})[3], 0x78);
    EXPECT_EQ(cable_->send({0xA0, 0x00, 0x10, 0x00})[3], 0x9A);
    EXPECT_EQ(cable_->send({0x20, 0x00, 0x10, 0x00})[3], 0x7F);
}

TEST_F(TargetTest, writes_during_write_cycle_are_ignored)
{
    enter();
    cable_->send({0xC0, 0x00, 0x10, 0x11});
    cable_->send({0xC0, 0x00, 0x20, 0x22});
    cable_->send({0x40, 0x00, 0x30, 0x00});
    EXPECT_EQ(bench_->chip().eeprom[0x20], 0xFF);
    EXPECT_EQ(bench_->chip().flash[0x30], 0xFFFF);
    wait_write_cycle();
    cable_->send({0xC0, 0x00, 0x20, 0x22});
    EXPECT_EQ(bench_->chip().eeprom[0x10], 0x11);
    EXPECT_EQ(bench_->chip().eeprom[0x20], 0x22);
}

TEST_F(TargetTest, chip_erase_clears_everything_then_ignores_instructions_until_reset_released)
{
    Chip chip;
    chip.flash.fill(0x1234);
    chip.eeprom.fill(0x56);
    chip.lock_bits = LOCK_LB1 | LOCK_LB2;
    start(BenchConfig{}, chip);
    enter();
    EXPECT_EQ(cable_->send({0xAC, 0x9F, 0x00, 0x00}), (Instruction{0x00, 0xAC, 0x9F, 0x00}));
    EXPECT_EQ(bench_->chip(), Chip{});

    // Bytes still echo, but nothing is done: no write, no data in a read's fourth byte.
    EXPECT_EQ(cable_->send({0xC0, 0x00, 0x05, 0x12}), (Instruction{0x00, 0xC0, 0x00, 0x05}));
    EXPECT_EQ(cable_->send({0x30, 0x00, 0x01, 0x00}), (Instruction{0x12, 0x30, 0x00, 0x01}));
    EXPECT_EQ(cable_->send({0xAC, 0x53, 0x00, 0x00}), (Instruction{0x00, 0xAC, 0x53, 0x00}));
    EXPECT_EQ(bench_->chip(), Chip{});

    // A RESET pulse releases RESET, which ends the erase cycle.
    enter();
    cable_->send({0xC0, 0x00, 0x05, 0x12});
    EXPECT_EQ(bench_->chip().eeprom[0x05], 0x12);
}

struct LockCase {
    const char* name;
    std::uint8_t second_byte;
    std::uint8_t lock_bits;
    bool writes_work;
    bool reads_work;
};

class TargetLockTest : public TargetTest, public ::testing::WithParamInterface<LockCase> {};

TEST_P(TargetLockTest, lock_bits_protect_as_programmed)
{
    const LockCase& lock = GetParam();
    Chip chip;
    chip.flash[0x121] = 0x1234;
    chip.eeprom[0x005] = 0x55;
    start(BenchConfig{}, chip);
    enter();
    cable_->send({0xAC, lock.second_byte, 0x00, 0x00});
    EXPECT_EQ(bench_->chip().lock_bits, lock.lock_bits);

    cable_->send({0x40, 0x01, 0x21, 0x00});
    wait_write_cycle();
    cable_->send({0xC0, 0x00, 0x05, 0xAA});
    wait_write_cycle();
    // Without read-back the fourth byte echoes the third: the low address byte, the code index.
    const Instruction flash = cable_->send({0x20, 0x01, 0x21, 0x00});
    const Instruction eeprom = cable_->send({0xA0, 0x00, 0x05, 0x00});
    Instruction codes{};
    for (std::uint8_t i = 0; i < 3; ++i) codes[i] = cable_->send({0x30, 0x00, i, 0x00})[3];

    const std::uint8_t flash_value = lock.writes_work ? 0x00 : 0x34;
    const std::uint8_t eeprom_value = lock.writes_work ? 0xAA : 0x55;
    EXPECT_EQ(flash[3], lock.reads_work ? flash_value : 0x21);
    EXPECT_EQ(eeprom[3], lock.reads_work ? eeprom_value : 0x05);
    EXPECT_EQ(codes, lock.reads_work ? (Instruction{0x1E, 0x93, 0x01, 0x00})
                                     : (Instruction{0x00, 0x01, 0x02, 0x00}));
}

INSTANTIATE_TEST_SUITE_P(
    Modes, TargetLockTest,
    ::testing::Values(LockCase{"none_programmed", 0xFF, 0, true, true},
                      LockCase{"lb1_stops_writes", 0xFD, LOCK_LB1, false, true},
                      LockCase{"lb1_lb2_stop_writes_and_reads", 0xF9, LOCK_LB1 | LOCK_LB2, false,
                               false},
                      LockCase{"lb2_alone_protects_nothing", 0xFB, LOCK_LB2, true, true},
                      LockCase{"other_bits_do_not_matter", 0xE0, LOCK_LB1 | LOCK_LB2, false, false},
                      LockCase{"second_byte_a0_is_no_lock_write", 0xA1, 0, true, true}),
    test::CaseName());

TEST_F(TargetTest, lock_bits_are_only_ever_programmed)
{
    enter();
    cable_->send({0xAC, 0xFD, 0x00, 0x00});
    cable_->send({0xAC, 0xFB, 0x00, 0x00});
    cable_->send({0xAC, 0xFF, 0x00, 0x00});
    enter();
    EXPECT_EQ(bench_->chip().lock_bits, LOCK_LB1 | LOCK_LB2);
}

// Out of step by k bits the device answers at attempt 9 - k; sync=N starts it N - 1 attempts off.
class TargetSyncTest : public TargetTest, public ::testing::WithParamInterface<int> {};

TEST_P(TargetSyncTest, sync_fault_succeeds_at_nth_attempt_after_every_reset)
{
    BenchConfig config;
    config.target_faults.sync_attempt = GetParam();
    start(config, Chip{});
    EXPECT_EQ(cable_->enable(), GetParam());
    EXPECT_EQ(cable_->send({0x30, 0x00, 0x00, 0x00})[3], 0x1E);
    EXPECT_EQ(cable_->enable(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Attempts, TargetSyncTest, ::testing::Range(1, 9));

class TargetFramingTest : public TargetTest, public ::testing::WithParamInterface<int> {};

TEST_P(TargetFramingTest, each_extra_sck_pulse_moves_framing_by_one_bit)
{
    const int extra_pulses = GetParam();
    cable_->reset_pulse();
    for (int i = 0; i < extra_pulses; ++i) cable_->sck_pulse();
    EXPECT_EQ(cable_->try_enable(), extra_pulses == 0 ? 1 : 9 - extra_pulses);
}

INSTANTIATE_TEST_SUITE_P(Pulses, TargetFramingTest, ::testing::Range(0, 8));

TEST_F(TargetTest, no_target_fault_leaves_miso_high)
{
    BenchConfig config;
    config.no_target = true;
    start(config, Chip{});
    EXPECT_EQ(cable_->enable(), 0);
    EXPECT_EQ(cable_->send({0x30, 0x00, 0x00, 0x00}), (Instruction{0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(bench_->chip(), Chip{});
}

TEST_F(TargetTest, stuck_cells_survive_writes_and_chip_erase)
{
    BenchConfig config;
    config.target_faults.stuck_flash.set(0x123);
    config.target_faults.stuck_eeprom.set(0x45);
    Chip chip;
    chip.flash.fill(0xAAAA);
    chip.eeprom.fill(0xAA);
    start(config, chip);
    enter();
    cable_->send({0x40, 0x01, 0x23, 0x00});
    wait_write_cycle();
    cable_->send({0xC0, 0x00, 0x45, 0x00});
    wait_write_cycle();
    EXPECT_EQ(cable_->send({0x20, 0x01, 0x23, 0x00})[3], 0xAA);
    EXPECT_EQ(cable_->send({0xA0, 0x00, 0x45, 0x00})[3], 0xAA);
    cable_->send({0xAC, 0x80, 0x00, 0x00});

    Chip expected;
    expected.flash[0x123] = 0xAAAA;
    expected.eeprom[0x45] = 0xAA;
    EXPECT_EQ(bench_->chip(), expected);
}

// The chip runs on the clock its fuses choose, or on XTAL1's where they choose that, and misses an
// SCK edge less than two of its cycles after the one before: the bench's two accesses of a phase
// (2 us) reach a chip of 1 MHz and up, and a slower one only when the bench is paced for it.
struct ClockCase {
    const char* name;
    const char* part;
    std::uint8_t low_fuse;
    std::uint64_t xtal_hz;
    // The bench's SCK phase; 0: unpaced, two accesses.
    std::uint64_t phase_ns;
    std::uint64_t clock_hz;
    bool enters;
};

void PrintTo(const ClockCase& c, std::ostream* out)
{
    *out << c.name;
}

class TargetClockTest : public TargetTest, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(TargetClockTest, garbles_at_a_phase_shorter_than_two_of_its_cycles)
{
    const ClockCase& c = GetParam();
    BenchConfig config;
    config.xtal_hz = c.xtal_hz;
    Chip chip(*find_part(c.part));
    chip.fuses[FUSE_LOW] = c.low_fuse;
    start(config, chip);
    if (c.phase_ns != 0) bench_->set_sck_phase_ns(c.phase_ns);
    EXPECT_EQ(cable_->enable(), c.enters ? 1 : 0);
    EXPECT_EQ(bench_->target_clock_hz(), c.clock_hz);
}

INSTANTIATE_TEST_SUITE_P(
    , TargetClockTest,
    ::testing::Values(ClockCase{"factory_1_mhz_at_two_accesses", "ATtiny85", 0x62, DEFAULT_XTAL_HZ,
                                0, 1'000'000, true},
                      ClockCase{"rc_8_mhz_at_two_accesses", "ATtiny85", 0xE2, DEFAULT_XTAL_HZ, 0,
                                8'000'000, true},
                      ClockCase{"rc_128_khz_garbles_at_two_accesses", "ATtiny85", 0xE4,
                                DEFAULT_XTAL_HZ, 0, 128'000, false},
                      ClockCase{"rc_128_khz_answers_at_its_pace", "ATtiny85", 0xE4, DEFAULT_XTAL_HZ,
                                26'042, 128'000, true},
                      ClockCase{"rc_128_khz_garbles_a_cycle_short", "ATtiny85", 0xE4,
                                DEFAULT_XTAL_HZ, 7'000, 128'000, false},
                      ClockCase{"external_clock_divided_runs_on_the_bench_setting", "ATtiny85",
                                0x60, 2'000'000, 0, 250'000, false},
                      ClockCase{"at90s8515_runs_on_the_bench_setting", "AT90S8515", 0xFF, 1'000'000,
                                0, 1'000'000, true},
                      ClockCase{"at90s8515_on_a_slow_crystal_garbles", "AT90S8515", 0xFF, 400'000,
                                0, 400'000, false}),
    test::CaseName());

}  // namespace
}  // namespace bench

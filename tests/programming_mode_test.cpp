#include "device/programming_mode.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "device/part.h"
#include "link/cable.h"
#include "link/exchange.h"
#include "process/reporter.h"
#include "sim/bench.h"
#include "tests/chip_on_bench.h"
#include "tests/link_on_port.h"
#include "tests/program_texts.h"
#include "tests/recording_port.h"
#include "ui/program.h"

namespace lptprog {
namespace {

constexpr std::uint16_t LPT1_BASE = 0x378;

using Events = std::vector<std::string>;

Events operator+(Events a, const Events& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const Events RESET_PULSE = {"write 00", "delay 20", "write 01", "delay 20", "write 00", "delay 20"};
const Events ENABLE = {"ac 53 00 00", "delay 4"};
const Events ENABLED = ENABLE + test::CODES_READ;
// The extra clock that moves a chip out of step by one bit.
const Events SCK_PULSE = {"write 02", "delay 4", "write 00", "delay 4"};

const DeviceCodes AT90S8515_CODES = {0x1E, 0x93, 0x01};
const DeviceCodes AT90S1200_CODES = {0x1E, 0x90, 0x01};
// The entry on a link alone: no part is known to enter without the echo.
const std::vector<DeviceCodes> ONLY_THE_ECHO = {};

class ProgrammingModeTest : public ::testing::Test {
protected:
    void wire(const bench::TargetFaults& faults = {}, bool no_target = false,
              const bench::Part& part = bench::default_part())
    {
        bench::BenchConfig config;
        config.part = &part;
        config.target_faults = faults;
        config.no_target = no_target;
        bench = std::make_unique<bench::Bench>(config);
        recorder = std::make_unique<test::RecordingPort>(bench.get());
        on_port = std::make_unique<test::LinkOnPort>(*recorder, reporter);
        link = &on_port->link;
        on_port->place(
            LPT1_BASE);  // located already: only the programming-mode traffic is recorded
        link->delay_factor = 1;
    }

    Events events() const
    {
        return test::port_events(recorder->log, LPT1_BASE, link->delay_factor);
    }

    // The first three bytes clocked in on MISO during Programming Enable, the last instruction
    // before the three device-code reads: 32 status reads, most significant bit first.
    std::vector<std::uint8_t> answer_to_programming_enable() const
    {
        constexpr std::size_t CODE_READ_BITS = 3 * 32;
        std::vector<bool> bits;
        std::size_t skipped = 0;
        for (auto access = recorder->log.rbegin(); access != recorder->log.rend(); ++access) {
            if (!access->is_write && access->address == LPT1_BASE + status_offset) {
                if (skipped++ < CODE_READ_BITS) continue;
                bits.insert(bits.begin(), (access->value & MISO) != 0);
                if (bits.size() == 32) break;
            }
        }
        std::vector<std::uint8_t> bytes(3);
        for (std::size_t bit = 0; bit < 24; ++bit) {
            if (bits[bit]) bytes[bit / 8] |= static_cast<std::uint8_t>(0x80 >> (bit % 8));
        }
        return bytes;
    }

    std::unique_ptr<bench::Bench> bench;
    std::unique_ptr<test::RecordingPort> recorder;
    Reporter reporter;
    std::unique_ptr<test::LinkOnPort> on_port;
    Link* link = nullptr;
};

TEST_F(ProgrammingModeTest, echo_at_first_attempt_needs_no_extra_clock)
{
    wire();
    EXPECT_EQ(enable_programming(*link, ONLY_THE_ECHO), AT90S8515_CODES);
    EXPECT_TRUE(link->chip_enabled);
    EXPECT_EQ(events(), RESET_PULSE + ENABLED);
    // The chip's answer: nothing yet, then the echo of the first two bytes.
    EXPECT_EQ(answer_to_programming_enable(), (std::vector<std::uint8_t>{0x00, 0xAC, 0x53}));
}

TEST_F(ProgrammingModeTest, chip_out_of_step_answers_after_an_extra_clock_per_failed_attempt)
{
    bench::TargetFaults faults;
    faults.sync_attempt = 3;
    wire(faults);
    EXPECT_EQ(enable_programming(*link, ONLY_THE_ECHO), AT90S8515_CODES);
    EXPECT_TRUE(link->chip_enabled);
    EXPECT_EQ(events(), RESET_PULSE + ENABLE + SCK_PULSE + ENABLE + SCK_PULSE + ENABLED);
}

// On a chip of the factory's 1 MHz the extra clock follows the codes read after a failed attempt
// at once; the port holds its low phase to two cycles of that clock, so the chip takes it and
// enters at the default pace, with no crawl.
TEST_F(ProgrammingModeTest, chip_on_1_mhz_out_of_step_enters_at_the_default_pace)
{
    bench::TargetFaults faults;
    faults.sync_attempt = 3;
    wire(faults, false, *bench::find_part("ATtiny85"));
    const std::optional<DeviceCodes> codes =
        enable_programming(*link, codes_entering_without_echo());
    EXPECT_EQ(codes, (DeviceCodes{0x1E, 0x93, 0x0B}));
    EXPECT_EQ(link->sck_phase_ns, DEFAULT_SCK_PHASE_NS);
}

// Whether the chip must enter is the program's to say: a row that needs programming mode enters
// it only once.
TEST_F(ProgrammingModeTest, second_entry_of_the_program_sends_and_prints_nothing)
{
    wire();
    RegisterCable cable(*recorder, reporter);
    Program program(cable, reporter, "lptprog", EepromWrite::EVERY_BYTE);
    test::place_cable(program.link, cable, LPT1_BASE);
    program.link.delay_factor = 1;
    enter_programming_mode(program);
    recorder->log.clear();
    reporter.tracing = true;
    testing::internal::CaptureStdout();
    enter_programming_mode(program);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(recorder->log.empty());
}

TEST_F(ProgrammingModeTest, debug_trace_of_a_successful_entry)
{
    wire();
    reporter.tracing = true;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(enable_programming(*link, ONLY_THE_ECHO));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Sending the programming enable command\n"
              "[cmd: ac adr_hi: 53 adr_lo: 00 data: 00 -> 00 ac 53 00]\n"
              "r3=53 \n"
              "Chip enabled \n" +
                  test::CODES_TRACE);
}

TEST_F(ProgrammingModeTest, chip_erase_releases_reset_then_enters_programming_mode_afresh)
{
    wire();
    ASSERT_TRUE(enable_programming(*link, ONLY_THE_ECHO));
    bench->chip().flash[7] = 0x1234;
    bench->chip().eeprom[3] = 0x56;
    recorder->log.clear();
    testing::internal::CaptureStdout();
    EXPECT_EQ(chip_erase(*link, 0, ONLY_THE_ECHO), AT90S8515_CODES);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Sending the chip ERASE command\n");
    const Events erase = {"ac 80 00 00", "delay 20", "write 01", "delay 20"};
    EXPECT_EQ(events(), erase + RESET_PULSE + ENABLED);
    EXPECT_TRUE(link->chip_enabled);
    EXPECT_EQ(bench->chip(), bench::Chip{});
}

TEST_F(ProgrammingModeTest, silent_chip_gets_ten_attempts_and_ten_clocks_then_as_many_at_a_crawl)
{
    wire({}, true);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(enable_programming(*link, ONLY_THE_ECHO));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Chip can not be enabled...\n");
    EXPECT_FALSE(link->chip_enabled);
    // 3 reset writes, 10 x (96 + 2); at the crawl the same again; the final 0x00.
    const std::vector<std::uint8_t> writes = recorder->writes_to(LPT1_BASE);
    EXPECT_EQ(writes.size(), 1967u);
    EXPECT_EQ(writes.back(), 0x00);
}

// The AT90S1200 enters programming mode without the echo of 0x53: with the codes of the parts
// that do so given to the entry, its codes are read after each attempt without the echo, and
// before the extra clock, which would put it out of step once it has entered.
class ChipWithoutEchoTest : public ProgrammingModeTest {
protected:
    void wire_at90s1200(int sync_attempt)
    {
        bench::TargetFaults faults;
        faults.sync_attempt = sync_attempt;
        wire(faults, false, *bench::find_part("AT90S1200"));
    }
};

TEST(CodesEnteringWithoutEcho, are_the_at90s1200s_alone)
{
    EXPECT_EQ(codes_entering_without_echo(), std::vector<DeviceCodes>{AT90S1200_CODES});
}

TEST_F(ChipWithoutEchoTest, is_known_by_its_codes_after_the_first_attempt)
{
    wire_at90s1200(1);
    reporter.tracing = true;
    testing::internal::CaptureStdout();
    EXPECT_EQ(enable_programming(*link, codes_entering_without_echo()), AT90S1200_CODES);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Sending the programming enable command\n"
              "[cmd: ac adr_hi: 53 adr_lo: 00 data: 00 -> 00 00 00 00]\n"
              "r3=0 \n"
              "[cmd: 30 adr_hi: 00 adr_lo: 00 data: 00 -> 00 30 00 1e]\n"
              "[cmd: 30 adr_hi: 00 adr_lo: 01 data: 00 -> 00 30 00 90]\n"
              "[cmd: 30 adr_hi: 00 adr_lo: 02 data: 00 -> 00 30 00 01]\n"
              "Chip enabled \n");
    EXPECT_EQ(events(), RESET_PULSE + ENABLED);
}

TEST_F(ChipWithoutEchoTest, out_of_step_is_known_by_its_codes_at_the_attempt_that_enters)
{
    wire_at90s1200(3);
    EXPECT_EQ(enable_programming(*link, codes_entering_without_echo()), AT90S1200_CODES);
    EXPECT_EQ(events(), RESET_PULSE + ENABLED + SCK_PULSE + ENABLED + SCK_PULSE + ENABLED);
}

// A chip that should echo is not taken for entered by its codes alone.
TEST_F(ChipWithoutEchoTest, silent_chip_gets_its_codes_read_after_each_attempt_then_fails)
{
    wire({}, true);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(enable_programming(*link, codes_entering_without_echo()));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Chip can not be enabled...\n");
    EXPECT_FALSE(link->chip_enabled);
    Events expected = RESET_PULSE;
    for (int attempt = 1; attempt <= 10; ++attempt) expected = expected + ENABLED + SCK_PULSE;
    // Again at the crawl.
    expected = expected + RESET_PULSE;
    for (int attempt = 1; attempt <= 10; ++attempt) expected = expected + ENABLED + SCK_PULSE;
    EXPECT_EQ(events(), expected + Events{"write 00"});
}

// The program gives the entry the codes of the parts that enter without the echo, and takes the
// AT90S1200 for what it is.
TEST_F(ChipWithoutEchoTest, program_enters_and_takes_its_part)
{
    wire_at90s1200(1);
    RegisterCable cable(*recorder, reporter);
    Program program(cable, reporter, "lptprog", EepromWrite::EVERY_BYTE);
    test::place_cable(program.link, cable, LPT1_BASE);
    program.link.delay_factor = 1;
    enter_programming_mode(program);
    EXPECT_TRUE(program.link.chip_enabled);
    EXPECT_EQ(&program.part(), find_part(AT90S1200_CODES));
    EXPECT_EQ(events(), RESET_PULSE + ENABLED);
}

// A chip too slow for the default pace enters at the crawl, after a RESET pulse of its own, and
// its fuses, read before anything else, then pace it: each change of pace is one line of the trace.
TEST_F(ProgrammingModeTest, slow_chip_enters_at_the_crawl_and_its_fuses_pace_it)
{
    bench::Chip chip(*bench::find_part("ATtiny85"));
    chip.fuses[bench::FUSE_LOW] = 0xE4;
    bench::BenchConfig config;
    bench = std::make_unique<bench::Bench>(config, chip);
    // Straight on the bench, which takes the pace.
    RegisterCable cable(*bench, reporter);
    Program program(cable, reporter, "lptprog", EepromWrite::EVERY_BYTE);
    test::place_cable(program.link, cable, LPT1_BASE);
    program.link.delay_factor = 1;
    reporter.tracing = true;
    testing::internal::CaptureStdout();
    enter_programming_mode(program);
    const std::string trace = testing::internal::GetCapturedStdout();
    EXPECT_EQ(program.part().name, std::string("ATtiny85"));
    EXPECT_EQ(program.link.sck_phase_ns, 26'042u);
    const std::size_t crawl =
        trace.find("SCK phase 3.34 µs -> 101.73 µs (the crawl, for a 32.768 kHz clock)\n");
    const std::size_t fuses =
        trace.find("SCK phase 101.73 µs -> 26.05 µs (from the fuses: internal RC 128 kHz)\n");
    ASSERT_NE(crawl, std::string::npos) << trace;
    ASSERT_NE(fuses, std::string::npos) << trace;
    EXPECT_LT(crawl, trace.find("Chip enabled \n"));
    // The fuses are read right after the codes, and nothing else is sent before the pace moves.
    const std::string codes_read = "[cmd: 30 adr_hi: 00 adr_lo: 02 data: 00 -> 00 30 00 0b]\n";
    const std::size_t after_codes = trace.find(codes_read) + codes_read.size();
    EXPECT_EQ(trace.substr(after_codes, fuses - after_codes),
              "[cmd: 50 adr_hi: 00 adr_lo: 00 data: 00 -> 00 50 00 e4]\n"
              "[cmd: 58 adr_hi: 08 adr_lo: 00 data: 00 -> 00 58 08 df]\n"
              "[cmd: 50 adr_hi: 08 adr_lo: 00 data: 00 -> 00 50 08 ff]\n");
}

// The part is looked up at each entry; a chip whose codes are outside the table is named once for
// each answer, however often it enters with it, and again after another answer.
TEST(ProgramAnswer, unknown_codes_are_reported_once_for_each_answer)
{
    const DeviceCodes unknown = {0x1E, 0x98, 0x01};
    const DeviceCodes other_unknown = {0x1E, 0x98, 0x02};
    const std::string line_for_unknown =
        "Unknown part with device codes 1e 98 01: programmed as an AT90S8515\n";
    test::RecordingPort port;
    Reporter reporter;
    RegisterCable cable(port, reporter);
    Program program(cable, reporter, "lptprog", EepromWrite::EVERY_BYTE);
    testing::internal::CaptureStderr();
    program.take_answer(unknown);
    program.take_answer(unknown);
    EXPECT_EQ(&program.part(), &default_part());
    program.take_answer(AT90S1200_CODES);
    EXPECT_EQ(&program.part(), find_part(AT90S1200_CODES));
    program.take_answer(unknown);
    program.take_answer(READ_LOCKED_CODES);
    program.take_answer(other_unknown);
    program.take_answer(unknown);
    EXPECT_EQ(program.codes(), unknown);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              line_for_unknown +
                  "Unknown part with device codes 1e 98 02: programmed as an AT90S8515\n" +
                  line_for_unknown);
}

}  // namespace
}  // namespace lptprog

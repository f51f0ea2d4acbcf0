#include "link/exchange.h"

#include <gtest/gtest.h>

#include <vector>

#include "link/cable.h"
#include "process/reporter.h"
#include "tests/link_on_port.h"
#include "tests/recording_port.h"

namespace lptprog {
namespace {

constexpr std::uint16_t BASE = 0x378;

class ExchangeTest : public ::testing::Test {
protected:
    void SetUp() override { on_port.place(BASE); }

    test::RecordingPort port;
    Reporter reporter;
    test::LinkOnPort on_port{port, reporter};
    Link& link = on_port.link;
};

TEST_F(ExchangeTest, each_byte_is_clocked_msb_first_with_three_writes_per_bit)
{
    send_instruction(on_port.link, 0xA5, 0xA5, 0xA5, 0xA5);
    const std::vector<std::uint8_t> byte = {0x04, 0x06, 0x04, 0x00, 0x02, 0x00, 0x04, 0x06,
                                            0x04, 0x00, 0x02, 0x00, 0x00, 0x02, 0x00, 0x04,
                                            0x06, 0x04, 0x00, 0x02, 0x00, 0x04, 0x06, 0x04};
    std::vector<std::uint8_t> expected;
    for (int i = 0; i < 4; ++i) expected.insert(expected.end(), byte.begin(), byte.end());
    EXPECT_EQ(port.writes_to(BASE), expected);
    EXPECT_EQ(port.reads_of(BASE + status_offset), 32u);
}

TEST_F(ExchangeTest, miso_is_read_after_each_rising_edge)
{
    // MISO is status bit 4; answer 1 only for the 1st, 4th and 8th status read.
    class ScriptedMiso final : public Port {
    public:
        std::uint8_t read(std::uint16_t) override
        {
            ++reads;
            return (reads == 1 || reads == 4 || reads == 8) ? 0x10 : 0xEF;
        }
        void write(std::uint16_t, std::uint8_t) override {}
        std::uint64_t monotonic_ns() override { return 0; }
        void set_sck_phase_ns(std::uint64_t) override {}
        int reads = 0;
    } miso;
    test::LinkOnPort scripted{miso, reporter};
    scripted.place(BASE);
    EXPECT_EQ(send_instruction(scripted.link, 0x00, 0x00, 0x00, 0x00).r1, 0x91);
}

TEST_F(ExchangeTest, instruction_costs_96_writes_and_32_reads_and_sends_low_bytes_only)
{
    const Reply reply = send_instruction(link, 0x1AC, 0x253, 0x300, 0x4FF);
    EXPECT_EQ(port.writes_to(BASE).size(), 96u);
    EXPECT_EQ(port.reads_of(BASE + status_offset), 32u);
    EXPECT_EQ(port.log.size(), 128u);

    // Each byte's MOSI levels, taken from the first write of every bit.
    const std::vector<std::uint8_t> writes = port.writes_to(BASE);
    std::uint8_t sent[4] = {};
    for (int bit = 0; bit < 32; ++bit) {
        if (writes[3 * bit] & MOSI) sent[bit / 8] |= 0x80 >> (bit % 8);
    }
    EXPECT_EQ(sent[0], 0xAC);
    EXPECT_EQ(sent[1], 0x53);
    EXPECT_EQ(sent[2], 0x00);
    EXPECT_EQ(sent[3], 0xFF);
    // The idle recording port answers 0xFF: every bit of every answer byte reads 1.
    EXPECT_EQ(reply.r1, 0xFF);
    EXPECT_EQ(reply.r4, 0xFF);
}

TEST_F(ExchangeTest, debug_trace_shows_bytes_sent_and_received)
{
    test::RecordingPort quiet(nullptr, 0x00);
    test::LinkOnPort quiet_link{quiet, reporter};
    reporter.tracing = true;
    quiet_link.place(BASE);
    testing::internal::CaptureStdout();
    send_instruction(quiet_link.link, 0x120, 0x01, 0xAB, 0x00);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[cmd: 20 adr_hi: 01 adr_lo: ab data: 00 -> 00 00 00 00]\n");
}

}  // namespace
}  // namespace lptprog

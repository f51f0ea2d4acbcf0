// The bench's waveform as a waveform tool reads it: sigrok's own VCD reader and SPI decoder must
// find in it the bytes that went over the cable.
#include <gtest/gtest.h>

#include <unistd.h>
#include <string>

#include "tests/built_programs.h"
#include "tests/run_program.h"
#include "tests/scratch_folder.h"

namespace lptprog {
namespace {

const std::string SIGROK = "/usr/bin/sigrok-cli";

// The SPI bytes sigrok decodes on one line, while RESET (held low) selects the chip.
std::string decode(const std::string& vcd, const std::string& line)
{
    const test::RunResult result = test::run_program(
        SIGROK, {"-I", "vcd", "-i", vcd, "-P",
                 "spi:clk=SCK:mosi=MOSI:miso=MISO:cs=RESET:cs_polarity=active-low", "-A",
                 "spi=" + line + "-data"});
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    return result.out;
}

TEST(WaveformViewer, sigrok_decodes_the_device_code_exchange_from_the_waveform)
{
    ASSERT_EQ(access(SIGROK.c_str(), X_OK), 0)
        << SIGROK << " is missing: apt-get install sigrok-cli";
    test::ScratchFolder dir;
    const std::string vcd = dir.file("run.vcd");
    const test::RunResult run =
        test::run_program(LPTPROG_SIM_EXE, {"-x1", "-dd"}, "", {{"LPTPROG_SIM_VCD", vcd}});
    ASSERT_EQ(run.status, 0) << run.err;

    // Programming Enable, then the three device-code reads, which every entry makes and -dd
    // makes again; the chip answers one byte late and puts each code byte in the fourth byte of
    // its read.
    const auto bytes = [](const char* hex) {
        std::string lines;
        for (const char* byte = hex; *byte != '\0'; byte += 3) {
            lines += "spi-1: " + std::string(byte, 2) + "\n";
        }
        return lines;
    };
    const std::string codes_out = "30 00 00 00 30 00 01 00 30 00 02 00 ";
    const std::string codes_in = "00 30 00 1E 00 30 00 93 00 30 00 01 ";
    EXPECT_EQ(decode(vcd, "mosi"), bytes(("AC 53 00 00 " + codes_out + codes_out).c_str()));
    EXPECT_EQ(decode(vcd, "miso"), bytes(("00 AC 53 00 " + codes_in + codes_in).c_str()));
}

}  // namespace
}  // namespace lptprog

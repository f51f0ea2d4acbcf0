// The waveform of the cable's lines, compared as whole files.
#include <gtest/gtest.h>

#include "port/port.h"
#include "sim/bench.h"
#include "tests/scratch_folder.h"
#include "tests/sim_bench_files.h"
#include "tests/sim_test_cable.h"

namespace bench {

namespace test = lptprog::test;

namespace {

constexpr char HEADER[] =
    "$version lptprog simulated bench $end\n"
    "$timescale 1 us $end\n"
    "$scope module cable $end\n"
    "$var wire 1 r RESET $end\n"
    "$var wire 1 c SCK $end\n"
    "$var wire 1 o MOSI $end\n"
    "$var wire 1 i MISO $end\n"
    "$upscope $end\n"
    "$enddefinitions $end\n"
    "#0\n"
    "$dumpvars\n";

class VcdTest : public ::testing::Test {
protected:
    std::unique_ptr<Bench> open(BenchConfig config)
    {
        config.vcd_path = path_;
        std::string error;
        auto bench = Bench::open(config, error);
        EXPECT_TRUE(bench) << error;
        return bench;
    }

    test::ScratchFolder folder_;
    const std::string path_ = folder_.file("cable.vcd");
};

TEST_F(VcdTest, waveform_records_each_line_change_at_its_access)
{
    const auto bench = open(BenchConfig{});
    ASSERT_TRUE(bench);
    test::TestCable cable(*bench);
    cable.reset_pulse();
    cable.shift_byte(0xAC);
    bench->read(0x379);
    std::string error;
    ASSERT_TRUE(bench->finish(error)) << error;

    // RESET high lets MISO float; after the pulse the target answers 0xAC to the byte 0xAC, its
    // first bit showing with the last falling SCK edge.
    EXPECT_EQ(test::read_text(path_), std::string(HEADER) +
                                          "0r\n0c\n0o\n0i\n$end\n"
                                          "#2\n1r\n1i\n"
                                          "#3\n0r\n0i\n"
                                          "#4\n1o\n#5\n1c\n#7\n0c\n"
                                          "#8\n0o\n#9\n1c\n#11\n0c\n"
                                          "#12\n1o\n#13\n1c\n#15\n0c\n"
                                          "#16\n0o\n#17\n1c\n#19\n0c\n"
                                          "#20\n1o\n#21\n1c\n#23\n0c\n"
                                          "#25\n1c\n#27\n0c\n"
                                          "#28\n0o\n#29\n1c\n#31\n0c\n"
                                          "#33\n1c\n#35\n0c\n1i\n"
                                          "#36\n");
}

TEST_F(VcdTest, waveform_without_cable_has_unknown_lines)
{
    BenchConfig config;
    config.cable_ports.clear();
    const auto bench = open(config);
    ASSERT_TRUE(bench);
    bench->write(0x378, 0x07);
    std::string error;
    ASSERT_TRUE(bench->finish(error)) << error;
    EXPECT_EQ(test::read_text(path_), std::string(HEADER) + "xr\nxc\nxo\nxi\n$end\n#1\n");
}

TEST_F(VcdTest, waveform_file_that_cannot_be_created_is_refused)
{
    BenchConfig config;
    config.vcd_path = folder_.file("missing/cable.vcd");
    std::string error;
    EXPECT_FALSE(Bench::open(config, error));
    EXPECT_EQ(error, "LPTPROG_SIM_VCD: cannot write \"" + config.vcd_path +
                         "\": No such file or directory");
}

}  // namespace
}  // namespace bench

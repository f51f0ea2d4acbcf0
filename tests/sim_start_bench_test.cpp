// The programs' entry to the bench, run in child processes: it reads the environment once,
// ends the program on a bad value, and saves the chip only after the exit handlers have run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "port/port.h"
#include "sim/bench.h"
#include "sim/chip_file.h"
#include "tests/scratch_folder.h"
#include "tests/sim_bench_files.h"
#include "tests/sim_test_cable.h"

namespace bench {

namespace test = lptprog::test;

namespace {

constexpr const char* VARIABLES[] = {"LPTPROG_SIM_CHIP", "LPTPROG_SIM_CABLE", "LPTPROG_SIM_FAULT",
                                     "LPTPROG_SIM_VCD"};

// The bench of the child, which its exit handler drives.
lptprog::Port* started_bench = nullptr;

// In the child: only the given variable set, then the bench started.
void start_with(const char* variable, const std::string& value)
{
    for (const char* name : VARIABLES) ::unsetenv(name);
    ::setenv(variable, value.c_str(), 1);
    started_bench = &start_bench("lptprog-sim");
}

// An exit handler as the program registers it after start-up: it still drives the cable.
void write_eeprom_at_exit()
{
    test::TestCable cable(*started_bench);
    if (cable.enable() == 1) cable.send({0xC0, 0x00, 0x07, 0x5A});
}

TEST(StartBenchTest, bad_value_ends_program_with_one_line)
{
    EXPECT_EXIT(start_with("LPTPROG_SIM_FAULT", "sync=9"), ::testing::ExitedWithCode(1),
                "^lptprog-sim: LPTPROG_SIM_FAULT: bad value \"sync=9\" \\(sync takes 1 to 8\\)\n$");
}

TEST(StartBenchTest, chip_is_saved_after_exit_handlers)
{
    const test::ScratchFolder folder;
    const std::string path = folder.file("target.chip");
    EXPECT_EXIT(
        {
            start_with("LPTPROG_SIM_CHIP", path);
            std::atexit(write_eeprom_at_exit);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "^$");
    Chip chip;
    std::string error;
    ASSERT_TRUE(load_chip_file(path, chip, error)) << error;
    Chip expected;
    expected.eeprom[7] = 0x5A;
    EXPECT_EQ(chip, expected);
}

TEST(StartBenchTest, failed_save_is_reported_without_changing_exit_status)
{
    const test::ScratchFolder folder;
    const std::string path = folder.file("target.chip");
    std::filesystem::create_directory(path + ".tmp");
    EXPECT_EXIT(
        {
            start_with("LPTPROG_SIM_CHIP", path);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0),
        "^lptprog-sim: LPTPROG_SIM_CHIP: cannot write \".*/target.chip.tmp\": Is a directory\n$");
}

}  // namespace
}  // namespace bench

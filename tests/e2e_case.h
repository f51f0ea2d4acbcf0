// One end-to-end case: the files and the chip a program starts with, one or more runs of it with
// what each must print and return, and the files, chip and RESET level the runs leave. Cases are
// written as a chain of named settings:
//     E2eCase("loads_a_file").given_file("p.rom", ...).args({"-lp", "p.rom"}).out(...)
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace lptprog::test {

// Cells by address: flash words or EEPROM bytes.
using Cells = std::vector<std::pair<std::uint16_t, std::uint16_t>>;

// Cells of a chip, and its lock bits as the bench stores them (a set bit is programmed).
struct ChipCells {
    Cells flash;
    Cells eeprom;
    std::uint8_t lock_bits = 0;
};

struct NamedFile {
    std::string name;
    std::string contents;
};

// One run of the program and what it must write and return.
struct Run {
    std::vector<std::string> args;
    std::string input;
    std::string out;
    std::string err;
    int status = 0;
};

struct E2eCase {
    explicit E2eCase(std::string case_name) : name(std::move(case_name)) {}

    // The program and the bench it runs on.
    E2eCase& run_by(std::string path);
    E2eCase& bench(std::string variable, std::string value);
    E2eCase& limit_file_size(rlim_t bytes);
    // Before the first run.
    E2eCase& given_file(std::string file_name, std::string contents);
    E2eCase& given_chip(ChipCells cells);
    // The run being written; then() starts the next one, on the same chip and files.
    E2eCase& args(std::vector<std::string> arguments);
    E2eCase& input(std::string text);
    E2eCase& out(std::string text);
    E2eCase& err(std::string text);
    E2eCase& status(int exit_status);
    E2eCase& then();
    // After the last run.
    E2eCase& leaves_file(std::string file_name, std::string contents);
    E2eCase& changes_chip(ChipCells cells);
    E2eCase& leaves_reset(char level);

    std::string name;
    // Empty for lptprog-sim.
    std::string program;
    // Environment variables for every run, besides the chip file.
    std::vector<std::pair<std::string, std::string>> env;
    // 0 for none: while it runs, the program cannot make a file larger than this.
    rlim_t file_size_limit = 0;
    // In the run's working directory beforehand, beside the chip file.
    std::vector<NamedFile> files_before;
    // The chip beforehand: erased but for these.
    ChipCells chip_before;
    std::vector<Run> runs{Run{}};
    // Files the runs create or change; the given files are left as they were, and nothing else
    // is left in the directory.
    std::vector<NamedFile> files_after;
    // What the runs change on the chip: programmed cells and lock bits.
    ChipCells chip_changes;
    // The level that the waveform shows last for RESET ('0' or '1'); not recorded when unset.
    std::optional<char> reset_level;
};

void PrintTo(const E2eCase& c, std::ostream* os);

// Sets up the case's directory and chip, runs it, and checks every expectation.
void run_case(const E2eCase& c);

class E2eTest : public ::testing::TestWithParam<E2eCase> {};

}  // namespace lptprog::test

#include "tests/e2e_case.h"

#include <map>
#include <optional>
#include <set>

#include "sim/chip.h"
#include "sim/chip_file.h"
#include "tests/built_programs.h"
#include "tests/file_faults.h"
#include "tests/run_program.h"
#include "tests/scratch_folder.h"
#include "tests/waveform.h"

namespace lptprog::test {

E2eCase& E2eCase::run_by(std::string path)
{
    program = std::move(path);
    return *this;
}

E2eCase& E2eCase::bench(std::string variable, std::string value)
{
    env.emplace_back(std::move(variable), std::move(value));
    return *this;
}

E2eCase& E2eCase::limit_file_size(rlim_t bytes)
{
    file_size_limit = bytes;
    return *this;
}

E2eCase& E2eCase::given_file(std::string file_name, std::string contents)
{
    files_before.push_back({std::move(file_name), std::move(contents)});
    return *this;
}

E2eCase& E2eCase::given_chip(ChipCells cells)
{
    chip_before = std::move(cells);
    return *this;
}

E2eCase& E2eCase::args(std::vector<std::string> arguments)
{
    runs.back().args = std::move(arguments);
    return *this;
}

E2eCase& E2eCase::input(std::string text)
{
    runs.back().input = std::move(text);
    return *this;
}

E2eCase& E2eCase::out(std::string text)
{
    runs.back().out = std::move(text);
    return *this;
}

E2eCase& E2eCase::err(std::string text)
{
    runs.back().err = std::move(text);
    return *this;
}

E2eCase& E2eCase::status(int exit_status)
{
    runs.back().status = exit_status;
    return *this;
}

E2eCase& E2eCase::then()
{
    runs.emplace_back();
    return *this;
}

E2eCase& E2eCase::leaves_file(std::string file_name, std::string contents)
{
    files_after.push_back({std::move(file_name), std::move(contents)});
    return *this;
}

E2eCase& E2eCase::changes_chip(ChipCells cells)
{
    chip_changes = std::move(cells);
    return *this;
}

E2eCase& E2eCase::leaves_reset(char level)
{
    reset_level = level;
    return *this;
}

void PrintTo(const E2eCase& c, std::ostream* os)
{
    *os << c.name;
}

namespace {

// An erased chip with the cells of `before`, then those of `changes`.
bench::Chip chip_with(const ChipCells& before, const ChipCells& changes = {})
{
    bench::Chip chip;
    for (const ChipCells* cells : {&before, &changes}) {
        for (const auto& [address, word] : cells->flash) chip.flash[address] = word;
        for (const auto& [address, byte] : cells->eeprom) {
            chip.eeprom[address] = static_cast<std::uint8_t>(byte);
        }
        chip.lock_bits |= cells->lock_bits;
    }
    return chip;
}

// Where two chips differ first, or "" when they are the same.
std::string first_difference(const bench::Chip& chip, const bench::Chip& expected)
{
    for (std::size_t a = 0; a < chip.flash.size(); ++a) {
        if (chip.flash[a] != expected.flash[a]) return "flash word " + std::to_string(a);
    }
    for (std::size_t a = 0; a < chip.eeprom.size(); ++a) {
        if (chip.eeprom[a] != expected.eeprom[a]) return "EEPROM byte " + std::to_string(a);
    }
    return chip.lock_bits != expected.lock_bits ? "lock bits" : "";
}

std::string quoted(const std::vector<std::string>& args)
{
    std::string text;
    for (const std::string& arg : args) text += " \"" + arg + "\"";
    return text;
}

}  // namespace

void run_case(const E2eCase& c)
{
    ScratchFolder dir;
    const std::string chip_path = dir.file("chip");
    std::string error;
    ASSERT_TRUE(bench::save_chip_file(chip_path, chip_with(c.chip_before), error)) << error;
    std::set<std::string> entries = {"chip"};
    for (const NamedFile& file : c.files_before) {
        write_file(dir.file(file.name), file.contents);
        entries.insert(file.name);
    }
    auto env = c.env;
    env.emplace_back("LPTPROG_SIM_CHIP", chip_path);
    const std::string waveform_path = dir.file("run.vcd");
    if (c.reset_level) {
        env.emplace_back("LPTPROG_SIM_VCD", waveform_path);
        entries.insert("run.vcd");
    }

    const std::string program = c.program.empty() ? LPTPROG_SIM_EXE : c.program;
    for (std::size_t i = 0; i < c.runs.size(); ++i) {
        const Run& run = c.runs[i];
        SCOPED_TRACE("run " + std::to_string(i + 1) + ":" + quoted(run.args));
        RunResult result;
        {
            std::optional<FileSizeLimit> limit;
            if (c.file_size_limit != 0) limit.emplace(c.file_size_limit);
            result = run_program(program, run.args, run.input, env, dir.path());
        }
        EXPECT_EQ(result.out, run.out);
        EXPECT_EQ(result.err, run.err);
        EXPECT_EQ(result.status, run.status);
    }

    std::map<std::string, std::string> files;
    for (const NamedFile& file : c.files_before) files[file.name] = file.contents;
    for (const NamedFile& file : c.files_after) files[file.name] = file.contents;
    for (const auto& [name, contents] : files) {
        EXPECT_EQ(read_file(dir.file(name)), contents) << name;
        entries.insert(name);
    }
    EXPECT_EQ(directory_entries(dir.path()), entries);
    bench::Chip chip;
    EXPECT_TRUE(bench::load_chip_file(chip_path, chip, error)) << error;
    EXPECT_EQ(first_difference(chip, chip_with(c.chip_before, c.chip_changes)), "");
    if (c.reset_level) {
        EXPECT_EQ(final_level(read_file(waveform_path), "RESET"), *c.reset_level);
    }
}

}  // namespace lptprog::test

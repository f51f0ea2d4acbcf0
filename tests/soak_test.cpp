// Fault soak: burn, alter, save, lock and erase as runs of lptprog-sim and lptprog-ee-sim on a
// bench with a seeded random mix of faults and chip contents. Each run is checked against a
// model of the chip: its cells afterwards under the lock and stuck-cell rules, the exit status,
// RESET as the exit handler leaves it, and every file a save names, which holds either its old
// contents or the whole memory as the chip held it then. The texts are the end-to-end tests'.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "sim/chip.h"
#include "sim/chip_file.h"
#include "tests/built_programs.h"
#include "tests/run_program.h"
#include "tests/scratch_folder.h"
#include "tests/waveform.h"

namespace lptprog::test {
namespace {

using bench::Chip;

constexpr int RUNS_PER_SEED = 15;
// A run that takes longer than this has hung: timeout(1) ends it with status 124.
constexpr char HANG_LIMIT_SECONDS[] = "120";
constexpr int HUNG_STATUS = 124;
// Burns and alters confirm each byte by polling, but the bytes 0xFF and 0x7F are read back only
// after a wait: 5 delay units must outlast the 4000-access write cycle.
constexpr char DELAY_OPTION[] = "-x1000";
// Files and alters stay in the first cells, where the stuck cells and the chip's contents are.
constexpr unsigned ADDRESSES_USED = 48;
constexpr char OLD_SAVE[] = "contents from before the run\r\n";

template <typename... Values>
std::string format(const char* pattern, Values... values)
{
    char text[128];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

enum class Kind {
    BURN_PROGRAM,
    BURN_EEPROM,
    ALTER_PROGRAM,
    ALTER_EEPROM,
    SAVE_PROGRAM,
    SAVE_EEPROM,
    WRITE_PROTECT,
    READ_PROTECT,
    ERASE,
    ENABLE,
};
constexpr int KIND_COUNT = 10;

struct Operation {
    Kind kind;
    // Burns: the file's lines in order; alters: one (address, value).
    std::vector<std::pair<unsigned, unsigned>> cells;
    // Burns and saves.
    std::string file;
};

struct Scenario {
    bool skip_equal = false;  // lptprog-ee-sim
    std::string cable;        // LPTPROG_SIM_CABLE; empty: the default, LPT1
    std::vector<int> cable_ports{1};
    bool no_target = false;
    int sync = 0;  // 0: no sync fault
    std::vector<unsigned> stuck_flash;
    std::vector<unsigned> stuck_eeprom;
    Chip chip;
    std::vector<Operation> operations;

    std::string faults() const
    {
        std::string list;
        const auto add = [&](const std::string& entry) {
            list += (list.empty() ? "" : ",") + entry;
        };
        if (no_target) add("no-target");
        if (sync != 0) add("sync=" + std::to_string(sync));
        for (unsigned address : stuck_flash) add("stuck-flash=" + std::to_string(address));
        for (unsigned address : stuck_eeprom) add("stuck-eeprom=" + std::to_string(address));
        return list;
    }
};

std::string file_text(Kind kind, const std::vector<std::pair<unsigned, unsigned>>& lines)
{
    std::string text;
    for (const auto& [address, value] : lines) {
        text += format(kind == Kind::BURN_PROGRAM ? "%6.6x:%4.4x\r\n" : "%4.4x:%2.2x\r\n", address,
                       value);
    }
    return text;
}

std::vector<std::string> arguments(const Scenario& scenario)
{
    std::vector<std::string> args{DELAY_OPTION};
    for (const Operation& op : scenario.operations) {
        switch (op.kind) {
            case Kind::BURN_PROGRAM:
                args.insert(args.end(), {"-lp", op.file});
                break;
            case Kind::BURN_EEPROM:
                args.insert(args.end(), {"-le", op.file});
                break;
            case Kind::ALTER_PROGRAM:
            case Kind::ALTER_EEPROM:
                args.push_back(op.kind == Kind::ALTER_PROGRAM ? "-ap" : "-ae");
                args.push_back(std::to_string(op.cells[0].first));
                args.push_back(format("%x", op.cells[0].second));
                break;
            case Kind::SAVE_PROGRAM:
                args.insert(args.end(), {"-sp", op.file});
                break;
            case Kind::SAVE_EEPROM:
                args.insert(args.end(), {"-se", op.file});
                break;
            case Kind::WRITE_PROTECT:
                args.push_back("-wp");
                break;
            case Kind::READ_PROTECT:
                args.push_back("-rp");
                break;
            case Kind::ERASE:
                args.push_back("-ce");
                break;
            case Kind::ENABLE:
                args.push_back("-en");
                break;
        }
    }
    return args;
}

class ScenarioMaker {
public:
    explicit ScenarioMaker(unsigned seed) : random_(seed) {}

    Scenario make()
    {
        Scenario scenario;
        scenario.skip_equal = chance(50);
        const int cable = below(100);
        if (cable < 10) {
            scenario.cable = "2";
        } else if (cable < 15) {
            scenario.cable = "0";
        } else if (cable < 20) {
            // The target on LPT2, a bare loop-back on LPT0 that the search finds first.
            scenario.cable = "2,0";
        } else if (cable < 30) {
            scenario.cable = "none";
        }
        scenario.cable_ports = ports_of(scenario.cable);
        scenario.no_target = chance(10);
        if (chance(50)) scenario.sync = 1 + below(8);
        if (chance(30)) scenario.stuck_flash = addresses(1 + below(2));
        if (chance(30)) scenario.stuck_eeprom = addresses(1 + below(2));
        if (chance(50)) fill_chip(scenario.chip);
        const int lock = below(100);
        if (lock >= 95) {
            scenario.chip.lock_bits = bench::LOCK_LB1 | bench::LOCK_LB2;
        } else if (lock >= 80) {
            scenario.chip.lock_bits = bench::LOCK_LB1;
        }
        const int count = 1 + below(3);
        for (int i = 0; i < count; ++i) scenario.operations.push_back(operation(i));
        return scenario;
    }

private:
    int below(int limit) { return std::uniform_int_distribution<int>(0, limit - 1)(random_); }
    bool chance(int percent) { return below(100) < percent; }

    static std::vector<int> ports_of(const std::string& cable)
    {
        if (cable.empty()) return {1};
        if (cable == "none") return {};
        std::vector<int> ports;
        for (char c : cable) {
            if (c != ',') ports.push_back(c - '0');
        }
        return ports;
    }

    std::vector<unsigned> addresses(int count)
    {
        std::vector<unsigned> list;
        for (int i = 0; i < count; ++i)
            list.push_back(static_cast<unsigned>(below(ADDRESSES_USED)));
        return list;
    }

    // Mostly whole bytes, sometimes the two that cannot be polled.
    unsigned byte()
    {
        const int pick = below(10);
        if (pick == 0) return 0xFF;
        if (pick == 1) return 0x7F;
        return static_cast<unsigned>(below(256));
    }

    void fill_chip(Chip& chip)
    {
        for (unsigned address = 0; address < ADDRESSES_USED; ++address) {
            if (chance(70)) chip.flash[address] = static_cast<std::uint16_t>(byte() << 8 | byte());
            if (chance(70)) chip.eeprom[address] = static_cast<std::uint8_t>(byte());
        }
    }

    Operation operation(int index)
    {
        Operation op{static_cast<Kind>(below(KIND_COUNT)), {}, {}};
        const bool program = op.kind == Kind::BURN_PROGRAM || op.kind == Kind::ALTER_PROGRAM ||
                             op.kind == Kind::SAVE_PROGRAM;
        const auto value = [&] { return program ? byte() << 8 | byte() : byte(); };
        switch (op.kind) {
            case Kind::BURN_PROGRAM:
            case Kind::BURN_EEPROM:
                for (int line = 0, lines = 1 + below(24); line < lines; ++line) {
                    op.cells.emplace_back(below(ADDRESSES_USED), value());
                }
                break;
            case Kind::ALTER_PROGRAM:
            case Kind::ALTER_EEPROM:
                op.cells.emplace_back(below(ADDRESSES_USED), value());
                break;
            default:
                break;
        }
        const char* extension = program ? ".rom" : ".eep";
        op.file = "file" + std::to_string(index) + extension;
        return op;
    }

    std::mt19937 random_;
};

// A file that a save names: as it was before the run, or the memory as the save read it.
struct ExpectedSave {
    std::string name;
    bool written = false;
    bool program = false;
    // The cells of the memory when the save read it, from address 0.
    std::vector<std::uint16_t> cells;
};

struct Outcome {
    int status = 0;
    // The last RESET level on the target's cable: '0', '1', or 'x' without a cable.
    char reset = '0';
    Chip chip;
    std::vector<ExpectedSave> saves;
};

// Where the scenario must leave the chip, the files and the run's end, worked out from the chip's
// rules and the order of the options.
class ProgramModel {
public:
    explicit ProgramModel(const Scenario& scenario) : scenario_(scenario)
    {
        outcome_.chip = scenario.chip;
        for (std::uint16_t& word : image_) word = 0xFFFF;
        for (const Operation& op : scenario.operations) {
            if (op.kind == Kind::SAVE_PROGRAM || op.kind == Kind::SAVE_EEPROM) {
                outcome_.saves.push_back({op.file, false, op.kind == Kind::SAVE_PROGRAM, {}});
            }
        }
    }

    Outcome run()
    {
        try {
            for (const Operation& op : scenario_.operations) perform(op);
            outcome_.status = file_failed_ ? 1 : 0;
        } catch (const Ended& end) {
            outcome_.status = end.status;
        }
        if (scenario_.cable_ports.empty()) {
            outcome_.reset = 'x';
        } else if (found_ == scenario_.cable_ports[0]) {
            outcome_.reset = hold_reset_ ? '0' : '1';
        } else {
            // The program worked on a bare loop-back; the target's port keeps its start value.
            outcome_.reset = '0';
        }
        return outcome_;
    }

private:
    struct Ended {
        int status;
    };
    enum class Memory { FLASH_LOW, FLASH_HIGH, EEPROM };

    Chip& chip() { return outcome_.chip; }

    void enable()
    {
        if (found_ < 0) {
            for (int lpt = 0; lpt < 3 && found_ < 0; ++lpt) {
                for (int port : scenario_.cable_ports) {
                    if (port == lpt) found_ = lpt;
                }
            }
            if (found_ < 0) throw Ended{1};
        }
        if (enabled_) return;
        if (found_ != scenario_.cable_ports[0] || scenario_.no_target) throw Ended{1};
        enabled_ = true;
    }

    bool read_protected() const
    {
        return (outcome_.chip.lock_bits & bench::LOCK_LB1) != 0 &&
               (outcome_.chip.lock_bits & bench::LOCK_LB2) != 0;
    }

    // A read-protected chip echoes the low address byte in place of the data.
    unsigned read(Memory memory, unsigned address) const
    {
        if (read_protected()) return address & 0xFF;
        switch (memory) {
            case Memory::FLASH_LOW:
                return outcome_.chip.flash[address] & 0xFF;
            case Memory::FLASH_HIGH:
                return outcome_.chip.flash[address] >> 8;
            case Memory::EEPROM:
                break;
        }
        return outcome_.chip.eeprom[address];
    }

    static bool listed(const std::vector<unsigned>& list, unsigned address)
    {
        for (unsigned entry : list) {
            if (entry == address) return true;
        }
        return false;
    }

    // Flash bits only go from 1 to 0; EEPROM cells take the byte. LB1 and stuck cells refuse.
    void store(Memory memory, unsigned address, unsigned value)
    {
        if ((chip().lock_bits & bench::LOCK_LB1) != 0) return;
        if (memory == Memory::EEPROM) {
            if (!listed(scenario_.stuck_eeprom, address)) {
                chip().eeprom[address] = static_cast<std::uint8_t>(value);
            }
            return;
        }
        if (listed(scenario_.stuck_flash, address)) return;
        const unsigned shift = memory == Memory::FLASH_HIGH ? 8 : 0;
        const auto mask = static_cast<std::uint16_t>(~((~value & 0xFF) << shift));
        chip().flash[address] &= mask;
    }

    bool write_byte(Memory memory, unsigned address, unsigned value)
    {
        if (scenario_.skip_equal && memory == Memory::EEPROM && read(memory, address) == value) {
            return true;
        }
        store(memory, address, value);
        return read(memory, address) == value;
    }

    bool write_word(bool program, unsigned address, unsigned word)
    {
        if (!program) return write_byte(Memory::EEPROM, address, word & 0xFF);
        return write_byte(Memory::FLASH_LOW, address, word & 0xFF) &&
               write_byte(Memory::FLASH_HIGH, address, word >> 8);
    }

    void load(const Operation& op)
    {
        mem_start_ = mem_end_ = op.cells[0].first;
        for (const auto& [address, value] : op.cells) {
            image_[address] = static_cast<std::uint16_t>(value);
            mem_start_ = std::min(mem_start_, address);
            mem_end_ = std::max(mem_end_, address);
        }
    }

    bool burn(bool program)
    {
        for (unsigned address = mem_start_; address <= mem_end_; ++address) {
            if (!write_word(program, address, image_[address])) return false;
        }
        return true;
    }

    // The chip as the save reads it; the burns' image is left as the read leaves it.
    void save(bool program, const std::string& file)
    {
        const unsigned last = program ? 4095 : 511;
        std::vector<std::uint16_t> cells;
        for (unsigned address = 0; address <= last; ++address) {
            image_[address] =
                program ? static_cast<std::uint16_t>(read(Memory::FLASH_HIGH, address) << 8 |
                                                     read(Memory::FLASH_LOW, address))
                        : static_cast<std::uint16_t>(read(Memory::EEPROM, address));
            cells.push_back(image_[address]);
        }
        for (ExpectedSave& save : outcome_.saves) {
            if (save.name == file) {
                save.written = true;
                save.cells = cells;
            }
        }
    }

    void perform(const Operation& op)
    {
        switch (op.kind) {
            case Kind::BURN_PROGRAM:
                enable();
                load(op);
                if (!burn(true)) file_failed_ = true;
                break;
            case Kind::BURN_EEPROM:
                load(op);
                enable();
                if (!burn(false)) file_failed_ = true;
                break;
            case Kind::ALTER_PROGRAM:
            case Kind::ALTER_EEPROM:
                enable();
                if (!write_word(op.kind == Kind::ALTER_PROGRAM, op.cells[0].first,
                                op.cells[0].second)) {
                    throw Ended{1};
                }
                break;
            case Kind::SAVE_PROGRAM:
            case Kind::SAVE_EEPROM:
                enable();
                save(op.kind == Kind::SAVE_PROGRAM, op.file);
                break;
            case Kind::WRITE_PROTECT:
                enable();
                chip().lock_bits |= bench::LOCK_LB1;
                break;
            case Kind::READ_PROTECT:
                enable();
                chip().lock_bits |= bench::LOCK_LB1 | bench::LOCK_LB2;
                break;
            case Kind::ERASE:
                enable();
                chip() = Chip{};
                enabled_ = false;
                enable();
                break;
            case Kind::ENABLE:
                enable();
                hold_reset_ = false;
                break;
        }
    }

    const Scenario& scenario_;
    Outcome outcome_;
    std::uint16_t image_[4096];
    unsigned mem_start_ = 0;
    unsigned mem_end_ = 0;
    int found_ = -1;
    bool enabled_ = false;
    bool hold_reset_ = true;
    bool file_failed_ = false;
};

std::string describe(const Scenario& scenario, const std::vector<std::string>& args)
{
    std::string text = scenario.skip_equal ? "lptprog-ee-sim" : "lptprog-sim";
    for (const std::string& arg : args) text += " " + arg;
    text += "\n  LPTPROG_SIM_CABLE=" + scenario.cable + " LPTPROG_SIM_FAULT=" + scenario.faults();
    text += format("\n  lock bits %u", static_cast<unsigned>(scenario.chip.lock_bits));
    for (const Operation& op : scenario.operations) {
        if (op.kind == Kind::BURN_PROGRAM || op.kind == Kind::BURN_EEPROM) {
            text += "\n  " + op.file + ":\n" + file_text(op.kind, op.cells);
        }
    }
    return text;
}

// A save that the run reached has replaced the file with one line per address from 0, each with
// the cell that the chip held: up to the end of the EEPROM, or to the last program word that is
// not erased (address 0 at least). A save that it did not reach has left the file alone.
void expect_saved(const std::string& contents, const ExpectedSave& save)
{
    if (!save.written) {
        EXPECT_EQ(contents, OLD_SAVE)
            << save.name << " was changed by a save the run never reached";
        return;
    }
    std::size_t last = save.cells.size() - 1;
    while (save.program && last > 0 && save.cells[last] == 0xFFFF) --last;
    std::istringstream lines(contents);
    std::size_t address = 0;
    for (std::string line; std::getline(lines, line); ++address) {
        unsigned line_address = 0;
        unsigned value = 0;
        ASSERT_TRUE(!line.empty() && line.back() == '\r' &&
                    std::sscanf(line.c_str(), "%x:%x", &line_address, &value) == 2)
            << save.name << ": bad line \"" << line << "\"";
        ASSERT_EQ(line_address, address) << save.name;
        ASSERT_LE(address, last) << save.name << " goes on after its last cell";
        EXPECT_EQ(value, save.cells[address]) << save.name << " at address " << address;
    }
    EXPECT_EQ(address, last + 1) << save.name << " ends early";
}

class FaultSoak : public ::testing::TestWithParam<unsigned> {};

TEST_P(FaultSoak, every_run_ends_as_its_faults_require)
{
    ScenarioMaker maker(GetParam());
    for (int run = 0; run < RUNS_PER_SEED; ++run) {
        const Scenario scenario = maker.make();
        const std::vector<std::string> args = arguments(scenario);
        SCOPED_TRACE("run " + std::to_string(run) + ": " + describe(scenario, args));
        const Outcome expected = ProgramModel(scenario).run();

        ScratchFolder dir;
        std::string error;
        ASSERT_TRUE(bench::save_chip_file(dir.file("chip"), scenario.chip, error)) << error;
        for (const Operation& op : scenario.operations) {
            if (op.kind == Kind::BURN_PROGRAM || op.kind == Kind::BURN_EEPROM) {
                write_file(dir.file(op.file), file_text(op.kind, op.cells));
            } else if (op.kind == Kind::SAVE_PROGRAM || op.kind == Kind::SAVE_EEPROM) {
                write_file(dir.file(op.file), OLD_SAVE);
            }
        }
        std::vector<std::pair<std::string, std::string>> env = {
            {"LPTPROG_SIM_CHIP", dir.file("chip")},
            {"LPTPROG_SIM_VCD", dir.file("wave.vcd")},
            {"LPTPROG_SIM_FAULT", scenario.faults()},
        };
        if (!scenario.cable.empty()) env.emplace_back("LPTPROG_SIM_CABLE", scenario.cable);
        std::vector<std::string> command{
            HANG_LIMIT_SECONDS, scenario.skip_equal ? LPTPROG_EE_SIM_EXE : LPTPROG_SIM_EXE};
        command.insert(command.end(), args.begin(), args.end());

        const RunResult result = run_program("/usr/bin/timeout", command, "", env, dir.path());

        ASSERT_NE(result.status, HUNG_STATUS) << "the run hung";
        EXPECT_EQ(result.status, expected.status) << result.out << result.err;
        // Every message on the error stream reports a failure.
        if (result.status == 0) {
            EXPECT_EQ(result.err, "");
        }
        EXPECT_EQ(final_level(read_file(dir.file("wave.vcd")), "RESET"), expected.reset);
        Chip chip;
        ASSERT_TRUE(bench::load_chip_file(dir.file("chip"), chip, error)) << error;
        EXPECT_TRUE(chip == expected.chip) << "the chip differs from the model";
        for (const ExpectedSave& save : expected.saves) {
            expect_saved(read_file(dir.file(save.name)), save);
        }
        if (::testing::Test::HasFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, FaultSoak, ::testing::Values(1u, 2u, 3u, 4u));

}  // namespace
}  // namespace lptprog::test

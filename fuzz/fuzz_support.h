// What the fuzz targets share: libFuzzer's start-up, program ends that leave by exception instead
// of ending the process, a bench whose runs are bounded, a scratch folder for files, and input
// splitting.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "port/port.h"
#include "port/register_cable.h"
#include "sim/bench.h"
#include "ui/console.h"
#include "ui/program.h"

namespace lptprog::fuzz {

// Where the program would have ended with `status`.
struct ProgramEnded {
    int status;
};

// Messages name the program as lptprog-sim does.
constexpr char PROGRAM_NAME[] = "lptprog-sim";

// While it lives, one run works in the scratch folder, emptied first, so that every file the run
// names without a '/' lies there and each run finds the same folder. libFuzzer's own files stay
// where it was started; give it an absolute -artifact_prefix, as a crash leaves it in here.
class InScratchFolder {
public:
    InScratchFolder();
    ~InScratchFolder();
    InScratchFolder(const InScratchFolder&) = delete;
    InScratchFolder& operator=(const InScratchFolder&) = delete;

private:
    int home_;
};

// Runs `run` and returns the status of the end it reached, or nothing when it returned or ran
// out of its port accesses.
std::optional<int> run_to_end(const std::function<void()>& run);

// The bench behind the port seam, with at most `budget` port accesses per run: a run that
// needs more (a whole-memory burn at a large -x factor) is cut short by an exception, which
// run_to_end takes as the run's end. Hangs that make no port access are left to libFuzzer's
// time-out.
class BoundedBench final : public Port {
public:
    static constexpr std::uint64_t BUDGET = 4'000'000;

    explicit BoundedBench(const bench::BenchConfig& config) : bench_(config) {}
    std::uint8_t read(std::uint16_t address) override;
    void write(std::uint16_t address, std::uint8_t value) override;
    std::uint64_t monotonic_ns() override { return bench_.monotonic_ns(); }
    void set_sck_phase_ns(std::uint64_t phase_ns) override { bench_.set_sck_phase_ns(phase_ns); }
    bench::Bench& bench() { return bench_; }
    // True when the run was cut short.
    bool spent() const { return accesses_ > BUDGET; }
    // A fresh budget, for the exit handler after a run.
    void refill() { accesses_ = 0; }

private:
    void spend();
    bench::Bench bench_;
    std::uint64_t accesses_ = 0;
};

// A bench as two input bytes pick it: `byte` the cable places and faults, `part_byte` the
// target's part, a row of the bench's table (taken modulo its size; 0 is the AT90S8515). With
// `may_fail_entry` false the target always enters programming mode (it is there and in step
// after a few attempts).
bench::BenchConfig bench_from_bytes(std::uint8_t byte, std::uint8_t part_byte, bool may_fail_entry);

// The input's parts between separator bytes; `limit` parts at most, the last taking the rest.
std::vector<std::string> split_input(const std::uint8_t* data, std::size_t size, char separator,
                                     std::size_t limit);

// The text with every '/' made '_', so that it can only name a file in the scratch folder.
std::string confined(std::string text);

// The files that arguments and typed names can reach, from the corpus's dictionary, written into
// the scratch folder: a ROM file, an EEP file and a ROM file that fails on its second line.
void put_sample_files();

// One run of the whole program, as the option-scan and menu targets make it: every module back
// at its start, the scratch folder with the sample files in it, and the program on the bench that
// the input's first two bytes pick (bench_from_bytes), with one port read per delay unit (the
// start value would make every RESET pulse 40000 accesses; -x still sets any other).
class ProgramOnBench {
public:
    // The bytes the bench takes from the start of an input.
    static constexpr std::size_t BENCH_BYTES = 2;

    ProgramOnBench(const std::uint8_t* bench_bytes, bool may_fail_entry);
    BoundedBench& port() { return port_; }
    Program& program() { return program_; }

    // Runs the exit handler, as at the end of the program, on a fresh budget: it must not end
    // the program, and must leave the data register of the cable's port at `data`.
    void check_exit_handler(std::uint8_t data, const char* invariant);

private:
    InScratchFolder folder_;
    BoundedBench port_;
    Reporter reporter_;
    RegisterCable cable_;
    Program program_;
};

// Console input that reads `text` (nothing at all when it is empty).
class ConsoleInput {
public:
    explicit ConsoleInput(std::string text);
    ~ConsoleInput();
    ConsoleInput(const ConsoleInput&) = delete;
    ConsoleInput& operator=(const ConsoleInput&) = delete;
    std::FILE* stream() const { return stream_; }
    // A console on the text, valid while this object lives.
    Console console() const { return Console(stream_); }

private:
    std::string text_;
    std::FILE* stream_;
};

// A broken invariant: reports it and aborts, which libFuzzer records as a finding.
void check(bool holds, const char* invariant);

}  // namespace lptprog::fuzz

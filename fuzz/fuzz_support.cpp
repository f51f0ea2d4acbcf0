#include "fuzz/fuzz_support.h"

#include <fcntl.h>
#include <sanitizer/common_interface_defs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

#include "link/exit_handler.h"
#include "port/cable_wiring.h"
#include "process/end_program.h"
#include "ui/console.h"

namespace lptprog::fuzz {
namespace {

// Thrown by BoundedBench when a run has used up its port accesses.
struct BudgetSpent {};

std::filesystem::path scratch_folder;

void throw_program_ended(int status)
{
    throw ProgramEnded{status};
}

// tmpfs where there is one: the file rows sync every save, which a disk makes slow.
std::filesystem::path scratch_parent()
{
    if (const char* tmpdir = std::getenv("TMPDIR"); tmpdir != nullptr && *tmpdir != '\0') {
        return tmpdir;
    }
    std::error_code error;
    if (std::filesystem::is_directory("/dev/shm", error) && ::access("/dev/shm", W_OK) == 0) {
        return "/dev/shm";
    }
    return std::filesystem::temp_directory_path();
}

void remove_scratch_folder()
{
    std::error_code ignored;
    std::filesystem::remove_all(scratch_folder, ignored);
}

// Ends of the program throw ProgramEnded from now on, and a fresh scratch folder is made (removed
// at the process's normal end).
void start_fuzzing()
{
    set_end_action(throw_program_ended);
    std::string pattern = (scratch_parent() / "lptprog-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror(pattern.c_str());
        std::abort();
    }
    scratch_folder = pattern;
    std::atexit(remove_scratch_folder);
}

}  // namespace

InScratchFolder::InScratchFolder() : home_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(scratch_folder, error)) {
        std::filesystem::remove_all(entry.path(), error);
    }
    check(home_ >= 0 && ::chdir(scratch_folder.c_str()) == 0, "the scratch folder can be entered");
}

InScratchFolder::~InScratchFolder()
{
    check(::fchdir(home_) == 0 && ::close(home_) == 0, "the starting folder can be entered again");
}

std::optional<int> run_to_end(const std::function<void()>& run)
{
    try {
        run();
    } catch (const ProgramEnded& end) {
        return end.status;
    } catch (const BudgetSpent&) {
    }
    return std::nullopt;
}

std::uint8_t BoundedBench::read(std::uint16_t address)
{
    spend();
    return bench_.read(address);
}

void BoundedBench::write(std::uint16_t address, std::uint8_t value)
{
    spend();
    bench_.write(address, value);
}

void BoundedBench::spend()
{
    if (++accesses_ > BUDGET) throw BudgetSpent{};
}

bench::BenchConfig bench_from_bytes(std::uint8_t byte, std::uint8_t part_byte, bool may_fail_entry)
{
    bench::BenchConfig config;
    config.part = &bench::part_at(part_byte % bench::part_count());
    switch (byte & 0x03) {
        case 0:
            config.cable_ports = {1};
            break;
        case 1:
            // Moved to another port: the search goes past LPT0 and LPT1.
            config.cable_ports = {2};
            break;
        case 2:
            // Two cables, the target on the first one.
            config.cable_ports = {0, 1};
            break;
        default:
            config.cable_ports.clear();
            break;
    }
    config.no_target = (byte & 0x04) != 0;
    if (!may_fail_entry) {
        if (config.cable_ports.empty()) config.cable_ports = {1};
        config.no_target = false;
    }
    config.target_faults.sync_attempt = 1 + ((byte >> 3) & 0x07);
    // Low addresses, where short files and ranges reach them.
    if ((byte & 0x40) != 0) config.target_faults.stuck_flash.set(3);
    if ((byte & 0x80) != 0) config.target_faults.stuck_eeprom.set(3);
    return config;
}

std::vector<std::string> split_input(const std::uint8_t* data, std::size_t size, char separator,
                                     std::size_t limit)
{
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == separator && parts.size() < limit) {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

std::string confined(std::string text)
{
    std::replace(text.begin(), text.end(), '/', '_');
    return text;
}

void check(bool holds, const char* invariant)
{
    if (holds) return;
    // Where the sanitizers report: standard error may be closed (-close_fd_mask=2).
    __sanitizer_report_error_summary(("broken invariant: " + std::string(invariant)).c_str());
    std::abort();
}

void put_sample_files()
{
    const char* const files[][2] = {
        {"p.rom", "000000:c00e\r\n000001:9518\r\n000003:ffff\r\n"},
        {"e.eep", "0000:12\r\n0001:34\r\n0003:56\r\n"},
        {"bad.rom", "000000:c00e\r\n0000:12\r\n"},
    };
    for (const auto& file : files) {
        std::FILE* stream = std::fopen(file[0], "wb");
        check(stream != nullptr && std::fputs(file[1], stream) >= 0 && std::fclose(stream) == 0,
              "the sample files can be written");
    }
}

ProgramOnBench::ProgramOnBench(const std::uint8_t* bench_bytes, bool may_fail_entry)
    : port_(bench_from_bytes(bench_bytes[0], bench_bytes[1], may_fail_entry)),
      cable_(port_, reporter_),
      program_(cable_, reporter_, PROGRAM_NAME, EepromWrite::EVERY_BYTE)
{
    put_sample_files();
    program_.link.delay_factor = 1;
}

void ProgramOnBench::check_exit_handler(std::uint8_t data, const char* invariant)
{
    port_.refill();
    check(!run_to_end([this] { release_reset(program_.link); }),
          "the exit handler does not end the program");
    if (program_.link.located()) {
        check(port_.bench().data_register(program_.link.cable_lpt) == data, invariant);
    }
}

ConsoleInput::ConsoleInput(std::string text) : text_(std::move(text))
{
    // fmemopen refuses an empty buffer.
    stream_ =
        text_.empty() ? std::fopen("/dev/null", "r") : fmemopen(text_.data(), text_.size(), "r");
    check(stream_ != nullptr, "the console input opens");
}

ConsoleInput::~ConsoleInput()
{
    std::fclose(stream_);
}

}  // namespace lptprog::fuzz

// libFuzzer calls this once, before the first input: every target starts the same way.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    lptprog::fuzz::start_fuzzing();
    return 0;
}

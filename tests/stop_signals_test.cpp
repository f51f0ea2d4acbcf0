// A stop signal seen at a port access: the program ends through its exit handler, whose own
// port accesses go through untouched, with status 128 + the signal.
#include "process/stop_signals.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "link/exit_handler.h"
#include "link/link.h"
#include "port/access_pacer.h"
#include "port/port.h"
#include "process/end_program.h"
#include "process/reporter.h"
#include "tests/case_name.h"
#include "tests/link_on_port.h"
#include "tests/run_program.h"
#include "tests/scratch_folder.h"

namespace lptprog {
namespace {

// Writes every access to a file, where the test finds it after the child of a death test ended.
class LoggingPort final : public Port {
public:
    explicit LoggingPort(const std::string& path) : file_(std::fopen(path.c_str(), "w"))
    {
        if (file_ != nullptr) std::setvbuf(file_, nullptr, _IONBF, 0);
    }

    std::uint8_t read(std::uint16_t address) override
    {
        std::fprintf(file_, "read 0x%x\n", address);
        ++accesses_;
        return 0xFF;
    }

    void write(std::uint16_t address, std::uint8_t value) override
    {
        std::fprintf(file_, "write 0x%x 0x%02x\n", address, value);
        ++accesses_;
    }

    std::uint64_t monotonic_ns() override { return accesses_ * 1000; }
    // No chip to pace for.
    void set_sck_phase_ns(std::uint64_t) override {}

private:
    std::FILE* file_;
    std::uint64_t accesses_ = 0;
};

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; start < text.size(); start = end + 1) {
        end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

// The program as run_program sets it up, on a port that logs to `path`, with the cable found.
test::LinkOnPort& start_program(const std::string& path, bool hold)
{
    static LoggingPort port(path);
    static Reporter reporter;
    static test::LinkOnPort on_port(port, reporter);
    register_exit_handler(on_port.link);
    install_stop_signals(end_program);
    on_port.place(0x378);
    on_port.link.reset_held_at_end = hold;
    return on_port;
}

struct SignalCase {
    std::string name;
    int signal;
};

void PrintTo(const SignalCase& c, std::ostream* out)
{
    *out << c.name;
}

class StopSignal : public ::testing::TestWithParam<SignalCase> {
protected:
    test::ScratchFolder dir;
    const std::string log = dir.file("accesses");
};

TEST_P(StopSignal, next_call_on_the_cable_ends_the_program_through_the_exit_handler)
{
    const int signal = GetParam().signal;
    EXPECT_EXIT(
        {
            // After -en, so that the exit handler makes its 1001 writes with the signal pending.
            test::LinkOnPort& on_port = start_program(log, false);
            std::raise(signal);
            static_cast<void>(on_port.link.pause(ACCESS_NS));
            std::exit(99);
        },
        ::testing::ExitedWithCode(128 + signal), "");

    std::vector<std::string> expected(1000, "write 0x378 0x00");
    expected.push_back("write 0x378 0x01");
    EXPECT_THAT(lines_of(test::read_file(log)), ::testing::ElementsAreArray(expected));
}

INSTANTIATE_TEST_SUITE_P(, StopSignal,
                         ::testing::Values(SignalCase{"sigint", SIGINT},
                                           SignalCase{"sigterm", SIGTERM},
                                           SignalCase{"sighup", SIGHUP},
                                           SignalCase{"sigquit", SIGQUIT}),
                         test::CaseName());

class StopSignalWhileEnding : public StopSignal {};

// exit() must not be called again from inside the exit handler.
TEST_F(StopSignalWhileEnding, signal_during_the_normal_end_leaves_its_status)
{
    EXPECT_EXIT(
        {
            start_program(log, true);
            // Registered last, so it runs first: the signal comes while the program ends.
            std::atexit([] { std::raise(SIGTERM); });
            end_program(0);
        },
        ::testing::ExitedWithCode(0), "");

    EXPECT_THAT(lines_of(test::read_file(log)), ::testing::ElementsAre("write 0x378 0x00"));
}

}  // namespace
}  // namespace lptprog

// The link's one policy for a cable that fails, whichever call fails: the failure is reported
// once, with the name the cable was found by and the cable's reason, no call reaches the cable
// after it (the exit handler's included), every later call says it failed, and an instruction
// answers 0xFF bytes, as MISO floats high with nothing driving it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "link/exchange.h"
#include "link/exit_handler.h"
#include "link/link.h"
#include "port/cable.h"
#include "port/cable_search.h"
#include "process/reporter.h"
#include "tests/case_name.h"

namespace lptprog {
namespace {

// Every call on it is logged by name. Those that can fail succeed up to the `fails_on`th (never
// when 0), which fails, and so does each one after it, as a device that has gone away does. A
// failed exchange leaves answers behind all the same, as a transfer cut short would.
class ScriptedCable final : public Cable {
public:
    explicit ScriptedCable(int fails_on) : fails_on_(fails_on) {}

    bool hold_reset(std::uint64_t) override { return called("hold_reset"); }
    bool release_reset() override { return called("release_reset"); }
    bool resynchronise(std::uint64_t) override { return called("resynchronise"); }
    bool exchange(const Instruction*, Answer* answers, std::size_t count) override
    {
        for (std::size_t i = 0; i < count; ++i) answers[i] = ECHO;
        return called("exchange");
    }
    bool set_sck_phase_ns(std::uint64_t) override { return called("set_sck_phase_ns"); }
    bool pause(std::uint64_t span_ns) override
    {
        now_ns_ += span_ns;
        return called("pause");
    }
    bool wait_until(std::uint64_t deadline_ns) override
    {
        now_ns_ = std::max(now_ns_, deadline_ns);
        return called("wait_until");
    }
    std::uint64_t now_ns() override
    {
        calls.push_back("now_ns");
        return now_ns_;
    }
    std::string failure() override
    {
        calls.push_back("failure");
        return "/dev/gpiochip0: No such device";
    }

    // What a chip in step answers to the first device-code read.
    static constexpr Answer ECHO = {0x00, 0x30, 0x00, 0x1e};

    std::vector<std::string> calls;

private:
    bool called(const char* name)
    {
        calls.push_back(name);
        return fails_on_ == 0 || static_cast<int>(++made_) < fails_on_;
    }

    int fails_on_;
    unsigned made_ = 0;
    std::uint64_t now_ns_ = 0;
};

class NothingToSearch final : public CableSearch {
public:
    Cable* probe(int, std::string&) override { return nullptr; }
};

struct PolicyCase {
    std::string name;
    // Of the calls that can fail.
    int fails_on;
    // A mark for each of the link's calls in turn: + it worked, - it failed; an instruction's
    // answer is + as the chip gave it, F as 0xFF bytes.
    std::string outcomes;
    // What reached the cable, the exit handler's calls after "exit".
    std::vector<std::string> cable_calls;
    std::string err;
};

void PrintTo(const PolicyCase& c, std::ostream* out)
{
    *out << c.name;
}

class LinkFailure : public ::testing::TestWithParam<PolicyCase> {};

TEST_P(LinkFailure, is_reported_once_and_keeps_every_later_call_off_the_cable)
{
    const PolicyCase& c = GetParam();
    std::FILE* err = std::tmpfile();
    ASSERT_NE(err, nullptr);
    Reporter reporter(stdout, err);
    NothingToSearch search;
    Link link(search, reporter, "lptprog");
    ScriptedCable cable(c.fails_on);
    link.use_cable(cable, 1, "GPIO gpiochip0");

    std::string outcomes;
    const auto worked = [&outcomes](bool result) { outcomes += result ? '+' : '-'; };
    const auto answered = [&outcomes](const Reply& reply) {
        const Answer got = {reply.r1, reply.r2, reply.r3, reply.r4};
        outcomes += got == ScriptedCable::ECHO              ? '+'
                    : got == Answer{0xFF, 0xFF, 0xFF, 0xFF} ? 'F'
                                                            : '?';
    };
    worked(link.hold_reset(20'000));
    answered(send_instruction(link, 0x30, 0x00, 0x00, 0x00));
    worked(link.set_sck_phase_ns(2'000));
    worked(link.pause(500));
    worked(link.wait_until(2'000));
    worked(link.resynchronise(4'000));
    worked(link.release_reset());
    answered(send_instruction(link, 0x30, 0x00, 0x00, 0x00));
    cable.calls.push_back("exit");
    release_reset(link);

    EXPECT_EQ(outcomes, c.outcomes);
    EXPECT_EQ(cable.calls, c.cable_calls);
    EXPECT_EQ(link.failed(), !c.err.empty());
    std::rewind(err);
    std::string text;
    for (int ch; (ch = std::fgetc(err)) != EOF;) text += static_cast<char>(ch);
    std::fclose(err);
    EXPECT_EQ(text, c.err);
}

const std::string GONE = "lptprog: LPT1 (GPIO gpiochip0): /dev/gpiochip0: No such device\n";

INSTANTIATE_TEST_SUITE_P(
    , LinkFailure,
    ::testing::Values(
        // The exit handler holds RESET on a cable that works.
        PolicyCase{"nothing_fails",
                   0,
                   "++++++++",
                   {"hold_reset", "exchange", "set_sck_phase_ns", "pause", "now_ns", "wait_until",
                    "now_ns", "resynchronise", "release_reset", "exchange", "exit", "hold_reset"},
                   ""},
        PolicyCase{"first_call_fails", 1, "-F-----F", {"hold_reset", "failure", "exit"}, GONE},
        PolicyCase{"instruction_fails",
                   2,
                   "+F-----F",
                   {"hold_reset", "exchange", "failure", "exit"},
                   GONE},
        PolicyCase{"wait_fails",
                   5,
                   "++++---F",
                   {"hold_reset", "exchange", "set_sck_phase_ns", "pause", "now_ns", "wait_until",
                    "failure", "exit"},
                   GONE},
        PolicyCase{"last_call_fails",
                   7,
                   "++++++-F",
                   {"hold_reset", "exchange", "set_sck_phase_ns", "pause", "now_ns", "wait_until",
                    "now_ns", "resynchronise", "release_reset", "failure", "exit"},
                   GONE}),
    test::CaseName());

}  // namespace
}  // namespace lptprog

// The start-up of lptprog and lptprog-ee on a Linux machine without a parallel-port driver,
// played by a fake host: every port is out of reach, and the programs say why. And a run of the
// built lptprog as a set-user-ID program.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "port_policy/privileges.h"
#include "tests/built_programs.h"
#include "tests/case_name.h"
#include "tests/fake_host.h"
#include "tests/hardware_start.h"
#include "tests/run_program.h"
#include "tests/scratch_folder.h"

namespace lptprog {
namespace {

using test::NO_CABLE;
using test::run_program;

std::string reason(const std::string& program, int lpt, const std::string& base)
{
    return program + ": LPT" + std::to_string(lpt) + " (" + base +
           "): no parallel port at this address (no parallel-port driver is loaded: modprobe -a "
           "parport_pc ppdev)\n";
}

const std::string ALL_REASONS =
    reason("lptprog", 0, "0x3bc") + reason("lptprog", 1, "0x378") + reason("lptprog", 2, "0x278");

struct HardwareRun {
    std::string name;
    // argv[0] and the arguments.
    std::vector<std::string> argv;
    std::string out;
    std::string err;
};

void PrintTo(const HardwareRun& c, std::ostream* out)
{
    *out << c.name;
}

class NoParallelPort : public ::testing::TestWithParam<HardwareRun> {};

TEST_P(NoParallelPort, ends_with_no_cable_and_the_reason_for_each_probed_port)
{
    const HardwareRun& run = GetParam();
    test::ScratchFolder dir;
    const std::string out = dir.file("out");
    const std::string err = dir.file("err");
    EXPECT_EXIT(
        {
            // Static: the ports are closed through the host after the exit handler has run.
            static test::CallLog log(dir.file("calls"));
            static test::FakeHost host(dir.path(), log);
            SystemCredentials credentials;
            test::start_on_fake_host(host, credentials, run.argv, out, err);
        },
        ::testing::ExitedWithCode(1), "");

    EXPECT_EQ(test::read_file(out), run.out);
    EXPECT_EQ(test::read_file(err), run.err);
}

INSTANTIATE_TEST_SUITE_P(
    , NoParallelPort,
    ::testing::Values(
        HardwareRun{"menu_start", {"lptprog"}, "Placing chip into RESET\n", NO_CABLE + ALL_REASONS},
        HardwareRun{
            "one_port_only",
            {"/usr/bin/lptprog-ee", "-lpt2"},
            "",
            "Can't find the AVR program cable on LPT2!\n" + reason("lptprog-ee", 2, "0x278")}),
    test::CaseName());

// A set-user-ID root copy run by nobody: the file named by -le is opened as nobody, although the
// program started as root, because root is given up before the first option.
TEST(SetUserIdStart, file_named_in_an_option_is_opened_without_the_lent_root)
{
    const std::string setpriv = "/usr/bin/setpriv";
    if (geteuid() != 0 || !std::filesystem::exists(setpriv)) {
        GTEST_SKIP() << "making a set-user-ID root copy needs root and setpriv";
    }
    test::ScratchFolder dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    const auto set_user_id_copy = [&](const std::string& from, const std::string& name) {
        std::filesystem::copy_file(from, dir.file(name));
        return chmod(dir.file(name).c_str(), 04755) == 0;
    };
    const std::vector<std::string> as_nobody = {"--reuid=65534", "--regid=65534", "--clear-groups"};
    const auto run_as_nobody = [&](std::vector<std::string> args) {
        args.insert(args.begin(), as_nobody.begin(), as_nobody.end());
        // Leaving root makes the process undumpable, and the leak checker of a sanitizer build
        // cannot attach to it any more.
        return run_program(setpriv, args, "", {{"ASAN_OPTIONS", "detect_leaks=0"}});
    };
    ASSERT_TRUE(set_user_id_copy("/usr/bin/id", "id"));
    if (run_as_nobody({dir.file("id"), "-u"}).out != "0\n") {
        GTEST_SKIP() << "the file system ignores set-user-ID";
    }
    ASSERT_TRUE(set_user_id_copy(LPTPROG_EXE, "lptprog"));
    const std::string secret = dir.file("secret.eep");
    test::write_file(secret, "0000:12\r\n");
    ASSERT_EQ(chmod(secret.c_str(), 0600), 0);

    const test::RunResult result = run_as_nobody({dir.file("lptprog"), "-le", secret});

    EXPECT_EQ(result.out, "Placing chip into RESET\n");
    EXPECT_EQ(result.err, "Cannot open input file " + secret + "!\n" + secret +
                              ": Permission denied\n" + NO_CABLE + ALL_REASONS);
    EXPECT_EQ(result.status, 1);
}

}  // namespace
}  // namespace lptprog

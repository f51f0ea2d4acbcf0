// The whole program for real hardware, started as its main starts it, on a fake host whose ppdev
// driver has the cable and a target behind it: the waits hold up however fast the port is
// reached, a loaded printer driver does not stop it, a card beside an onboard port is reached
// through its variable, and the operator is told about the ports that were not searched.
#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "port/privileges.h"
#include "tests/case_name.h"
#include "tests/fake_cable.h"
#include "tests/fake_host.h"
#include "tests/hardware_start.h"
#include "tests/run_program.h"
#include "ui/program_state.h"

namespace lptprog {
namespace {

using test::CableOnFakePort;
using test::FakeHost;

constexpr uid_t USER = 1000;
constexpr gid_t GROUP = 1000;

// Who starts the program: its user, or a set-user-ID root copy of it. Once root is given up the
// device files cannot be opened any more and root cannot be taken back.
class StartingUser final : public Credentials {
public:
    StartingUser(FakeHost& host, bool set_user_id_root) : host_(host), lent_(set_user_id_root) {}

    bool privileged_start() override { return lent_; }
    ProcessIds ids() override
    {
        const uid_t effective = lent_ ? 0 : USER;
        return {USER, effective, effective, GROUP, GROUP, GROUP};
    }
    int set_uids(uid_t, uid_t effective, uid_t) override
    {
        if (!lent_) return effective == USER ? 0 : -EPERM;
        lent_ = false;
        for (const auto& [number, port] : host_.parports) {
            host_.open_error["/dev/parport" + std::to_string(number)] = EACCES;
        }
        return 0;
    }
    int set_gids(gid_t, gid_t, gid_t) override { return 0; }
    int clear_capabilities() override { return 0; }
    bool has_capabilities() override { return false; }

private:
    FakeHost& host_;
    bool lent_;
};

struct KernelPort {
    int number;
    unsigned base;
};

struct ProgramCase {
    explicit ProgramCase(std::string case_name) : name(std::move(case_name)) {}

    std::string name;
    std::vector<KernelPort> kernel_ports;
    int cable_parport = 0;
    bool printer_driver = false;
    bool printing = false;
    int signal_in_claim = 0;
    bool set_user_id_root = false;
    std::map<std::string, std::string> variables;
    std::vector<std::string> args;
    std::string out;
    std::string err;
    int status = 0;

    ProgramCase& ports(std::vector<KernelPort> value) { return kernel_ports = value, *this; }
    ProgramCase& cable_on(int parport) { return cable_parport = parport, *this; }
    ProgramCase& lp_loaded() { return printer_driver = true, *this; }
    ProgramCase& lp_printing_until(int signal)
    {
        return printer_driver = printing = true, signal_in_claim = signal, *this;
    }
    ProgramCase& started_set_user_id_root() { return set_user_id_root = true, *this; }
    ProgramCase& set(const std::string& variable, const std::string& path)
    {
        return variables[variable] = path, *this;
    }
    ProgramCase& run(std::vector<std::string> arguments) { return args = arguments, *this; }
    ProgramCase& ends(std::string stdout_text, std::string stderr_text, int exit_status)
    {
        return out = std::move(stdout_text), err = std::move(stderr_text), status = exit_status,
               *this;
    }
};

void PrintTo(const ProgramCase& c, std::ostream* out)
{
    *out << c.name;
}

std::string with_dev(std::string text, const std::string& dev)
{
    for (std::size_t at; (at = text.find("{dev}")) != std::string::npos;) text.replace(at, 5, dev);
    return text;
}

class HardwareProgram : public ::testing::TestWithParam<ProgramCase> {
protected:
    void SetUp() override { reset_program_state(); }

    test::TempDir dir;
    FakeHost host{dir.path(), nullptr};
    CableOnFakePort cable;
};

TEST_P(HardwareProgram, runs_as_main_starts_it)
{
    const ProgramCase& run = GetParam();
    for (const KernelPort& port : run.kernel_ports) {
        FakeHost::Parport& parport = host.add_port(port.number, port.base);
        parport.printer_driver = run.printer_driver;
        if (run.printing) parport.print_job_ns = 50'000'000;
    }
    host.parports.at(run.cable_parport).wiring = &cable;
    host.signal_in_claim = run.signal_in_claim;
    // 0.1 us an ioctl: far faster than the ISA bus that the delay counts were made for.
    host.ioctl_ns = 100;
    for (const auto& [name, value] : run.variables) {
        host.variables[name] = with_dev(value, host.paths.dev);
    }
    test::write_file(dir.file("p.rom"),
                     "000000:7fff\r\n000001:1234\r\n000002:ff7f\r\n000003:abcd\r\n");
    std::vector<std::string> args = {"lptprog"};
    for (const std::string& arg : run.args) args.push_back(arg == "p.rom" ? dir.file(arg) : arg);
    const std::string out_path = dir.file("stdout");
    const std::string err_path = dir.file("stderr");

    EXPECT_EXIT(
        {
            StartingUser user(host, run.set_user_id_root);
            test::start_on_fake_host(host, user, args, out_path, err_path);
        },
        ::testing::ExitedWithCode(run.status), "");
    EXPECT_EQ(test::read_file(out_path), run.out);
    EXPECT_EQ(test::read_file(err_path), with_dev(run.err, host.paths.dev));
}

// The 0xff and 0x7f bytes are not polled: only the wait after them covers the write cycle.
const std::string BURN_AND_LIST = "writing Flash memory (0-3)\n.\n\n0000 : 7fff 1234 ff7f abcd\n";
const std::vector<std::string> LOAD_AND_LIST = {"-lp", "p.rom", "-dp", "0", "3"};
const std::string NO_CABLE = "Can't find the AVR program cable on any LPT port!\n";
const std::string NO_PORT_AT_LPT0 = "lptprog: LPT0 (0x3bc): no parallel port at this address\n";
const std::string NO_PORT_AT_LPT2 = "lptprog: LPT2 (0x278): no parallel port at this address\n";

INSTANTIATE_TEST_SUITE_P(
    , HardwareProgram,
    ::testing::Values(ProgramCase("burns_through_ppdev_with_the_waits_the_chip_needs")
                          .ports({{0, 0x378}})
                          .run(LOAD_AND_LIST)
                          .ends("Found LPT1 (I/O base 0x378)\n" + BURN_AND_LIST, "", 0),
                      ProgramCase("burns_beside_a_loaded_printer_driver")
                          .ports({{0, 0x378}})
                          .lp_loaded()
                          .run(LOAD_AND_LIST)
                          .ends("Found LPT1 (I/O base 0x378)\n" + BURN_AND_LIST, "", 0),
                      ProgramCase("set_user_id_start_burns_beside_a_loaded_printer_driver")
                          .ports({{0, 0x378}})
                          .lp_loaded()
                          .started_set_user_id_root()
                          .run(LOAD_AND_LIST)
                          .ends("Found LPT1 (I/O base 0x378)\n" + BURN_AND_LIST, "", 0),
                      ProgramCase("stop_signal_ends_the_wait_for_the_printer_driver")
                          .ports({{0, 0x378}})
                          .lp_printing_until(SIGTERM)
                          .run({"-dd"})
                          .ends("", "", 128 + SIGTERM),
                      ProgramCase("card_beside_an_onboard_port_through_its_variable")
                          .ports({{0, 0x378}, {1, 0xD010}})
                          .cable_on(1)
                          .set("LPTPROG_LPT0", "{dev}/parport1")
                          .run(LOAD_AND_LIST)
                          .ends("Found LPT0 (I/O base 0x3bc)\n" + BURN_AND_LIST, "", 0),
                      ProgramCase("card_beside_an_onboard_port_is_named_when_not_searched")
                          .ports({{0, 0x378}, {1, 0xD010}})
                          .cable_on(1)
                          .run(LOAD_AND_LIST)
                          .ends("",
                                NO_CABLE + NO_PORT_AT_LPT0 + NO_PORT_AT_LPT2 +
                                    "lptprog: {dev}/parport1 (0xd010) was not searched: set "
                                    "LPTPROG_LPT0={dev}/parport1 to use it as LPT0\n",
                                1),
                      ProgramCase("bad_variable_makes_its_lpt_unreachable")
                          .ports({{0, 0x378}})
                          .set("LPTPROG_LPT1", "/nonexistent/parport9")
                          .run(LOAD_AND_LIST)
                          .ends("",
                                NO_CABLE + NO_PORT_AT_LPT0 +
                                    "lptprog: LPT1 (0x378): LPTPROG_LPT1: bad value "
                                    "\"/nonexistent/parport9\" (No such file or directory)\n" +
                                    NO_PORT_AT_LPT2 +
                                    "lptprog: {dev}/parport0 (0x378) was not searched: set "
                                    "LPTPROG_LPT0={dev}/parport0 to use it as LPT0\n",
                                1)),
    test::CaseName());

}  // namespace
}  // namespace lptprog

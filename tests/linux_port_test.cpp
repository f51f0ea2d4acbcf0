// The Linux port backend at its system-call boundary: which device it opens for each port, the
// ioctl or I/O instruction for each register access, how long each access lasts, claiming and
// releasing (also beside the printer driver), and the reasons it gives for ports it cannot
// reach or did not search.
#include "port_linux/linux_port.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "link/cable.h"
#include "link/exit_handler.h"
#include "link/link.h"
#include "port/port.h"
#include "process/reporter.h"
#include "process/stop_signals.h"
#include "tests/case_name.h"
#include "tests/fake_host.h"
#include "tests/link_on_port.h"
#include "tests/run_program.h"
#include "tests/scratch_folder.h"

namespace lptprog {
namespace {

using test::CallLog;
using test::FakeHost;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

struct KernelPort {
    int number;
    unsigned base;
};

using Variables = std::map<std::string, std::string>;

// "{root}" in a text stands for the directory that plays /, "{dev}" for its /dev.
std::string with_paths(std::string text, const std::string& root)
{
    // Each mark is replaced at every place it occurs, with the search starting again from the
    // front after each replacement; with root "R", "{dev}/parport1" becomes "R/dev/parport1" and
    // "{root}/card" becomes "R/card".
    for (const auto& [mark, path] :
         {std::pair<std::string, std::string>{"{dev}", root + "/dev"}, {"{root}", root}}) {
        for (std::size_t at; (at = text.find(mark)) != std::string::npos;) {
            text.replace(at, mark.size(), path);
        }
    }
    return text;
}

// The members are built in the order they are declared, so the scratch folder exists before the
// call log and the fake host take paths inside it.
class LinuxPortTest : public ::testing::Test {
protected:
    // device_files false registers the kernel ports without their /dev nodes, which is how the
    // ReasonCase "ppdev_not_loaded" cases are set up.
    void add_ports(const std::vector<KernelPort>& ports, bool device_files = true)
    {
        for (const KernelPort& port : ports) host.add_port(port.number, port.base, device_files);
    }

    // Values go through with_paths, so a case can name files under the scratch root as "{dev}/..."
    // or "{root}/...".
    void set_variables(const Variables& variables)
    {
        for (const auto& [name, value] : variables) {
            host.variables[name] = with_paths(value, dir.path());
        }
    }

    // Returns the logged calls from index first to the end, so a test can drop the open and claim
    // that came before the access it checks; first must not exceed the number of lines.
    std::vector<std::string> calls_since(std::size_t first) const
    {
        const std::vector<std::string> lines = log.lines();
        // The iterator offset needs a signed type, hence the cast from size_t.
        return {lines.begin() + static_cast<std::ptrdiff_t>(first), lines.end()};
    }

    test::ScratchFolder dir;
    // Every fake system call is appended to this file, and the tests compare its lines with the
    // calls they expect.
    CallLog log{dir.file("calls")};
    FakeHost host{dir.path(), log};
    Reporter reporter;
};

// --- Which device each LPT number reaches.

struct MappingCase {
    // The name is what PrintTo and test::CaseName show, so each instance of the suite carries a
    // readable name.
    explicit MappingCase(std::string case_name) : name(std::move(case_name)) {}

    std::string name;
    std::vector<KernelPort> kernel_ports;
    Variables variables;
    int lpt = 0;
    std::string device;

    // The comma operator assigns first and then yields *this, so the setters chain in a single
    // expression inside ::testing::Values.
    MappingCase& ports(std::vector<KernelPort> value) { return kernel_ports = value, *this; }
    MappingCase& set(const std::string& variable, const std::string& path)
    {
        return variables[variable] = path, *this;
    }
    MappingCase& reaches(int lpt_number, std::string device_path)
    {
        return lpt = lpt_number, device = std::move(device_path), *this;
    }
};

// Without this overload, gtest would print the parameter as raw bytes in failure messages.
void PrintTo(const MappingCase& c, std::ostream* out)
{
    *out << c.name;
}

class LinuxPortMapping : public LinuxPortTest, public ::testing::WithParamInterface<MappingCase> {};

// Only one PPRCONTROL appears in the log, because the claim reads the control register once and
// later control reads are answered from that copy.
TEST_P(LinuxPortMapping, opens_and_claims_the_device_of_the_port_at_first_access)
{
    add_ports(GetParam().kernel_ports);
    set_variables(GetParam().variables);
    // The link gives "variable_through_a_link_opens_the_kernels_node" a path that differs from the
    // device node but resolves to it; every case creates it, and only that case uses it.
    std::filesystem::create_symlink(dir.file("dev/parport1"), dir.file("card"));
    LinuxPort port(host, lpt_table, "lptprog", host.paths);
    // The control read in the test must return this value, whichever device the LPT reaches.
    host.register_value[PPRCONTROL] = 0x0C;

    // lpt_table holds each LPT's base address, and ctrl_offset picks its control register from
    // that base.
    EXPECT_EQ(port.read(lpt_table[GetParam().lpt] + ctrl_offset), 0x0C);

    // The log shows kernel paths as /dev/..., even when a variable named a path under the scratch
    // root.
    EXPECT_THAT(log.lines(), ElementsAre("open " + GetParam().device, "ioctl 3 PPEXCL",
                                         "ioctl 3 PPCLAIM", "ioctl 3 PPRCONTROL -> 0x0c"));
}

// A port at a legacy address takes the LPT of that address. For example, parport1 at 0x278 is
// reached as LPT2, while parport0 at 0xD010 is not. Without legacy ports, cards take LPT0 and LPT1
// in kernel order, and a variable overrides both rules for its LPT.
INSTANTIATE_TEST_SUITE_P(
    , LinuxPortMapping,
    ::testing::Values(
        MappingCase("legacy_0x378_as_parport0").ports({{0, 0x378}}).reaches(1, "/dev/parport0"),
        MappingCase("all_three_legacy_ports")
            .ports({{0, 0x3BC}, {1, 0x378}, {2, 0x278}})
            .reaches(2, "/dev/parport2"),
        MappingCase("legacy_port_beside_a_card")
            .ports({{0, 0xD010}, {1, 0x278}})
            .reaches(2, "/dev/parport1"),
        MappingCase("first_card_is_lpt0_without_legacy_ports")
            .ports({{0, 0xD010}, {1, 0xE000}})
            .reaches(0, "/dev/parport0"),
        MappingCase("second_card_is_lpt1_without_legacy_ports")
            .ports({{0, 0xD010}, {1, 0xE000}})
            .reaches(1, "/dev/parport1"),
        MappingCase("variable_gives_a_card_beside_an_onboard_port_to_a_free_lpt")
            .ports({{0, 0x378}, {1, 0xD010}})
            .set("LPTPROG_LPT0", "{dev}/parport1")
            .reaches(0, "/dev/parport1"),
        MappingCase("variable_replaces_the_onboard_port_at_its_address")
            .ports({{0, 0x378}, {1, 0xD010}})
            .set("LPTPROG_LPT1", "{dev}/parport1")
            .reaches(1, "/dev/parport1"),
        MappingCase("variables_swap_two_cards")
            .ports({{0, 0xD010}, {1, 0xE000}})
            .set("LPTPROG_LPT0", "{dev}/parport1")
            .set("LPTPROG_LPT1", "{dev}/parport0")
            .reaches(1, "/dev/parport0"),
        // The kernel's own device node of that number is opened, never the path as given.
        MappingCase("variable_through_a_link_opens_the_kernels_node")
            .ports({{0, 0x378}, {1, 0xD010}})
            .set("LPTPROG_LPT2", "{root}/card")
            .reaches(2, "/dev/parport1"),
        MappingCase("empty_variable_counts_as_unset")
            .ports({{0, 0x378}})
            .set("LPTPROG_LPT1", "")
            .reaches(1, "/dev/parport0")),
    test::CaseName());

// The card a variable names is not reached a second time by the LPT of its number.
TEST_F(LinuxPortTest, port_given_to_another_lpt_by_a_variable_is_not_reached_twice)
{
    // LPTPROG_LPT0 takes parport1, so LPT1 finds no kernel port of its own and turns to direct I/O
    // at 0x378.
    add_ports({{0, 0xD010}, {1, 0xE000}});
    set_variables({{"LPTPROG_LPT0", "{dev}/parport1"}});
    LinuxPort port(host, lpt_table, "lptprog", host.paths);

    // The ioperm attempt fails under the fake host's default, so the status read gives 0xFF, the
    // value the tests expect from an unreachable port.
    EXPECT_EQ(port.read(lpt_table[1] + status_offset), 0xFF);

    // The single ioperm line asks for the three register addresses from 0x378, which shows
    // parport1 was never opened for LPT1.
    EXPECT_THAT(log.lines(), ElementsAre("ioperm 0x378 3 on"));
}

// --- The exact call for each register access.

struct AccessCase {
    explicit AccessCase(std::string case_name) : name(std::move(case_name)) {}

    std::string name;
    bool direct = false;
    bool is_write = false;
    std::uint16_t offset = 0;
    std::uint8_t value = 0;  // written, or read back
    std::string call;        // empty: no call at all

    // Direct cases load a driver that has no ports and let ioperm succeed, so the backend uses inb
    // and outb instead of ppdev.
    AccessCase& by_direct_io() { return direct = true, *this; }
    // The offset is 0 for data, 1 for status and 2 for control, added to base 0x378.
    AccessCase& writes(std::uint16_t register_offset, std::uint8_t byte)
    {
        return is_write = true, offset = register_offset, value = byte, *this;
    }
    AccessCase& reads(std::uint16_t register_offset, std::uint8_t byte)
    {
        return is_write = false, offset = register_offset, value = byte, *this;
    }
    AccessCase& with_call(std::string text) { return call = std::move(text), *this; }
    // An empty call means the test expects no logged call at all for the access.
    AccessCase& without_call() { return call.clear(), *this; }
};

void PrintTo(const AccessCase& c, std::ostream* out)
{
    *out << c.name;
}

class LinuxPortAccess : public LinuxPortTest, public ::testing::WithParamInterface<AccessCase> {};

TEST_P(LinuxPortAccess, reaches_the_register_with_its_own_call)
{
    const AccessCase& access = GetParam();
    // load_driver with ioperm_error 0 leaves 0x378 without a kernel port but open to direct I/O;
    // otherwise parport0 at 0x378 makes the backend use ppdev.
    if (access.direct) {
        host.load_driver();
        host.ioperm_error = 0;
    } else {
        host.add_port(0, 0x378);
    }
    // These values answer the ppdev read requests; the direct-read cases expect 0x7F from inb.
    host.register_value = {{PPRDATA, 0x06}, {PPRSTATUS, 0x5F}, {PPRCONTROL, 0x0E}};
    LinuxPort port(host, lpt_table, "lptprog", host.paths);
    port.write(0x378, 0x00);  // opens and claims first, so the log below shows one access
    // The size after the first write marks where the access under test starts in the log.
    const std::size_t opening = log.lines().size();

    if (access.is_write) {
        port.write(0x378 + access.offset, access.value);
    } else {
        EXPECT_EQ(port.read(0x378 + access.offset), access.value);
    }

    if (access.call.empty()) {
        EXPECT_THAT(calls_since(opening), ::testing::IsEmpty());
    } else {
        EXPECT_THAT(calls_since(opening), ElementsAre(access.call));
    }
}

// The direct addresses are base plus offset, so the control register of 0x378 is 0x37a.
INSTANTIATE_TEST_SUITE_P(
    , LinuxPortAccess,
    ::testing::Values(
        AccessCase("ppdev_data_write").writes(0, 0x05).with_call("ioctl 3 PPWDATA 0x05"),
        AccessCase("ppdev_control_write").writes(2, 0x0E).with_call("ioctl 3 PPWCONTROL 0x0e"),
        AccessCase("ppdev_status_read").reads(1, 0x5F).with_call("ioctl 3 PPRSTATUS -> 0x5f"),
        // The kernel answers PPRCONTROL from its copy; the backend keeps the same copy.
        AccessCase("ppdev_control_read_from_the_copy").reads(2, 0x0E).without_call(),
        AccessCase("ppdev_data_read").reads(0, 0x06).with_call("ioctl 3 PPRDATA -> 0x06"),
        // The status register is read only, and ppdev has no request that writes it.
        AccessCase("ppdev_status_write_goes_nowhere").writes(1, 0x10).without_call(),
        AccessCase("direct_data_write").by_direct_io().writes(0, 0x05).with_call("outb 0x378 0x05"),
        AccessCase("direct_control_write")
            .by_direct_io()
            .writes(2, 0x0E)
            .with_call("outb 0x37a 0x0e"),
        AccessCase("direct_status_read")
            .by_direct_io()
            .reads(1, 0x7F)
            .with_call("inb 0x379 -> 0x7f"),
        AccessCase("direct_control_read")
            .by_direct_io()
            .reads(2, 0x7F)
            .with_call("inb 0x37a -> 0x7f")),
    test::CaseName());

// The first read returns the value taken at the claim, and each later read returns the last value
// written, with no read request in the log.
TEST_F(LinuxPortTest, control_copy_is_read_once_at_the_claim_and_follows_every_write)
{
    host.add_port(0, 0x378);
    LinuxPort port(host, lpt_table, "lptprog", host.paths);

    EXPECT_EQ(port.read(0x37A), 0x0C);
    port.write(0x37A, 0x0E);
    EXPECT_EQ(port.read(0x37A), 0x0E);
    // Only the four control lines reach the port; the kernel reads the rest back as 0.
    port.write(0x37A, 0x2D);
    // Worked number: 0x2D masked to the four control lines is 0x0D, yet the log below still shows
    // the full 0x2d sent with PPWCONTROL.
    EXPECT_EQ(port.read(0x37A), 0x0D);

    EXPECT_THAT(log.lines(), ElementsAre("open /dev/parport0", "ioctl 3 PPEXCL", "ioctl 3 PPCLAIM",
                                         "ioctl 3 PPRCONTROL -> 0x0c", "ioctl 3 PPWCONTROL 0x0e",
                                         "ioctl 3 PPWCONTROL 0x2d"));
}

// 0x378 goes through parport0 with ppdev, while 0x278, which has no kernel port, goes through
// ioperm and outb, even though ioperm would also have allowed 0x378.
TEST_F(LinuxPortTest, direct_io_only_where_the_kernel_has_no_port)
{
    host.add_port(0, 0x378);
    host.ioperm_error = 0;
    LinuxPort port(host, lpt_table, "lptprog", host.paths);

    port.write(0x378, 0x01);
    port.write(0x278, 0x01);

    EXPECT_THAT(log.lines(), ElementsAre("open /dev/parport0", "ioctl 3 PPEXCL", "ioctl 3 PPCLAIM",
                                         "ioctl 3 PPRCONTROL -> 0x0c", "ioctl 3 PPWDATA 0x01",
                                         "ioperm 0x278 3 on", "outb 0x278 0x01"));
}

// A loaded driver with no ports and ioperm left failing leaves every LPT address unreachable.
TEST_F(LinuxPortTest, unreachable_port_reads_ff_and_takes_no_write)
{
    host.load_driver();
    LinuxPort port(host, lpt_table, "lptprog", host.paths);

    // The first access makes the single ioperm attempt, and the failure is kept, so later accesses
    // to 0x378 through 0x37A make no calls.
    EXPECT_EQ(port.read(0x379), 0xFF);
    port.write(0x378, 0x01);
    EXPECT_EQ(port.read(0x37A), 0xFF);
    // An address outside the three ports belongs to no port at all.
    EXPECT_EQ(port.read(0x3F8), 0xFF);

    // One attempt only: the port stays unreachable.
    EXPECT_THAT(log.lines(), ElementsAre("ioperm 0x378 3 on"));
}

// The ports are opened in the order of first access, so parport0 gets descriptor 3 and parport1
// gets descriptor 4 in the expected log.
TEST_F(LinuxPortTest, claims_each_port_once_exclusively_and_releases_it_at_the_end)
{
    add_ports({{0, 0x378}, {1, 0x278}});
    {
        // The inner scope destroys the port before the log is checked, which is when PPRELEASE and
        // close must appear.
        LinuxPort port(host, lpt_table, "lptprog", host.paths);
        for (int round = 0; round < 3; ++round) {
            port.write(0x378, 0x01);
            port.write(0x278, 0x02);
        }
    }

    std::vector<std::string> expected = {"open /dev/parport0",
                                         "ioctl 3 PPEXCL",
                                         "ioctl 3 PPCLAIM",
                                         "ioctl 3 PPRCONTROL -> 0x0c",
                                         "ioctl 3 PPWDATA 0x01",
                                         "open /dev/parport1",
                                         "ioctl 4 PPEXCL",
                                         "ioctl 4 PPCLAIM",
                                         "ioctl 4 PPRCONTROL -> 0x0c",
                                         "ioctl 4 PPWDATA 0x02"};
    // Rounds 1 and 2 add only the data writes, because each port is opened and claimed once.
    for (int round = 1; round < 3; ++round) {
        expected.insert(expected.end(), {"ioctl 3 PPWDATA 0x01", "ioctl 4 PPWDATA 0x02"});
    }
    // The ports are released and closed in the order they were opened.
    expected.insert(expected.end(),
                    {"ioctl 3 PPRELEASE", "close 3", "ioctl 4 PPRELEASE", "close 4"});
    EXPECT_THAT(log.lines(), ElementsAreArray(expected));
}

// open_all goes through LPT0 to LPT2 in turn: ioperm for 0x3bc, two opens of parport0 for 0x378,
// and ioperm for 0x278, with no claim until the first write.
TEST_F(LinuxPortTest, open_all_opens_every_port_and_leaves_the_claims_to_first_use)
{
    add_ports({{0, 0x378}});
    host.ioperm_error = 0;
    LinuxPort port(host, lpt_table, "lptprog", host.paths);

    port.open_all();
    port.write(0x378, 0x01);

    // The second descriptor is kept for a shared claim until the exclusive one has succeeded.
    EXPECT_THAT(log.lines(),
                ElementsAre("ioperm 0x3bc 3 on", "open /dev/parport0", "open /dev/parport0",
                            "ioperm 0x278 3 on", "ioctl 3 PPEXCL", "ioctl 3 PPCLAIM",
                            "ioctl 3 PPRCONTROL -> 0x0c", "close 4", "ioctl 3 PPWDATA 0x01"));
}

// The ports are released only after the exit handler has written RESET for the last time: the
// backend, like the one of the program, is built before the handler is registered.
TEST_F(LinuxPortTest, releases_the_port_after_the_exit_handlers_last_write)
{
    // The parent also needs the port registered, although the calls it checks come from the child.
    host.add_port(0, 0x378);
    const std::string log_path = dir.file("calls");
    const HostPaths paths = host.paths;
    // The death-test child writes to the same log file, so after the child exits the parent sees
    // its calls in log.
    EXPECT_EXIT(
        {
            static CallLog child_log(log_path);
            static FakeHost child_host(dir.path(), child_log);
            static Reporter child_reporter;
            child_host.add_port(0, 0x378);
            static LinuxPort port(child_host, lpt_table, "lptprog", paths);
            static test::LinkOnPort on_port(port, child_reporter);
            register_exit_handler(on_port.link);
            on_port.place(0x378);
            port.write(0x378, MOSI);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");

    // The first data write is the test's own write of MOSI, and the second is the handler's final
    // write; only after both come PPRELEASE and close.
    EXPECT_THAT(log.lines(), ElementsAre("open /dev/parport0", "ioctl 3 PPEXCL", "ioctl 3 PPCLAIM",
                                         "ioctl 3 PPRCONTROL -> 0x0c", "ioctl 3 PPWDATA 0x04",
                                         "ioctl 3 PPWDATA 0x00", "ioctl 3 PPRELEASE", "close 3"));
}

// --- Beside the printer driver lp, which registers on every port.

TEST_F(LinuxPortTest, exclusive_registration_refused_beside_lp_falls_back_to_a_shared_claim)
{
    // Beside lp, PPCLAIM after PPEXCL fails, so the backend opens a second descriptor, closes the
    // first, and claims on descriptor 4 without PPEXCL.
    host.add_port(0, 0x378).printer_driver = true;
    {
        LinuxPort port(host, lpt_table, "lptprog", host.paths);
        port.write(0x378, 0x01);
        // An empty report means the port counts as reachable.
        EXPECT_EQ(port.unreachable_report(0x378), "");
    }

    EXPECT_THAT(log.lines(), ElementsAre("open /dev/parport0", "ioctl 3 PPEXCL",
                                         "ioctl 3 PPCLAIM failed", "open /dev/parport0", "close 3",
                                         "ioctl 4 PPCLAIM", "ioctl 4 PPRCONTROL -> 0x0c",
                                         "ioctl 4 PPWDATA 0x01", "ioctl 4 PPRELEASE", "close 4"));
}

TEST_F(LinuxPortTest, shared_claim_waits_while_lp_prints)
{
    // The fake lp holds the port for a 250 ms print job, which a shared claim must wait out.
    host.add_port(0, 0x378).printer_driver = true;
    host.parports[0].print_job_ns = 250'000'000;
    LinuxPort port(host, lpt_table, "lptprog", host.paths);

    port.write(0x378, 0x01);

    // The fake clock must have moved past the end of the job before the claim succeeded.
    EXPECT_GE(host.now_ns, 250'000'000u);
    EXPECT_EQ(port.unreachable_report(0x378), "");
}

// The claim gives up at the signal, and the search that made it ends the program.
TEST_F(LinuxPortTest, stop_signal_ends_a_claim_that_waits_for_lp)
{
    // The signal arrives while the claim is waiting for the print job.
    host.add_port(0, 0x378).printer_driver = true;
    host.parports[0].print_job_ns = 250'000'000;
    host.signal_in_claim = SIGINT;
    // If the claim ignored the signal, find_cable would return and the child would exit with 0
    // instead of 128 + SIGINT.
    EXPECT_EXIT(
        {
            install_stop_signals([](int status) { std::exit(status); });
            static LinuxPort port(host, lpt_table, "lptprog", host.paths);
            static test::LinkOnPort on_port(port, reporter);
            on_port.link.lpt_number = 1;
            static_cast<void>(find_cable(on_port.link));
            std::exit(0);
        },
        ::testing::ExitedWithCode(128 + SIGINT), "");
}

// --- How long an access lasts: one microsecond of the monotonic clock, at the least.

class LinuxPortPacing : public LinuxPortTest {
protected:
    // Claims the port, so that what follows is register traffic only.
    void open_port(bool direct)
    {
        // Both backends are opened by an access to 0x378, so later measurements include no open or
        // claim.
        if (direct) {
            host.load_driver();
            host.ioperm_error = 0;
        } else {
            host.add_port(0, 0x378);
        }
        port.write(0x378, 0x00);
    }

    // Declared after the LinuxPortTest members, so it is built after host and lpt_table are ready.
    LinuxPort port{host, lpt_table, "lptprog", host.paths};
};

// Control reads come from the copy, so they make no call, and only the pacing moves the clock.
TEST_F(LinuxPortPacing, control_read_makes_no_call_and_lasts_one_microsecond)
{
    open_port(false);
    for (const int reads : {1, 1000}) {
        const std::size_t calls = log.lines().size();
        const std::uint64_t start = host.now_ns;

        for (int i = 0; i < reads; ++i) port.read(0x37A);

        // Back to back, the reads add up exactly; only the last clock read may overshoot.
        EXPECT_GE(host.now_ns - start, reads * 1000u);
        // Worked bound: 1000 reads take at least 1,000,000 ns and at most that plus one clock
        // read.
        EXPECT_LE(host.now_ns - start, reads * 1000u + host.clock_read_ns);
        EXPECT_EQ(log.lines().size(), calls);
    }
}

// host.ioctl_ns is set to 100 ns, which is shorter than the 1000 ns per access, so the backend
// must pad each write.
TEST_F(LinuxPortPacing, burst_of_writes_is_spread_to_one_microsecond_each)
{
    for (const bool direct : {false, true}) {
        SCOPED_TRACE(direct ? "direct I/O" : "ppdev");
        host.ioctl_ns = 100;
        open_port(direct);
        host.keep_bus_times = true;
        // Only the 50 writes below are recorded, not the write made while opening.
        host.bus_times.clear();

        // Values cycle through 0 to 7 from i & 0x07.
        for (int i = 0; i < 50; ++i) port.write(0x378, i & 0x07);

        ASSERT_EQ(host.bus_times.size(), 50u);
        for (std::size_t i = 1; i < host.bus_times.size(); ++i) {
            EXPECT_GE(host.bus_times[i] - host.bus_times[i - 1], 1000u) << "write " << i;
        }
        // The 49 gaps between 50 writes add up to at least 49,000 ns, and with only the last clock
        // read allowed to overshoot, to no more than that plus one clock read.
        EXPECT_LE(host.bus_times.back() - host.bus_times.front(), 49 * 1000u + host.clock_read_ns);
    }
}

TEST_F(LinuxPortPacing, access_that_took_longer_is_not_padded)
{
    // An access of 3000 ns is already longer than the 1000 ns minimum, so no padding is added.
    host.ioctl_ns = 3000;
    open_port(false);
    const std::uint64_t start = host.now_ns;

    for (int i = 0; i < 10; ++i) port.read(0x379);

    // Each access: its ioctl and the two clock reads around it, nothing more.
    EXPECT_EQ(host.now_ns - start, 10 * (3000 + 2 * host.clock_read_ns));
}

// The parameter is the cost of an ioctl, to show that port_delay ignores what an access costs.
class LinuxPortDelay : public LinuxPortPacing, public ::testing::WithParamInterface<int> {};

TEST_P(LinuxPortDelay, five_units_at_the_default_factor_last_ten_milliseconds)
{
    host.ioctl_ns = static_cast<std::uint64_t>(GetParam());
    open_port(false);
    test::LinkOnPort on_port(port, reporter);
    on_port.place(0x378);
    Link& link = on_port.link;
    const std::size_t calls = log.lines().size();
    const std::uint64_t start = host.now_ns;

    // Five units last 10,000,000 ns, so at the default factor one unit is 2 ms, and the delay
    // makes no logged calls.
    port_delay(link, 5);

    EXPECT_GE(host.now_ns - start, 10'000'000u);
    EXPECT_LE(host.now_ns - start, 10'000'000u + host.clock_read_ns);
    EXPECT_EQ(log.lines().size(), calls);
}

INSTANTIATE_TEST_SUITE_P(ioctl_ns, LinuxPortDelay, ::testing::Values(0, 100, 5000));

// The fake host raises SIGTERM 3 ms into a delay of 100 units, and the stop handler ends the child
// with 128 + SIGTERM before the delay completes.
TEST_F(LinuxPortPacing, stop_signal_ends_the_program_in_the_middle_of_a_long_delay)
{
    open_port(false);
    host.signal_at = SIGTERM;
    host.signal_at_ns = host.now_ns + 3'000'000;
    EXPECT_EXIT(
        {
            install_stop_signals([](int status) { std::exit(status); });
            test::LinkOnPort on_port(port, reporter);
            on_port.place(0x378);
            port_delay(on_port.link, 100);
            std::exit(0);
        },
        ::testing::ExitedWithCode(128 + SIGTERM), "");
}

// --- Why a port could not be reached, as find_cable reports it.

// The onboard port that a variable of LPT1 has put aside.
const std::string ONBOARD_NOT_SEARCHED =
    "\nlptprog: {dev}/parport0 (0x378) was not searched: set LPTPROG_LPT0={dev}/parport0 to use "
    "it as LPT0";

// Each field sets up one cause of failure on the fake host, and reason is the text find_cable
// should print for LPT1.
struct ReasonCase {
    explicit ReasonCase(std::string case_name) : name(std::move(case_name)) {}

    std::string name;
    std::vector<KernelPort> kernel_ports;  // none at all: no parport driver
    bool device_files = true;
    Variables variables;
    // Keyed by kernel device path, each value is the errno that open of that path fails with.
    std::map<std::string, int> open_errors;
    // Keyed by ppdev request, each value is the errno that ioctl fails with.
    std::map<unsigned long, int> request_errors;
    // 0 lets ioperm succeed, and that is how "reachable_by_direct_io" reaches 0x378 without any
    // kernel port.
    int ioperm_error = 0;
    bool exclusive_driver = false;  // a driver holds parport0 for itself alone
    std::vector<int> stale_nodes;   // ppdev device files of ports the kernel does not have
    bool driver_advice = true;      // false: the run's cable is on a board's own device
    std::string reason;             // the lines without the last line end; empty: none

    ReasonCase& ports(std::vector<KernelPort> value) { return kernel_ports = value, *this; }
    ReasonCase& without_device_files() { return device_files = false, *this; }
    ReasonCase& set(const std::string& variable, const std::string& path)
    {
        return variables[variable] = path, *this;
    }
    ReasonCase& open_fails(const std::string& path, int error)
    {
        return open_errors[path] = error, *this;
    }
    ReasonCase& request_fails(unsigned long request, int error)
    {
        return request_errors[request] = error, *this;
    }
    ReasonCase& ioperm_fails(int error) { return ioperm_error = error, *this; }
    ReasonCase& held_exclusively() { return exclusive_driver = true, *this; }
    ReasonCase& stale_node(int number) { return stale_nodes.push_back(number), *this; }
    ReasonCase& beside_a_board_cable() { return driver_advice = false, *this; }
    ReasonCase& says(std::string line) { return reason = std::move(line), *this; }
};

void PrintTo(const ReasonCase& c, std::ostream* out)
{
    *out << c.name;
}

class LinuxPortReason : public LinuxPortTest, public ::testing::WithParamInterface<ReasonCase> {};

TEST_P(LinuxPortReason, find_cable_says_why_the_port_is_out_of_reach)
{
    const ReasonCase& reason_case = GetParam();
    add_ports(reason_case.kernel_ports, reason_case.device_files);
    set_variables(reason_case.variables);
    // Each stale node is a device file with the ppdev major and its number, with no kernel port
    // behind it.
    for (const int number : reason_case.stale_nodes) {
        host.add_device_file("/dev/parport" + std::to_string(number), PP_MAJOR, number);
    }
    // A regular file that a variable can name, to show it is refused as a device.
    test::write_file(dir.file("plain_file"), "");
    host.open_error = reason_case.open_errors;
    host.ioctl_error = reason_case.request_errors;
    host.ioperm_error = reason_case.ioperm_error;
    // parport0 is marked as already registered by one device, exclusively.
    if (reason_case.exclusive_driver) {
        host.parports[0].registered = 1;
        host.parports[0].exclusive = true;
    }
    // Reachable ports answer like a port without the cable: the loop-back never follows.
    host.register_value = {{PPRSTATUS, 0x7F}, {PPRCONTROL, 0x0C}};
    const HostPaths paths = host.paths;
    // The first line is always the not-found message; an empty reason adds nothing after it.
    const std::string expected =
        "Can't find the AVR program cable on LPT1!\n" +
        (reason_case.reason.empty() ? "" : with_paths(reason_case.reason, dir.path()) + "\n");

    // driver_advice false drops the modprobe hints, as "no_parport_driver_beside_a_gpio_cable"
    // shows.
    LinuxPort port(host, lpt_table, "lptprog", paths, DEFAULT_SCK_PHASE_NS,
                   reason_case.driver_advice);
    test::LinkOnPort on_port(port, reporter);
    Link& link = on_port.link;
    // Setting lpt_number to 1 limits the search to LPT1, so only its reason is printed.
    link.lpt_number = 1;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(find_cable(link));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), expected);
}

// In "one_card_only", the card 0xD010 is parport0 and so LPT0, which leaves LPT1 with no kernel
// port, and ioperm fails. ONBOARD_NOT_SEARCHED is added where LPTPROG_LPT1 has displaced parport0
// at 0x378. The two reachable cases expect only the first line.
INSTANTIATE_TEST_SUITE_P(
    , LinuxPortReason,
    ::testing::Values(
        ReasonCase("no_parport_driver")
            .ioperm_fails(EPERM)
            .says(
                "lptprog: LPT1 (0x378): no parallel port at this address (no parallel-port driver "
                "is loaded: modprobe -a parport_pc ppdev)"),
        ReasonCase("no_port_at_this_legacy_address")
            .ports({{0, 0x3BC}})
            .ioperm_fails(EPERM)
            .says("lptprog: LPT1 (0x378): no parallel port at this address"),
        ReasonCase("one_card_only")
            .ports({{0, 0xD010}})
            .ioperm_fails(ENOSYS)
            .says("lptprog: LPT1 (0x378): no parallel port at this address, and the kernel has no "
                  "parport1"),
        // With the cable on a board's own device the parallel-port drivers are not wanted.
        ReasonCase("no_parport_driver_beside_a_gpio_cable")
            .ioperm_fails(EPERM)
            .beside_a_board_cable()
            .says("lptprog: LPT1 (0x378): no parallel port at this address"),
        ReasonCase("ppdev_not_loaded_beside_a_gpio_cable")
            .ports({{0, 0x378}})
            .without_device_files()
            .beside_a_board_cable()
            .says("lptprog: LPT1 (0x378): {dev}/parport0: No such file or directory"),
        ReasonCase("ppdev_not_loaded")
            .ports({{0, 0x378}})
            .without_device_files()
            .says("lptprog: LPT1 (0x378): {dev}/parport0: No such file or directory (the ppdev "
                  "module "
                  "is not loaded: modprobe ppdev)"),
        ReasonCase("device_permission_denied")
            .ports({{0, 0x378}})
            .open_fails("/dev/parport0", EACCES)
            .says("lptprog: LPT1 (0x378): {dev}/parport0: Permission denied (join the lp group, "
                  "or give access with a udev rule)"),
        ReasonCase("busy")
            .ports({{0, 0x378}})
            .request_fails(PPCLAIM, EBUSY)
            .says("lptprog: LPT1 (0x378): {dev}/parport0: Device or resource busy (the lp "
                  "printer driver holds the port: rmmod lp)"),
        // Shared or not, no other device may register beside an exclusive one.
        ReasonCase("another_driver_holds_the_port_alone")
            .ports({{0, 0x378}})
            .held_exclusively()
            .says("lptprog: LPT1 (0x378): {dev}/parport0: No such device or address (another "
                  "driver has the port for itself alone)"),
        ReasonCase("no_port_behind_the_device")
            .ports({{0, 0x378}})
            .stale_node(5)
            .set("LPTPROG_LPT1", "{dev}/parport5")
            .says("lptprog: LPT1 (0x378): {dev}/parport5: No such device or address (the "
                  "kernel has no parallel port behind this device)" +
                  ONBOARD_NOT_SEARCHED),
        ReasonCase("variable_names_a_missing_file")
            .ports({{0, 0x378}})
            .set("LPTPROG_LPT1", "{root}/nothing")
            .says("lptprog: LPT1 (0x378): LPTPROG_LPT1: bad value \"{root}/nothing\" (No such "
                  "file or directory)" +
                  ONBOARD_NOT_SEARCHED),
        ReasonCase("variable_names_no_ppdev_device")
            .ports({{0, 0x378}})
            .set("LPTPROG_LPT1", "{root}/plain_file")
            .says("lptprog: LPT1 (0x378): LPTPROG_LPT1: bad value \"{root}/plain_file\" (not a "
                  "ppdev device such as /dev/parport0)" +
                  ONBOARD_NOT_SEARCHED),
        ReasonCase("other_open_error")
            .ports({{0, 0x378}})
            .open_fails("/dev/parport0", ENODEV)
            .says("lptprog: LPT1 (0x378): {dev}/parport0: No such device"),
        ReasonCase("status_read_fails")
            .ports({{0, 0x378}})
            .request_fails(PPRSTATUS, EIO)
            .says("lptprog: LPT1 (0x378): {dev}/parport0: Input/output error"),
        ReasonCase("reachable_by_ppdev").ports({{0, 0x378}}), ReasonCase("reachable_by_direct_io")),
    test::CaseName());

// --- The kernel's ports that no LPT number reaches.

struct UnsearchedCase {
    explicit UnsearchedCase(std::string case_name) : name(std::move(case_name)) {}

    std::string name;
    std::vector<KernelPort> kernel_ports;
    Variables variables;
    std::vector<std::string> lines;  // after "Can't find ... on any LPT port!"

    UnsearchedCase& ports(std::vector<KernelPort> value) { return kernel_ports = value, *this; }
    UnsearchedCase& set(const std::string& variable, const std::string& path)
    {
        return variables[variable] = path, *this;
    }
    UnsearchedCase& says(std::vector<std::string> text) { return lines = std::move(text), *this; }
};

void PrintTo(const UnsearchedCase& c, std::ostream* out)
{
    *out << c.name;
}

class LinuxPortUnsearched : public LinuxPortTest,
                            public ::testing::WithParamInterface<UnsearchedCase> {};

// No lpt_number is set, so every LPT is searched, and the lines after the first name each port
// that could not be reached or was not searched.
TEST_P(LinuxPortUnsearched, no_cable_names_each_port_not_searched_and_the_variable_for_it)
{
    add_ports(GetParam().kernel_ports);
    set_variables(GetParam().variables);
    // A status of 0x7F never shows the cable, so the search fails even on reachable ports.
    host.register_value = {{PPRSTATUS, 0x7F}};
    std::string expected = "Can't find the AVR program cable on any LPT port!\n";
    for (const std::string& line : GetParam().lines)
        expected += with_paths(line, dir.path()) + "\n";

    LinuxPort port(host, lpt_table, "lptprog", host.paths);
    test::LinkOnPort on_port(port, reporter);
    Link& link = on_port.link;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(find_cable(link));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), expected);
}

// LPT0 and LPT2 have no kernel port at their addresses, and ioperm fails under the fake host's
// default, so these lines appear whenever those addresses stay unreached.
const std::string NO_PORT_AT_LPT0 = "lptprog: LPT0 (0x3bc): no parallel port at this address";
const std::string NO_PORT_AT_LPT2 = "lptprog: LPT2 (0x278): no parallel port at this address";

// In the first case, the onboard port is LPT1 at 0x378, so parport1 is suggested for LPT0. With
// the onboard port at 0x3BC taking LPT0, LPT1 is free and is suggested under its own number. In
// the last case, LPTPROG_LPT0 reaches the card, so only LPT2 is reported.
INSTANTIATE_TEST_SUITE_P(
    , LinuxPortUnsearched,
    ::testing::Values(UnsearchedCase("onboard_port_and_a_card")
                          .ports({{0, 0x378}, {1, 0xD010}})
                          .says({NO_PORT_AT_LPT0, NO_PORT_AT_LPT2,
                                 "lptprog: {dev}/parport1 (0xd010) was not searched: set "
                                 "LPTPROG_LPT0={dev}/parport1 to use it as LPT0"}),
                      // The same number reads best when that LPT is free.
                      UnsearchedCase("onboard_port_at_0x3bc_and_a_card")
                          .ports({{0, 0x3BC}, {1, 0xD010}})
                          .says({"lptprog: LPT1 (0x378): no parallel port at this address",
                                 NO_PORT_AT_LPT2,
                                 "lptprog: {dev}/parport1 (0xd010) was not searched: set "
                                 "LPTPROG_LPT1={dev}/parport1 to use it as LPT1"}),
                      UnsearchedCase("onboard_port_displaced_by_a_variable")
                          .ports({{0, 0x378}, {1, 0xD010}})
                          .set("LPTPROG_LPT1", "{dev}/parport1")
                          .says({NO_PORT_AT_LPT0, NO_PORT_AT_LPT2,
                                 "lptprog: {dev}/parport0 (0x378) was not searched: set "
                                 "LPTPROG_LPT0={dev}/parport0 to use it as LPT0"}),
                      UnsearchedCase("every_port_searched")
                          .ports({{0, 0x378}, {1, 0xD010}})
                          .set("LPTPROG_LPT0", "{dev}/parport1")
                          .says({NO_PORT_AT_LPT2})),
    test::CaseName());

}  // namespace
}  // namespace lptprog

// The Linux port backend at its system-call boundary: which device it opens for each port, the
// ioctl or I/O instruction for each register access, claiming and releasing, and the reasons it
// gives for ports it cannot reach.
#include "port/linux_port.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "link/cable.h"
#include "port/port.h"
#include "tests/case_name.h"
#include "tests/fake_host.h"
#include "tests/run_program.h"
#include "ui/program_state.h"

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

class LinuxPortTest : public ::testing::Test {
protected:
    void SetUp() override { reset_program_state(); }

    void add_ports(const std::vector<KernelPort>& ports)
    {
        for (const KernelPort& port : ports) host.add_port(port.number, port.base);
    }

    test::TempDir dir;
    CallLog log{dir.file("calls")};
    FakeHost host{dir.path(), log};
};

// --- Which device each LPT number reaches.

struct MappingCase {
    std::string name;
    std::vector<KernelPort> kernel_ports;
    int lpt;
    std::string device;
};

void PrintTo(const MappingCase& c, std::ostream* out)
{
    *out << c.name;
}

class LinuxPortMapping : public LinuxPortTest, public ::testing::WithParamInterface<MappingCase> {};

TEST_P(LinuxPortMapping, opens_and_claims_the_device_of_the_port_at_first_access)
{
    add_ports(GetParam().kernel_ports);
    LinuxPort port(host, lpt_table, "lptprog", host.paths);
    host.register_value[PPRCONTROL] = 0x0C;

    EXPECT_EQ(port.read(lpt_table[GetParam().lpt] + ctrl_offset), 0x0C);

    EXPECT_THAT(log.lines(), ElementsAre("open " + GetParam().device, "ioctl 3 PPEXCL",
                                         "ioctl 3 PPCLAIM", "ioctl 3 PPRCONTROL -> 0x0c"));
}

INSTANTIATE_TEST_SUITE_P(
    , LinuxPortMapping,
    ::testing::Values(
        MappingCase{"legacy_0x378_as_parport0", {{0, 0x378}}, 1, "/dev/parport0"},
        MappingCase{
            "all_three_legacy_ports", {{0, 0x3BC}, {1, 0x378}, {2, 0x278}}, 2, "/dev/parport2"},
        MappingCase{"legacy_port_beside_a_card", {{0, 0xD010}, {1, 0x278}}, 2, "/dev/parport1"},
        MappingCase{"first_card_is_lpt0_without_legacy_ports",
                    {{0, 0xD010}, {1, 0xE000}},
                    0,
                    "/dev/parport0"},
        MappingCase{"second_card_is_lpt1_without_legacy_ports",
                    {{0, 0xD010}, {1, 0xE000}},
                    1,
                    "/dev/parport1"}),
    test::CaseName());

// --- The exact call for each register access.

struct AccessCase {
    std::string name;
    bool direct;
    bool is_write;
    std::uint16_t offset;
    std::uint8_t value;  // written, or read back
    std::string call;    // empty: no call at all
};

void PrintTo(const AccessCase& c, std::ostream* out)
{
    *out << c.name;
}

class LinuxPortAccess : public LinuxPortTest, public ::testing::WithParamInterface<AccessCase> {};

TEST_P(LinuxPortAccess, reaches_the_register_with_its_own_call)
{
    const AccessCase& access = GetParam();
    if (access.direct) {
        host.load_driver();
        host.ioperm_error = 0;
    } else {
        host.add_port(0, 0x378);
    }
    host.register_value = {{PPRDATA, 0x06}, {PPRSTATUS, 0x5F}, {PPRCONTROL, 0x0E}};
    LinuxPort port(host, lpt_table, "lptprog", host.paths);
    port.write(0x378, 0x00);  // opens and claims first, so the log below shows one access
    const std::size_t opening = log.lines().size();

    if (access.is_write) {
        port.write(0x378 + access.offset, access.value);
    } else {
        EXPECT_EQ(port.read(0x378 + access.offset), access.value);
    }

    const std::vector<std::string> lines = log.lines();
    const std::vector<std::string> calls(lines.begin() + opening, lines.end());
    if (access.call.empty()) {
        EXPECT_THAT(calls, ::testing::IsEmpty());
    } else {
        EXPECT_THAT(calls, ElementsAre(access.call));
    }
}

INSTANTIATE_TEST_SUITE_P(
    , LinuxPortAccess,
    ::testing::Values(
        AccessCase{"ppdev_data_write", false, true, 0, 0x05, "ioctl 3 PPWDATA 0x05"},
        AccessCase{"ppdev_control_write", false, true, 2, 0x0E, "ioctl 3 PPWCONTROL 0x0e"},
        AccessCase{"ppdev_status_read", false, false, 1, 0x5F, "ioctl 3 PPRSTATUS -> 0x5f"},
        AccessCase{"ppdev_control_read", false, false, 2, 0x0E, "ioctl 3 PPRCONTROL -> 0x0e"},
        AccessCase{"ppdev_data_read", false, false, 0, 0x06, "ioctl 3 PPRDATA -> 0x06"},
        // The status register is read only, and ppdev has no request that writes it.
        AccessCase{"ppdev_status_write_goes_nowhere", false, true, 1, 0x10, ""},
        AccessCase{"direct_data_write", true, true, 0, 0x05, "outb 0x378 0x05"},
        AccessCase{"direct_control_write", true, true, 2, 0x0E, "outb 0x37a 0x0e"},
        AccessCase{"direct_status_read", true, false, 1, 0x7F, "inb 0x379 -> 0x7f"},
        AccessCase{"direct_control_read", true, false, 2, 0x7F, "inb 0x37a -> 0x7f"}),
    test::CaseName());

TEST_F(LinuxPortTest, direct_io_only_where_the_kernel_has_no_port)
{
    host.add_port(0, 0x378);
    host.ioperm_error = 0;
    LinuxPort port(host, lpt_table, "lptprog", host.paths);

    port.write(0x378, 0x01);
    port.write(0x278, 0x01);

    EXPECT_THAT(log.lines(),
                ElementsAre("open /dev/parport0", "ioctl 3 PPEXCL", "ioctl 3 PPCLAIM",
                            "ioctl 3 PPWDATA 0x01", "ioperm 0x278 3 on", "outb 0x278 0x01"));
}

TEST_F(LinuxPortTest, unreachable_port_reads_ff_and_takes_no_write)
{
    host.load_driver();
    LinuxPort port(host, lpt_table, "lptprog", host.paths);

    EXPECT_EQ(port.read(0x379), 0xFF);
    port.write(0x378, 0x01);
    EXPECT_EQ(port.read(0x37A), 0xFF);
    // An address outside the three ports belongs to no port at all.
    EXPECT_EQ(port.read(0x3F8), 0xFF);

    // One attempt only: the port stays unreachable.
    EXPECT_THAT(log.lines(), ElementsAre("ioperm 0x378 3 on"));
}

TEST_F(LinuxPortTest, claims_each_port_once_exclusively_and_releases_it_at_the_end)
{
    add_ports({{0, 0x378}, {1, 0x278}});
    {
        LinuxPort port(host, lpt_table, "lptprog", host.paths);
        for (int round = 0; round < 3; ++round) {
            port.write(0x378, 0x01);
            port.write(0x278, 0x02);
        }
    }

    std::vector<std::string> expected = {
        "open /dev/parport0", "ioctl 3 PPEXCL", "ioctl 3 PPCLAIM", "ioctl 3 PPWDATA 0x01",
        "open /dev/parport1", "ioctl 4 PPEXCL", "ioctl 4 PPCLAIM", "ioctl 4 PPWDATA 0x02"};
    for (int round = 1; round < 3; ++round) {
        expected.insert(expected.end(), {"ioctl 3 PPWDATA 0x01", "ioctl 4 PPWDATA 0x02"});
    }
    expected.insert(expected.end(),
                    {"ioctl 3 PPRELEASE", "close 3", "ioctl 4 PPRELEASE", "close 4"});
    EXPECT_THAT(log.lines(), ElementsAreArray(expected));
}

TEST_F(LinuxPortTest, open_all_opens_every_port_and_leaves_the_claims_to_first_use)
{
    add_ports({{0, 0x378}});
    host.ioperm_error = 0;
    LinuxPort port(host, lpt_table, "lptprog", host.paths);

    port.open_all();
    port.write(0x378, 0x01);

    EXPECT_THAT(log.lines(),
                ElementsAre("ioperm 0x3bc 3 on", "open /dev/parport0", "ioperm 0x278 3 on",
                            "ioctl 3 PPEXCL", "ioctl 3 PPCLAIM", "ioctl 3 PPWDATA 0x01"));
}

// The ports are released only after the exit handler has written RESET for the last time: the
// backend, like the one of the program, is built before the handler is registered.
TEST_F(LinuxPortTest, releases_the_port_after_the_exit_handlers_last_write)
{
    host.add_port(0, 0x378);
    const std::string log_path = dir.file("calls");
    const HostPaths paths = host.paths;
    EXPECT_EXIT(
        {
            static CallLog child_log(log_path);
            static FakeHost child_host(dir.path(), child_log);
            static LinuxPort port(child_host, lpt_table, "lptprog", paths);
            install_port(port);
            std::atexit(release_reset);
            port_base = 0x378;
            port_write(port_base, MOSI);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");

    EXPECT_THAT(log.lines(), ElementsAre("open /dev/parport0", "ioctl 3 PPEXCL", "ioctl 3 PPCLAIM",
                                         "ioctl 3 PPWDATA 0x04", "ioctl 3 PPWDATA 0x00",
                                         "ioctl 3 PPRELEASE", "close 3"));
}

// --- Why a port could not be reached, as find_cable reports it.

struct ReasonCase {
    std::string name;
    std::vector<KernelPort> kernel_ports;  // none at all: no parport driver
    bool missing_device_file;
    std::string open_error_path;
    int open_error;
    unsigned long failing_request;
    int request_error;
    int ioperm_error;
    std::string reason;  // "{dev}" stands for the device directory; empty: no line
};

void PrintTo(const ReasonCase& c, std::ostream* out)
{
    *out << c.name;
}

class LinuxPortReason : public LinuxPortTest, public ::testing::WithParamInterface<ReasonCase> {
protected:
    std::string expected_reason() const
    {
        std::string reason = GetParam().reason;
        if (const std::size_t at = reason.find("{dev}"); at != std::string::npos) {
            reason.replace(at, 5, host.paths.dev);
        }
        return reason;
    }
};

TEST_P(LinuxPortReason, find_cable_says_why_the_port_is_out_of_reach)
{
    const ReasonCase& reason_case = GetParam();
    for (const KernelPort& port : reason_case.kernel_ports) {
        host.add_port(port.number, port.base, !reason_case.missing_device_file);
    }
    if (!reason_case.open_error_path.empty()) {
        host.open_error[reason_case.open_error_path] = reason_case.open_error;
    }
    if (reason_case.failing_request != 0) {
        host.ioctl_error[reason_case.failing_request] = reason_case.request_error;
    }
    host.ioperm_error = reason_case.ioperm_error;
    // Reachable ports answer like a port without the cable: the loop-back never follows.
    host.register_value = {{PPRSTATUS, 0x7F}, {PPRCONTROL, 0x0C}};
    const HostPaths paths = host.paths;
    const std::string expected = "Can't find the AVR program cable on LPT1!\n" +
                                 (reason_case.reason.empty() ? "" : expected_reason() + "\n");

    EXPECT_EXIT(
        {
            static LinuxPort port(host, lpt_table, "lptprog", paths);
            install_port(port);
            find_cable(1);
        },
        ::testing::ExitedWithCode(1), ::testing::Eq(expected));
}

constexpr unsigned long NONE = 0;

INSTANTIATE_TEST_SUITE_P(
    , LinuxPortReason,
    ::testing::Values(
        ReasonCase{"no_parport_driver",
                   {},
                   false,
                   "",
                   0,
                   NONE,
                   0,
                   EPERM,
                   "lptprog: LPT1 (0x378): no parallel port at this address (no parallel-port "
                   "driver is loaded: modprobe -a parport_pc ppdev)"},
        ReasonCase{"no_port_at_this_legacy_address",
                   {{0, 0x3BC}},
                   false,
                   "",
                   0,
                   NONE,
                   0,
                   EPERM,
                   "lptprog: LPT1 (0x378): no parallel port at this address"},
        ReasonCase{"one_card_only",
                   {{0, 0xD010}},
                   false,
                   "",
                   0,
                   NONE,
                   0,
                   ENOSYS,
                   "lptprog: LPT1 (0x378): no parallel port at this address, and the kernel "
                   "has no parport1"},
        ReasonCase{"ppdev_not_loaded",
                   {{0, 0x378}},
                   true,
                   "",
                   0,
                   NONE,
                   0,
                   0,
                   "lptprog: LPT1 (0x378): {dev}/parport0: No such file or directory (the ppdev "
                   "module is not loaded: modprobe ppdev)"},
        ReasonCase{"device_permission_denied",
                   {{0, 0x378}},
                   false,
                   "/dev/parport0",
                   EACCES,
                   NONE,
                   0,
                   0,
                   "lptprog: LPT1 (0x378): {dev}/parport0: Permission denied (join the lp group, "
                   "or give access with a udev rule)"},
        ReasonCase{"claimed_by_the_printer_driver",
                   {{0, 0x378}},
                   false,
                   "",
                   0,
                   PPCLAIM,
                   EBUSY,
                   0,
                   "lptprog: LPT1 (0x378): {dev}/parport0: Device or resource busy (the lp "
                   "printer driver holds the port: rmmod lp)"},
        ReasonCase{"other_open_error",
                   {{0, 0x378}},
                   false,
                   "/dev/parport0",
                   ENXIO,
                   NONE,
                   0,
                   0,
                   "lptprog: LPT1 (0x378): {dev}/parport0: No such device or address"},
        ReasonCase{"status_read_fails",
                   {{0, 0x378}},
                   false,
                   "",
                   0,
                   PPRSTATUS,
                   EIO,
                   0,
                   "lptprog: LPT1 (0x378): {dev}/parport0: Input/output error"},
        ReasonCase{"reachable_by_ppdev", {{0, 0x378}}, false, "", 0, NONE, 0, 0, ""},
        ReasonCase{"reachable_by_direct_io", {}, false, "", 0, NONE, 0, 0, ""}),
    test::CaseName());

}  // namespace
}  // namespace lptprog

// Giving up lent privileges: the ports are opened first, then the group and user IDs and the
// capabilities go for good, and the ports stay usable.
#include "port_policy/privileges.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>
#include <string>
#include <vector>

#include "link/cable.h"
#include "port_linux/linux_port.h"
#include "process/reporter.h"
#include "tests/case_name.h"
#include "tests/fake_host.h"
#include "tests/scratch_folder.h"

namespace lptprog {
namespace {

using test::CallLog;
using test::FakeHost;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

constexpr uid_t USER = 1000;
constexpr gid_t GROUP = 1000;
constexpr gid_t LP_GROUP = 7;

std::string id_text(unsigned id)
{
    return id == static_cast<unsigned>(-1) ? "-1" : std::to_string(id);
}

// The kernel's rules for the IDs, reduced to what matters here: with effective user ID 0 any ID
// may be set; otherwise only to one of the three current ones. Leaving user ID 0 for good
// clears the capabilities.
class FakeCredentials final : public Credentials {
public:
    FakeCredentials(CallLog& log, ProcessIds ids, bool privileged_start, bool capabilities)
        : log_(log), ids_(ids), privileged_start_(privileged_start), capabilities_(capabilities)
    {
    }

    bool privileged_start() override { return privileged_start_; }
    ProcessIds ids() override { return ids_; }

    int set_uids(uid_t real, uid_t effective, uid_t saved) override
    {
        log_.add("setresuid " + id_text(real) + " " + id_text(effective) + " " + id_text(saved));
        if (refuse_setresuid) return -EPERM;
        uid_t* ids[] = {&ids_.real_uid, &ids_.effective_uid, &ids_.saved_uid};
        const uid_t wanted[] = {real, effective, saved};
        if (!lets_ids_back &&
            !allowed(wanted, {ids_.real_uid, ids_.effective_uid, ids_.saved_uid})) {
            return -EPERM;
        }
        for (int i = 0; i < 3; ++i) {
            // A broken kernel or library that keeps the saved ID would let root come back.
            if (i == 2 && keeps_saved_uid) continue;
            if (wanted[i] != static_cast<uid_t>(-1)) *ids[i] = wanted[i];
        }
        if (ids_.real_uid != 0 && ids_.effective_uid != 0 && ids_.saved_uid != 0) {
            capabilities_ = capabilities_ && !was_root_;
        }
        return 0;
    }

    int set_gids(gid_t real, gid_t effective, gid_t saved) override
    {
        log_.add("setresgid " + id_text(real) + " " + id_text(effective) + " " + id_text(saved));
        gid_t* ids[] = {&ids_.real_gid, &ids_.effective_gid, &ids_.saved_gid};
        const gid_t wanted[] = {real, effective, saved};
        if (!lets_ids_back &&
            !allowed(wanted, {ids_.real_gid, ids_.effective_gid, ids_.saved_gid})) {
            return -EPERM;
        }
        for (int i = 0; i < 3; ++i) {
            if (wanted[i] != static_cast<gid_t>(-1)) *ids[i] = wanted[i];
        }
        return 0;
    }

    int clear_capabilities() override
    {
        log_.add("capset none");
        if (!keeps_capabilities) capabilities_ = false;
        return 0;
    }

    bool has_capabilities() override { return capabilities_; }

    bool refuse_setresuid = false;
    // Broken kernels or libraries: each leaves a way back while every call reports success.
    bool keeps_saved_uid = false;
    // The IDs read as the user's own, yet a lent one can be set again.
    bool lets_ids_back = false;
    bool keeps_capabilities = false;

private:
    bool allowed(const unsigned (&wanted)[3], std::initializer_list<unsigned> current) const
    {
        if (ids_.effective_uid == 0) return true;
        for (const unsigned id : wanted) {
            if (id == static_cast<unsigned>(-1)) continue;
            if (std::find(current.begin(), current.end(), id) == current.end()) return false;
        }
        return true;
    }

    CallLog& log_;
    ProcessIds ids_;
    bool privileged_start_;
    bool capabilities_;
    const bool was_root_ = ids_.effective_uid == 0;
};

struct StartCase {
    std::string name;
    ProcessIds ids;
    bool privileged_start;
    bool capabilities;
    std::vector<std::string> drop;  // the calls after the ports were opened; none: no drop
};

void PrintTo(const StartCase& c, std::ostream* out)
{
    *out << c.name;
}

// The device twice: the second descriptor is for a shared claim beside the printer driver.
const std::vector<std::string> OPEN_PORTS = {"ioperm 0x3bc 3 on", "open /dev/parport0",
                                             "open /dev/parport0", "ioperm 0x278 3 on"};

// The calls of the drop logged with the ports' own, a cable port at 0x378.
class DropBench : public ::testing::Test {
protected:
    DropBench() { host.add_port(0, 0x378); }

    test::ScratchFolder dir;
    CallLog log{dir.file("calls")};
    FakeHost host{dir.path(), log};
    Reporter reporter;
    LinuxPort port{host, lpt_table, "lptprog", host.paths};
};

class PrivilegeDrop : public DropBench, public ::testing::WithParamInterface<StartCase> {};

TEST_P(PrivilegeDrop, opens_the_ports_then_gives_up_what_was_lent_and_keeps_port_access)
{
    const StartCase& start = GetParam();
    FakeCredentials credentials(log, start.ids, start.privileged_start, start.capabilities);
    std::string error;

    ASSERT_TRUE(open_ports_and_drop_privileges(
        credentials, [&] { port.open_all(); }, error))
        << error;
    port.write(0x378, 0x01);

    std::vector<std::string> expected;
    if (!start.drop.empty()) {
        expected = OPEN_PORTS;
        expected.insert(expected.end(), start.drop.begin(), start.drop.end());
    } else {
        // Nothing lent, nothing to do: the port opens at first use as always.
        expected = {"open /dev/parport0"};
    }
    // The claim uses the device opened before the drop; nothing is opened again.
    expected.insert(expected.end(),
                    {"ioctl 3 PPEXCL", "ioctl 3 PPCLAIM", "ioctl 3 PPRCONTROL -> 0x0c"});
    if (!start.drop.empty()) expected.push_back("close 4");
    expected.push_back("ioctl 3 PPWDATA 0x01");
    EXPECT_THAT(log.lines(), ElementsAreArray(expected));
    EXPECT_FALSE(credentials.has_capabilities() && start.ids.real_uid != 0);
}

INSTANTIATE_TEST_SUITE_P(
    , PrivilegeDrop,
    ::testing::Values(
        StartCase{"set_user_id_root",
                  {USER, 0, 0, GROUP, GROUP, GROUP},
                  true,
                  true,
                  {"setresgid 1000 1000 1000", "setresuid 1000 1000 1000", "capset none",
                   "setresuid -1 0 -1"}},
        StartCase{"set_group_id_lp",
                  {USER, USER, USER, GROUP, LP_GROUP, LP_GROUP},
                  true,
                  false,
                  {"setresgid 1000 1000 1000", "setresuid 1000 1000 1000", "capset none",
                   "setresgid -1 7 -1"}},
        StartCase{"file_capabilities",
                  {USER, USER, USER, GROUP, GROUP, GROUP},
                  true,
                  true,
                  {"setresgid 1000 1000 1000", "setresuid 1000 1000 1000", "capset none"}},
        StartCase{"ordinary_user", {USER, USER, USER, GROUP, GROUP, GROUP}, false, false, {}},
        StartCase{"root_user", {0, 0, 0, 0, 0, 0}, false, true, {}}),
    test::CaseName());

// Beside the printer driver the exclusive claim is refused; the shared one needs a second
// descriptor, which only the lent privileges could open.
using PrivilegeDropBesideLp = DropBench;

TEST_F(PrivilegeDropBesideLp, set_user_id_start_claims_shared_without_opening_again)
{
    host.parports[0].printer_driver = true;
    FakeCredentials credentials(log, {USER, 0, 0, GROUP, GROUP, GROUP}, true, true);
    std::string error;

    ASSERT_TRUE(open_ports_and_drop_privileges(
        credentials, [&] { port.open_all(); }, error))
        << error;
    host.open_error["/dev/parport0"] = EACCES;
    const std::size_t dropped = log.lines().size();
    port.write(0x378, 0x01);

    const std::vector<std::string> lines = log.lines();
    EXPECT_THAT(
        std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(dropped), lines.end()),
        ElementsAreArray({"ioctl 3 PPEXCL", "ioctl 3 PPCLAIM failed", "close 3", "ioctl 4 PPCLAIM",
                          "ioctl 4 PPRCONTROL -> 0x0c", "ioctl 4 PPWDATA 0x01"}));
    EXPECT_EQ(port.unreachable_report(0x378), "");
}

using PrivilegeDropFailure = DropBench;

TEST_F(PrivilegeDropFailure, a_refused_setresuid_stops_the_program)
{
    FakeCredentials credentials(log, {USER, 0, 0, GROUP, GROUP, GROUP}, true, true);
    credentials.refuse_setresuid = true;
    std::string error;

    EXPECT_FALSE(open_ports_and_drop_privileges(
        credentials, [&] { port.open_all(); }, error));
    EXPECT_EQ(error, "cannot give up privileges: setresuid: Operation not permitted");
}

struct WayBackCase {
    std::string name;
    ProcessIds ids;
    bool capabilities;
    // The one broken rule of the fake.
    bool FakeCredentials::*broken;
};

void PrintTo(const WayBackCase& c, std::ostream* out)
{
    *out << c.name;
}

// Each check of the drop on its own: the IDs read afterwards, taking a lent ID back, and the
// capabilities left.
class PrivilegeWayBack : public DropBench, public ::testing::WithParamInterface<WayBackCase> {};

TEST_P(PrivilegeWayBack, any_way_back_stops_the_program)
{
    const WayBackCase& c = GetParam();
    FakeCredentials credentials(log, c.ids, true, c.capabilities);
    credentials.*c.broken = true;
    std::string error;

    EXPECT_FALSE(open_ports_and_drop_privileges(
        credentials, [&] { port.open_all(); }, error));
    EXPECT_EQ(error, "cannot give up privileges: they can still be taken back");
}

INSTANTIATE_TEST_SUITE_P(, PrivilegeWayBack,
                         ::testing::Values(WayBackCase{"saved_root_user_id_stays",
                                                       {USER, 0, 0, GROUP, GROUP, GROUP},
                                                       true,
                                                       &FakeCredentials::keeps_saved_uid},
                                           WayBackCase{"root_user_id_can_be_taken_back",
                                                       {USER, 0, 0, GROUP, GROUP, GROUP},
                                                       true,
                                                       &FakeCredentials::lets_ids_back},
                                           WayBackCase{
                                               "lp_group_id_can_be_taken_back",
                                               {USER, USER, USER, GROUP, LP_GROUP, LP_GROUP},
                                               false,
                                               &FakeCredentials::lets_ids_back},
                                           WayBackCase{"capabilities_stay",
                                                       {USER, USER, USER, GROUP, GROUP, GROUP},
                                                       true,
                                                       &FakeCredentials::keeps_capabilities}),
                         test::CaseName());

}  // namespace
}  // namespace lptprog

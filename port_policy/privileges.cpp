#include "port_policy/privileges.h"

#include <linux/capability.h>
#include <sys/auxv.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lptprog {
namespace {

constexpr uid_t UNCHANGED_UID = static_cast<uid_t>(-1);
constexpr gid_t UNCHANGED_GID = static_cast<gid_t>(-1);

bool failed(std::string& error, const char* call, int result)
{
    error = std::string("cannot give up privileges: ") + call + ": " + std::strerror(-result);
    return false;
}

// Tries to become each ID that was lent once more; true when any attempt succeeds.
template <typename TakeBack>
bool any_taken_back(unsigned own, unsigned effective, unsigned saved, TakeBack take_back)
{
    bool taken = false;
    if (effective != own) taken |= take_back(effective) == 0;
    if (saved != own && saved != effective) taken |= take_back(saved) == 0;
    return taken;
}

bool capability_call(long call, __user_cap_data_struct (&data)[_LINUX_CAPABILITY_U32S_3])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(call, &header, data) == 0;
}

}  // namespace

bool SystemCredentials::privileged_start()
{
    return getauxval(AT_SECURE) != 0;
}

ProcessIds SystemCredentials::ids()
{
    ProcessIds ids{};
    // Both fail only for a bad address; these are the process's own variables.
    static_cast<void>(getresuid(&ids.real_uid, &ids.effective_uid, &ids.saved_uid));
    static_cast<void>(getresgid(&ids.real_gid, &ids.effective_gid, &ids.saved_gid));
    return ids;
}

int SystemCredentials::set_uids(uid_t real, uid_t effective, uid_t saved)
{
    return setresuid(real, effective, saved) == 0 ? 0 : -errno;
}

int SystemCredentials::set_gids(gid_t real, gid_t effective, gid_t saved)
{
    return setresgid(real, effective, saved) == 0 ? 0 : -errno;
}

int SystemCredentials::clear_capabilities()
{
    __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3]{};
    return capability_call(SYS_capset, none) ? 0 : -errno;
}

bool SystemCredentials::has_capabilities()
{
    __user_cap_data_struct sets[_LINUX_CAPABILITY_U32S_3]{};
    if (!capability_call(SYS_capget, sets)) return true;
    for (const __user_cap_data_struct& set : sets) {
        if (set.permitted != 0 || set.effective != 0) return true;
    }
    return false;
}

bool open_ports_and_drop_privileges(Credentials& credentials,
                                    const std::function<void()>& open_ports, std::string& error)
{
    const ProcessIds start = credentials.ids();
    // Root's rights are its own: nothing was lent to a program that root started.
    if (start.real_uid == 0) return true;
    const bool lent_ids =
        start.effective_uid != start.real_uid || start.saved_uid != start.real_uid ||
        start.effective_gid != start.real_gid || start.saved_gid != start.real_gid;
    if (!credentials.privileged_start() && !lent_ids && !credentials.has_capabilities()) {
        return true;
    }

    open_ports();

    // The group first: once the user ID is gone, so is the right to change groups. The
    // supplementary groups are the user's own and stay, so the user's files stay readable.
    const uid_t user = start.real_uid;
    const gid_t group = start.real_gid;
    if (const int result = credentials.set_gids(group, group, group); result != 0) {
        return failed(error, "setresgid", result);
    }
    if (const int result = credentials.set_uids(user, user, user); result != 0) {
        return failed(error, "setresuid", result);
    }
    // A file-capability start keeps its capabilities across the change of IDs.
    if (const int result = credentials.clear_capabilities(); result != 0) {
        return failed(error, "capset", result);
    }

    const ProcessIds now = credentials.ids();
    const bool ids_are_user = now.real_uid == user && now.effective_uid == user &&
                              now.saved_uid == user && now.real_gid == group &&
                              now.effective_gid == group && now.saved_gid == group;
    const bool regained =
        any_taken_back(
            user, start.effective_uid, start.saved_uid,
            [&](unsigned id) { return credentials.set_uids(UNCHANGED_UID, id, UNCHANGED_UID); }) ||
        any_taken_back(group, start.effective_gid, start.saved_gid, [&](unsigned id) {
            return credentials.set_gids(UNCHANGED_GID, id, UNCHANGED_GID);
        });
    if (!ids_are_user || regained || credentials.has_capabilities()) {
        error = "cannot give up privileges: they can still be taken back";
        return false;
    }
    return true;
}

}  // namespace lptprog

// Giving up for good the privileges that a set-user-ID, set-group-ID or file-capability start
// lends the program, once the ports are open: no file that the operator names is ever opened
// with them.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

namespace lptprog {

struct ProcessIds {
    uid_t real_uid, effective_uid, saved_uid;
    gid_t real_gid, effective_gid, saved_gid;
};

// The process's identity calls, replaced in tests.
class Credentials {
public:
    virtual ~Credentials() = default;
    // The kernel started the program with rights its caller does not have (AT_SECURE).
    virtual bool privileged_start() = 0;
    virtual ProcessIds ids() = 0;
    // setresuid and setresgid: 0, or -errno.
    virtual int set_uids(uid_t real, uid_t effective, uid_t saved) = 0;
    virtual int set_gids(gid_t real, gid_t effective, gid_t saved) = 0;
    // Empties the permitted, effective and inheritable capability sets: 0, or -errno.
    virtual int clear_capabilities() = 0;
    // Any capability permitted or effective (also when the sets cannot be read).
    virtual bool has_capabilities() = 0;
};

class SystemCredentials final : public Credentials {
public:
    bool privileged_start() override;
    ProcessIds ids() override;
    int set_uids(uid_t real, uid_t effective, uid_t saved) override;
    int set_gids(gid_t real, gid_t effective, gid_t saved) override;
    int clear_capabilities() override;
    bool has_capabilities() override;
};

// When the program runs with more privileges than its user has, opens every port with them
// (`open_ports`) and then gives them up, checking that they cannot be taken back. False, with the
// reason in error, when they could not be given up: the program must not go on then.
[[nodiscard]] bool open_ports_and_drop_privileges(Credentials& credentials,
                                                  const std::function<void()>& open_ports,
                                                  std::string& error);

}  // namespace lptprog

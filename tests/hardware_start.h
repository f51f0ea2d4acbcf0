// The programs for real hardware started as their main starts them, on a fake host, in the child
// of a death test by a user without lent rights, or by one the test makes: what they write goes
// to files, to be compared whole once they have ended.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "port_policy/privileges.h"
#include "tests/fake_ftdi.h"
#include "tests/fake_host.h"
#include "ui/linux_start.h"

namespace lptprog::test {

// What the programs print when they find the cable on none of the ports.
inline const std::string NO_CABLE = "Can't find the AVR program cable on any LPT port!\n";

// A user who started the program without lent rights: there is nothing to give up.
class PlainUser final : public Credentials {
public:
    static constexpr uid_t USER = 1000;
    static constexpr gid_t GROUP = 1000;

    bool privileged_start() override { return false; }
    ProcessIds ids() override { return {USER, USER, USER, GROUP, GROUP, GROUP}; }
    int set_uids(uid_t, uid_t, uid_t) override { return 0; }
    int set_gids(gid_t, gid_t, gid_t) override { return 0; }
    int clear_capabilities() override { return 0; }
    bool has_capabilities() override { return false; }
};

// `args` begins with argv[0]; `usb` holds the FTDI adapters on the bus (none when null);
// `eeprom_write` is lptprog's, or SKIP_EQUAL for lptprog-ee. Never returns: the program ends the
// process, and the host has to outlive the exit handler, which still reaches the ports through it.
[[noreturn]] inline void start_on_fake_host(FakeHost& host, Credentials& credentials,
                                            std::vector<std::string> args,
                                            const std::string& out_path,
                                            const std::string& err_path, FtdiUsb* usb = nullptr,
                                            EepromWrite eeprom_write = EepromWrite::EVERY_BYTE)
{
    static FakeFtdi no_adapters(host, nullptr);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (std::freopen(out_path.c_str(), "w", stdout) == nullptr ||
        std::freopen(err_path.c_str(), "w", stderr) == nullptr) {
        std::_Exit(99);
    }
    // As lptprog starts it, the devices outliving the exit handler.
    static HostDevices devices{host, host.paths, usb != nullptr ? *usb : no_adapters};
    run_on_linux_ports(devices, credentials, static_cast<int>(args.size()), argv.data(),
                       eeprom_write);
}

}  // namespace lptprog::test

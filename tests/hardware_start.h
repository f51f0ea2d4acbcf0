// The programs for real hardware started as their main starts them, on a fake host, in the child
// of a death test: what they write goes to files, to be compared whole once they have ended.
#pragma once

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

// `args` begins with argv[0]; `usb` holds the FTDI adapters on the bus (none when null). Never
// returns: the program ends the process, and the host has to outlive the exit handler, which
// still reaches the ports through it.
[[noreturn]] inline void start_on_fake_host(FakeHost& host, Credentials& credentials,
                                            std::vector<std::string> args,
                                            const std::string& out_path,
                                            const std::string& err_path, FtdiUsb* usb = nullptr)
{
    static FakeFtdi no_adapters(host, nullptr);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (std::freopen(out_path.c_str(), "w", stdout) == nullptr ||
        std::freopen(err_path.c_str(), "w", stderr) == nullptr) {
        std::_Exit(99);
    }
    // As lptprog starts it.
    run_on_linux_ports(host, usb != nullptr ? *usb : no_adapters, host.paths, credentials,
                       static_cast<int>(args.size()), argv.data(), EepromWrite::EVERY_BYTE);
}

}  // namespace lptprog::test

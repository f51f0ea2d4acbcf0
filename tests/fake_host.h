// A machine for the Linux port backend without a parallel port: /proc and /dev are directories
// of the test, device calls follow a script, and every call is logged to a file, so that the
// child of a death test can report its calls as well.
#pragma once

#include <gtest/gtest.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "port/host.h"
#include "tests/run_program.h"

namespace lptprog::test {

// The log lines name ioctl requests as ppdev.h does.
inline std::string request_name(unsigned long request)
{
    // A plain array: exit handlers that write to the port run after the destructors of statics
    // made after them, so a map here would already be gone when they log.
    struct RequestName {
        unsigned long request;
        const char* name;
    };
    static constexpr RequestName names[] = {
        {PPCLAIM, "PPCLAIM"},       {PPEXCL, "PPEXCL"},         {PPRELEASE, "PPRELEASE"},
        {PPRDATA, "PPRDATA"},       {PPWDATA, "PPWDATA"},       {PPRSTATUS, "PPRSTATUS"},
        {PPRCONTROL, "PPRCONTROL"}, {PPWCONTROL, "PPWCONTROL"},
    };
    for (const RequestName& entry : names) {
        if (entry.request == request) return entry.name;
    }
    return "request " + std::to_string(request);
}

inline std::string hex(unsigned value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%02x", value);
    return text;
}

// One log file for the host and the credentials, so that a test sees their calls in order.
class CallLog {
public:
    explicit CallLog(std::string path) : path_(std::move(path)) { write_file(path_, ""); }

    void add(const std::string& line)
    {
        std::FILE* file = std::fopen(path_.c_str(), "a");
        ASSERT_NE(file, nullptr);
        std::fprintf(file, "%s\n", line.c_str());
        ASSERT_EQ(std::fclose(file), 0);
    }

    std::vector<std::string> lines() const
    {
        std::vector<std::string> lines;
        std::istringstream in(read_file(path_));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

private:
    std::string path_;
};

class FakeHost final : public SystemHost {
public:
    // `root` holds proc/ and dev/; log lines name paths below it as if it were /.
    FakeHost(const std::string& root, CallLog& log) : root_(root), log_(log)
    {
        paths.parport_proc = root + "/proc/sys/dev/parport";
        paths.dev = root + "/dev";
        std::filesystem::create_directories(paths.dev);
    }

    // The parport driver: its /proc directory, with the entry it always has.
    void load_driver() { std::filesystem::create_directories(paths.parport_proc + "/default"); }

    // A port the kernel found at `base`, as parport<number>, with its ppdev device file.
    void add_port(int number, unsigned base, bool device_file = true)
    {
        load_driver();
        const std::string dir = paths.parport_proc + "/parport" + std::to_string(number);
        std::filesystem::create_directories(dir);
        // The kernel lists the base and the ECP base, in decimal.
        write_file(dir + "/base-addr",
                   std::to_string(base) + "\t" + std::to_string(base + 0x400) + "\n");
        if (device_file) write_file(paths.dev + "/parport" + std::to_string(number), "");
    }

    int open(const std::string& path) override
    {
        log_.add("open " + shown(path));
        if (const auto error = open_error.find(shown(path)); error != open_error.end()) {
            return -error->second;
        }
        if (!std::filesystem::exists(path)) return -ENOENT;
        return next_fd_++;
    }

    int ioctl(int fd, unsigned long request, void* argument) override
    {
        std::string line = "ioctl " + std::to_string(fd) + " " + request_name(request);
        auto* byte = static_cast<unsigned char*>(argument);
        const auto error = ioctl_error.find(request);
        if (error != ioctl_error.end()) {
            log_.add(line + " failed");
            return -error->second;
        }
        if (request == PPWDATA || request == PPWCONTROL) line += " " + hex(*byte);
        if (request == PPRDATA || request == PPRSTATUS || request == PPRCONTROL) {
            *byte = register_value.count(request) != 0 ? register_value.at(request) : 0xFF;
            line += " -> " + hex(*byte);
        }
        log_.add(line);
        return 0;
    }

    void close(int fd) override { log_.add("close " + std::to_string(fd)); }

    int ioperm(unsigned long from, unsigned long count, bool turn_on) override
    {
        log_.add("ioperm " + hex(from) + " " + std::to_string(count) + (turn_on ? " on" : " off"));
        return -ioperm_error;
    }

    std::uint8_t inb(std::uint16_t address) override
    {
        const std::uint8_t value = 0x7F;
        log_.add("inb " + hex(address) + " -> " + hex(value));
        return value;
    }

    void outb(std::uint8_t value, std::uint16_t address) override
    {
        log_.add("outb " + hex(address) + " " + hex(value));
    }

    HostPaths paths;
    // By the path as logged: the errno that open gives.
    std::map<std::string, int> open_error;
    // By request: the errno that ioctl gives.
    std::map<unsigned long, int> ioctl_error;
    // What PPRDATA, PPRSTATUS and PPRCONTROL read (0xFF when not set).
    std::map<unsigned long, std::uint8_t> register_value;
    // 0: direct I/O is allowed. Without root, the kernel says EPERM.
    int ioperm_error = EPERM;

private:
    std::string shown(const std::string& path) const
    {
        return path.compare(0, root_.size(), root_) == 0 ? path.substr(root_.size()) : path;
    }

    std::string root_;
    CallLog& log_;
    int next_fd_ = 3;
};

}  // namespace lptprog::test

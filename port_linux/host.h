// The operating-system calls that the real port backend makes, and the file-system roots it
// looks in: the one boundary that tests replace to run the backend without a parallel port.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "port/clock.h"

namespace lptprog {

// Where the kernel publishes its parallel ports, its device files and its modules' parameters.
struct HostPaths {
    std::string parport_proc = "/proc/sys/dev/parport";
    std::string dev = "/dev";
    std::string sys = "/sys";
};

// What a file is, as far as choosing a device goes.
struct FileStatus {
    bool character_device = false;
    unsigned major = 0;
    unsigned minor = 0;
};

class Host : public MonotonicClock {
public:
    // Opens a device file for reading and writing: a descriptor, or -errno.
    virtual int open(const std::string& path) = 0;
    // What the call returns (0, or a count such as the bytes an SPI message moved), or -errno.
    virtual int ioctl(int fd, unsigned long request, void* argument) = 0;
    virtual void close(int fd) = 0;
    // Direct access to `count` I/O ports from `from`: 0, or -errno (-ENOSYS where the processor
    // has no I/O ports or the kernel offers no such access).
    virtual int ioperm(unsigned long from, unsigned long count, bool turn_on) = 0;
    virtual std::uint8_t inb(std::uint16_t address) = 0;
    virtual void outb(std::uint8_t value, std::uint16_t address) = 0;
    // The names in a directory; none when it cannot be read.
    virtual std::vector<std::string> list_directory(const std::string& path) = 0;
    // False when the file cannot be read.
    virtual bool read_text_file(const std::string& path, std::string& text) = 0;
    // Follows symbolic links: 0, or -errno when the file cannot be looked at.
    virtual int file_status(const std::string& path, FileStatus& status) = 0;
    // The value of an environment variable; none when it is not set.
    virtual std::optional<std::string> environment(const std::string& name) = 0;
};

// The calls of the running kernel.
class SystemHost : public Host {
public:
    int open(const std::string& path) override;
    int ioctl(int fd, unsigned long request, void* argument) override;
    void close(int fd) override;
    int ioperm(unsigned long from, unsigned long count, bool turn_on) override;
    std::uint8_t inb(std::uint16_t address) override;
    void outb(std::uint8_t value, std::uint16_t address) override;
    std::vector<std::string> list_directory(const std::string& path) override;
    bool read_text_file(const std::string& path, std::string& text) override;
    int file_status(const std::string& path, FileStatus& status) override;
    std::optional<std::string> environment(const std::string& name) override;
    std::uint64_t monotonic_ns() override;
};

}  // namespace lptprog

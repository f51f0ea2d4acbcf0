// A machine for the Linux port backend without a parallel port: /proc and /dev are directories
// of the test, the ppdev driver answers as the kernel's does (deferred registration at the first
// PPCLAIM, ENXIO for a refused registration, PPRCONTROL from the driver's soft copy of the
// control register), other devices (a GPIO chip) answer through FakeDevice, a fake monotonic
// clock advances with every call, and every call is logged to a file, so that the child of a
// death test can report its calls as well.
#pragma once

#include <linux/gpio.h>
#include <linux/major.h>
#include <linux/ppdev.h>
#include <linux/spi/spidev.h>
#include <sys/ioctl.h>
#include <sys/types.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "port_linux/host.h"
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
        {PPCLAIM, "PPCLAIM"},
        {PPEXCL, "PPEXCL"},
        {PPRELEASE, "PPRELEASE"},
        {PPRDATA, "PPRDATA"},
        {PPWDATA, "PPWDATA"},
        {PPRSTATUS, "PPRSTATUS"},
        {PPRCONTROL, "PPRCONTROL"},
        {PPWCONTROL, "PPWCONTROL"},
        {GPIO_GET_CHIPINFO_IOCTL, "GPIO_GET_CHIPINFO_IOCTL"},
        {GPIO_V2_GET_LINEINFO_IOCTL, "GPIO_V2_GET_LINEINFO_IOCTL"},
        {GPIO_V2_GET_LINE_IOCTL, "GPIO_V2_GET_LINE_IOCTL"},
        {GPIO_V2_LINE_GET_VALUES_IOCTL, "GPIO_V2_LINE_GET_VALUES_IOCTL"},
        {GPIO_V2_LINE_SET_VALUES_IOCTL, "GPIO_V2_LINE_SET_VALUES_IOCTL"},
        {SPI_IOC_WR_MODE, "SPI_IOC_WR_MODE"},
        {SPI_IOC_WR_LSB_FIRST, "SPI_IOC_WR_LSB_FIRST"},
        {SPI_IOC_WR_BITS_PER_WORD, "SPI_IOC_WR_BITS_PER_WORD"},
        {SPI_IOC_WR_MAX_SPEED_HZ, "SPI_IOC_WR_MAX_SPEED_HZ"},
    };
    // A message names its count of transfers.
    if (_IOC_TYPE(request) == SPI_IOC_MAGIC && _IOC_NR(request) == 0 &&
        _IOC_DIR(request) == _IOC_WRITE) {
        return "SPI_IOC_MESSAGE(" + std::to_string(_IOC_SIZE(request) / sizeof(spi_ioc_transfer)) +
               ")";
    }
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
        if (file == nullptr) throw std::runtime_error("cannot open the call log " + path_);
        std::fprintf(file, "%s\n", line.c_str());
        if (std::fclose(file) != 0) throw std::runtime_error("cannot write the call log " + path_);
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

// What hangs on a port's pins: the programming cable and its target.
class FakeWiring {
public:
    virtual ~FakeWiring() = default;
    virtual void data_written(std::uint8_t data, std::uint64_t now_ns) = 0;
    virtual void control_written(std::uint8_t control) = 0;
    virtual std::uint8_t status() = 0;
};

// A character device other than ppdev: it answers the calls on the descriptors opened on it.
class FakeDevice {
public:
    virtual ~FakeDevice() = default;
    // A new open of the device: the handle that its later calls name.
    virtual int open() = 0;
    // `line` is the call's log line, for the device to add what it was given and answered.
    virtual int ioctl(int handle, unsigned long request, void* argument, std::string& line) = 0;
    virtual void close(int handle) = 0;
};

class FakeHost final : public SystemHost {
public:
    // The kernel's parport_pc reaches only the four control lines and keeps their copy.
    static constexpr std::uint8_t CONTROL_LINES = 0x0F;

    // One of the kernel's ports, by its number.
    struct Parport {
        // The lp printer driver is loaded: it registers on every port (shared).
        bool printer_driver = false;
        // lp is printing: a claim sleeps until the job is done, this long.
        std::uint64_t print_job_ns = 0;
        FakeWiring* wiring = nullptr;
        // Devices registered through ppdev or lp; whether one holds the port for itself alone.
        int registered = 0;
        bool exclusive = false;
        std::optional<std::uint8_t> control;  // the soft copy, once written
    };

    // `root` holds proc/ and dev/; log lines name paths below it as if it were /. Without a log
    // nothing is logged.
    FakeHost(const std::string& root, CallLog* log) : root_(root), log_(log)
    {
        paths.parport_proc = root + "/proc/sys/dev/parport";
        paths.dev = root + "/dev";
        paths.sys = root + "/sys";
        std::filesystem::create_directories(paths.dev);
    }
    FakeHost(const std::string& root, CallLog& log) : FakeHost(root, &log) {}

    // The parport driver: its /proc directory, with the entry it always has.
    void load_driver() { std::filesystem::create_directories(paths.parport_proc + "/default"); }

    // A port the kernel found at `base`, as parport<number>, with its ppdev device file.
    Parport& add_port(int number, unsigned base, bool device_file = true)
    {
        load_driver();
        const std::string dir = paths.parport_proc + "/parport" + std::to_string(number);
        std::filesystem::create_directories(dir);
        // The kernel lists the base and the ECP base, in decimal.
        write_file(dir + "/base-addr",
                   std::to_string(base) + "\t" + std::to_string(base + 0x400) + "\n");
        if (device_file) add_device_file("/dev/parport" + std::to_string(number), PP_MAJOR, number);
        return parports[number];
    }

    // A character device at `path` (as logged) with these numbers.
    void add_device_file(const std::string& path, unsigned major, unsigned minor)
    {
        write_file(root_ + path, "");
        devices[path] = {major, minor};
    }

    // A device of its own at `path` (as logged), a character device with these numbers.
    void add_device(const std::string& path, FakeDevice& device, unsigned major, unsigned minor)
    {
        add_device_file(path, major, minor);
        device_at_[path] = &device;
    }

    // A descriptor for a file that a device made itself (a GPIO line request), with its handle.
    int add_file_of(FakeDevice& device, int handle)
    {
        OpenFile file;
        file.device = &device;
        file.handle = handle;
        files_[next_fd_] = file;
        return next_fd_++;
    }

    // Whether calls are logged: a device adds to their lines only then.
    bool logging() const { return log_ != nullptr; }

    int open(const std::string& path) override
    {
        log("open " + shown(path));
        if (const auto error = open_error.find(shown(path)); error != open_error.end()) {
            return -error->second;
        }
        if (!std::filesystem::exists(path)) return -ENOENT;
        if (const auto device = device_at_.find(shown(path)); device != device_at_.end()) {
            return add_file_of(*device->second, device->second->open());
        }
        const auto device = devices.find(shown(path));
        // ppdev defers everything to the first claim; its open only checks the minor number.
        OpenFile file;
        if (device != devices.end() && device->second.first == PP_MAJOR) {
            file.parport = static_cast<int>(device->second.second);
        }
        files_[next_fd_] = file;
        return next_fd_++;
    }

    int ioctl(int fd, unsigned long request, void* argument) override
    {
        now_ns += ioctl_ns;
        // The line is only made when it is logged: a long burn makes millions of these calls.
        std::string line;
        if (log_ != nullptr) line = "ioctl " + std::to_string(fd) + " " + request_name(request);
        int result = 0;
        const auto file = files_.find(fd);
        if (const auto error = ioctl_error.find(request); error != ioctl_error.end()) {
            result = -error->second;
        } else if (file != files_.end() && file->second.device != nullptr) {
            result = file->second.device->ioctl(file->second.handle, request, argument, line);
        } else {
            result = ppdev_call(fd, request, static_cast<unsigned char*>(argument), line);
        }
        if (log_ != nullptr) log(result >= 0 ? line : line + " failed");
        return result;
    }

    void close(int fd) override
    {
        log("close " + std::to_string(fd));
        const auto file = files_.find(fd);
        if (file == files_.end()) return;
        if (file->second.device != nullptr) file->second.device->close(file->second.handle);
        if (file->second.registered) {
            Parport& port = parports.at(file->second.parport);
            --port.registered;
            if (file->second.exclusive) port.exclusive = false;
        }
        files_.erase(file);
    }

    int ioperm(unsigned long from, unsigned long count, bool turn_on) override
    {
        log("ioperm " + hex(from) + " " + std::to_string(count) + (turn_on ? " on" : " off"));
        return -ioperm_error;
    }

    std::uint8_t inb(std::uint16_t address) override
    {
        now_ns += ioctl_ns;
        note_bus_access();
        const std::uint8_t value = 0x7F;
        log("inb " + hex(address) + " -> " + hex(value));
        return value;
    }

    void outb(std::uint8_t value, std::uint16_t address) override
    {
        now_ns += ioctl_ns;
        note_bus_access();
        log("outb " + hex(address) + " " + hex(value));
    }

    int file_status(const std::string& path, FileStatus& status) override
    {
        std::error_code error;
        // Follows links, as stat does.
        const std::string target = std::filesystem::canonical(path, error).string();
        if (const auto device = devices.find(shown(error ? path : target));
            device != devices.end()) {
            status = {true, device->second.first, device->second.second};
            return 0;
        }
        return SystemHost::file_status(path, status);
    }

    std::optional<std::string> environment(const std::string& name) override
    {
        const auto value = variables.find(name);
        if (value == variables.end()) return {};
        return value->second;
    }

    std::uint64_t monotonic_ns() override
    {
        now_ns += clock_read_ns;
        if (signal_at != 0 && now_ns >= signal_at_ns) {
            const int signal = signal_at;
            signal_at = 0;
            std::raise(signal);
        }
        return now_ns;
    }

    HostPaths paths;
    // By the path as logged: the errno that open gives.
    std::map<std::string, int> open_error;
    // By request: the errno that ioctl gives.
    std::map<unsigned long, int> ioctl_error;
    // What PPRDATA and PPRSTATUS read on a port without wiring (0xFF when not set), and the
    // control register's soft copy before the first write (0x0C, as parport_pc leaves it).
    std::map<unsigned long, std::uint8_t> register_value;
    // 0: direct I/O is allowed. Without root, the kernel says EPERM.
    int ioperm_error = EPERM;
    // By number: the kernel's ports, and the character devices by path as logged.
    std::map<int, Parport> parports;
    std::map<std::string, std::pair<unsigned, unsigned>> devices;
    std::map<std::string, std::string> variables;

    // The clock: every ioctl or port instruction costs ioctl_ns, every clock read clock_read_ns.
    std::uint64_t now_ns = 0;
    std::uint64_t ioctl_ns = 0;
    std::uint64_t clock_read_ns = 25;
    // When the clock passes signal_at_ns, signal_at is raised once.
    int signal_at = 0;
    std::uint64_t signal_at_ns = 0;
    // When not 0: the descriptor loses its claim at the data-register write after this many, in
    // the middle of whatever the program was doing.
    std::uint64_t claim_lost_after_data_writes = 0;
    // Raised once while a claim sleeps, which then ends with EINTR as the kernel's does.
    int signal_in_claim = 0;
    // The clock at each register access that reached the bus, when asked for.
    bool keep_bus_times = false;
    std::vector<std::uint64_t> bus_times;

private:
    struct OpenFile {
        int parport = -1;  // the minor number of a ppdev device; -1: no ppdev device
        bool exclusive = false;
        bool registered = false;
        bool claimed = false;
        FakeDevice* device = nullptr;  // a device of its own, which answers for the file
        int handle = 0;
    };

    int ppdev_call(int fd, unsigned long request, unsigned char* byte, std::string& line)
    {
        const auto found = files_.find(fd);
        if (found == files_.end()) return -EBADF;
        OpenFile& file = found->second;
        if (file.parport < 0) return -ENOTTY;
        switch (request) {
            case PPEXCL:
                // Only a flag until the registration; too late after it.
                if (file.registered) return file.exclusive ? 0 : -EINVAL;
                file.exclusive = true;
                return 0;
            case PPCLAIM:
                return claim(file);
            default:
                break;
        }
        if (!file.claimed) return -EINVAL;
        Parport& port = parports.at(file.parport);
        switch (request) {
            case PPRELEASE:
                file.claimed = false;
                return 0;
            case PPRCONTROL:
                // From the soft copy: the bus is not touched.
                *byte = port.control.value_or(value_of(PPRCONTROL, 0x0C)) & CONTROL_LINES;
                add_to_line(line, " -> ", *byte);
                return 0;
            case PPWCONTROL:
                note_bus_access();
                port.control = *byte & CONTROL_LINES;
                if (port.wiring != nullptr) port.wiring->control_written(*port.control);
                add_to_line(line, " ", *byte);
                return 0;
            case PPWDATA:
                if (claim_lost_after_data_writes != 0 &&
                    ++data_writes > claim_lost_after_data_writes) {
                    // No claim any more: ppdev answers this request, and every other register
                    // request of the descriptor, with EINVAL.
                    file.claimed = false;
                    return -EINVAL;
                }
                note_bus_access();
                if (port.wiring != nullptr) port.wiring->data_written(*byte, now_ns);
                add_to_line(line, " ", *byte);
                return 0;
            case PPRSTATUS:
            case PPRDATA:
                note_bus_access();
                *byte = port.wiring != nullptr && request == PPRSTATUS ? port.wiring->status()
                                                                       : value_of(request, 0xFF);
                add_to_line(line, " -> ", *byte);
                return 0;
            default:
                return -EINVAL;
        }
    }

    int claim(OpenFile& file)
    {
        if (file.claimed) return -EINVAL;
        const auto found = parports.find(file.parport);
        if (!file.registered) {
            // "no associated port", or a registration refused: ENXIO either way.
            if (found == parports.end()) return -ENXIO;
            Parport& port = found->second;
            const int others = port.registered + (port.printer_driver ? 1 : 0);
            if (port.exclusive || (file.exclusive && others > 0)) return -ENXIO;
            ++port.registered;
            port.exclusive = file.exclusive;
            file.registered = true;
        }
        Parport& port = found->second;
        if (port.print_job_ns > 0) {
            if (signal_in_claim != 0) {
                const int signal = signal_in_claim;
                signal_in_claim = 0;
                std::raise(signal);
                return -EINTR;
            }
            now_ns += port.print_job_ns;
            port.print_job_ns = 0;
        }
        file.claimed = true;
        return 0;
    }

    std::uint8_t value_of(unsigned long request, std::uint8_t otherwise) const
    {
        const auto value = register_value.find(request);
        return value != register_value.end() ? value->second : otherwise;
    }

    void note_bus_access()
    {
        if (keep_bus_times) bus_times.push_back(now_ns);
    }

    void add_to_line(std::string& line, const char* lead, std::uint8_t byte) const
    {
        if (log_ != nullptr) line += lead + hex(byte);
    }

    void log(const std::string& line)
    {
        if (log_ != nullptr) log_->add(line);
    }

    std::string shown(const std::string& path) const
    {
        return path.compare(0, root_.size(), root_) == 0 ? path.substr(root_.size()) : path;
    }

    std::string root_;
    CallLog* log_;
    std::map<int, OpenFile> files_;
    std::uint64_t data_writes = 0;
    std::map<std::string, FakeDevice*> device_at_;
    int next_fd_ = 3;
};

}  // namespace lptprog::test

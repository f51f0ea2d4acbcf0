#include "port_linux/host.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

// Only x86 processors have a separate I/O port space; elsewhere direct access does not exist.
#if defined(__x86_64__) || defined(__i386__)
#define LPTPROG_DIRECT_IO 1
#include <sys/io.h>
#endif

namespace lptprog {

int SystemHost::open(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    return fd >= 0 ? fd : -errno;
}

int SystemHost::ioctl(int fd, unsigned long request, void* argument)
{
    const int result = ::ioctl(fd, request, argument);
    return result >= 0 ? result : -errno;
}

void SystemHost::close(int fd)
{
    // Closing a device file that was only read and written through ioctl loses no data, and at
    // the end of the program there is nothing left to do about a failure.
    static_cast<void>(::close(fd));
}

#ifdef LPTPROG_DIRECT_IO

int SystemHost::ioperm(unsigned long from, unsigned long count, bool turn_on)
{
    return ::ioperm(from, count, turn_on ? 1 : 0) == 0 ? 0 : -errno;
}

std::uint8_t SystemHost::inb(std::uint16_t address)
{
    return ::inb(address);
}

void SystemHost::outb(std::uint8_t value, std::uint16_t address)
{
    ::outb(value, address);
}

#else

int SystemHost::ioperm(unsigned long, unsigned long, bool)
{
    return -ENOSYS;
}

// Never called: without ioperm no port is reached directly.
std::uint8_t SystemHost::inb(std::uint16_t)
{
    return 0xFF;
}

void SystemHost::outb(std::uint8_t, std::uint16_t) {}

#endif

std::vector<std::string> SystemHost::list_directory(const std::string& path)
{
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(path, error), end; !error && entry != end;
         entry.increment(error)) {
        names.push_back(entry->path().filename().string());
    }
    return names;
}

bool SystemHost::read_text_file(const std::string& path, std::string& text)
{
    std::ifstream in(path);
    if (!in) return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

int SystemHost::file_status(const std::string& path, FileStatus& status)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return -errno;
    status.character_device = S_ISCHR(info.st_mode);
    status.major = major(info.st_rdev);
    status.minor = minor(info.st_rdev);
    return 0;
}

std::optional<std::string> SystemHost::environment(const std::string& name)
{
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return {};
    return std::string(value);
}

std::uint64_t SystemHost::monotonic_ns()
{
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

}  // namespace lptprog

// Saving files in tests: places where a save fails for real (a directory that refuses new files, a
// limit on the size of the files this process and its children write), and what a directory
// holds afterwards.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <utility>

namespace lptprog::test {

// The names in a directory, temporary files included.
inline std::set<std::string> directory_entries(const std::string& path)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// A directory under parent in which this process cannot create a file, and the error that
// creating one gives (0 when it can after all). Permissions do not stop the superuser; sysfs
// refuses new files to everyone.
inline std::pair<std::string, int> unwritable_directory(const std::string& parent)
{
    std::string path = parent + "/locked";
    std::filesystem::create_directory(path);
    std::filesystem::permissions(
        path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    if (::access(path.c_str(), W_OK) == 0) path = "/sys";
    const std::string probe = path + "/probe";
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd < 0) return {path, errno};
    ::close(fd);
    ::unlink(probe.c_str());
    return {path, 0};
}

// While it lives, files cannot grow beyond `bytes`: a write that tries fails with EFBIG. Child
// processes started meanwhile inherit the limit.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // Otherwise the signal that comes with the failed write ends the process.
        saved_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, saved_handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*saved_handler_)(int) = nullptr;
};

}  // namespace lptprog::test

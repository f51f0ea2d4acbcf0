#include "image/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace lptprog {

namespace {

// As many links as the system itself follows before it gives up.
constexpr int MAX_LINK_HOPS = 40;
constexpr std::size_t LINK_TEXT_SIZE = 4096;

// The path up to and including its last "/"; empty for a name in the current directory.
std::string directory_part(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Follows symbolic links from name to the file they lead to, which need not exist yet, so that
// the temporary file is put beside that file and the link itself stays. False when a link on the
// way is one of the kernel's links to an open file (/dev/stdout leads to /proc/self/fd/1): its
// target is a stream that is already open, not a name to replace.
bool resolve_links(const char* name, std::string& path)
{
    struct stat proc {};
    const bool have_proc = ::stat("/proc", &proc) == 0;
    path = name;
    for (int hop = 0; hop < MAX_LINK_HOPS; ++hop) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
        if (have_proc && info.st_dev == proc.st_dev) return false;
        std::string link(LINK_TEXT_SIZE, '\0');
        const ssize_t length = ::readlink(path.c_str(), link.data(), link.size());
        if (length < 0 || static_cast<std::size_t>(length) == link.size()) return true;
        link.resize(static_cast<std::size_t>(length));
        if (link[0] == '/') {
            path = link;
        } else {
            // A relative link is relative to the directory that holds it.
            path = directory_part(path) + link;
        }
    }
    return true;
}

// The standard stream, output or error, that already writes the file described by info; its
// writes and the save's must come one after the other, not through two handles that overwrite
// each other.
std::FILE* standard_stream_writing(const struct stat& info)
{
    for (std::FILE* stream : {stdout, stderr}) {
        struct stat open_file {};
        if (::fstat(::fileno(stream), &open_file) == 0 && open_file.st_dev == info.st_dev &&
            open_file.st_ino == info.st_ino) {
            return stream;
        }
    }
    return nullptr;
}

// Whether a plain open for writing would be allowed, which the replacement by renaming never
// asks: a read-only file is refused as such, not replaced. Asked by opening it without
// truncating it, so the kernel applies every rule it has (modes, ACLs, attributes, read-only
// mounts) with the process's own IDs; false with errno set as that open left it.
bool may_write(const char* name)
{
    const int fd = ::open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    // Nothing was written through it.
    static_cast<void>(::close(fd));
    return true;
}

// Beside the target, whatever its name: a suffix to a long name could pass the file system's
// limit on the length of a name.
std::string temporary_name_beside(const std::string& target)
{
    return directory_part(target) + "lptprog-save.XXXXXX";
}

}  // namespace

bool OutputFile::open(const char* name)
{
    // Past a file-size limit a write must fail (EFBIG) like any other, not end the program
    // before its exit handler runs and with the temporary file left behind.
    static_cast<void>(std::signal(SIGXFSZ, SIG_IGN));
    std::string target;
    struct stat info {};
    if (::stat(name, &info) == 0) {
        if (std::FILE* stream = standard_stream_writing(info)) {
            std::fflush(stdout);
            stream_ = stream;
            standard_stream_ = true;
            return true;
        }
        if (S_ISREG(info.st_mode) && resolve_links(name, target)) {
            return may_write(name) && open_temporary(target, info.st_mode & 07777);
        }
        return open_direct(name);
    }
    // Let fopen find out why a name that may exist cannot be reached.
    if (errno != ENOENT || !resolve_links(name, target)) return open_direct(name);
    return create_new(target);
}

bool OutputFile::open_direct(const char* name)
{
    // The target may be this program's own terminal: what was printed before comes first.
    std::fflush(stdout);
    stream_ = std::fopen(name, "w");
    return stream_ != nullptr;
}

bool OutputFile::create_new(const std::string& target)
{
    // There is no old file to keep: the new one is written in place, and only it is removed if
    // the save fails. Creating it first also reports a name that cannot be created as such.
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    created_ = target;
    stream_ = ::fdopen(fd, "w");
    if (stream_ != nullptr) return true;
    const int error = errno;
    static_cast<void>(::close(fd));
    abandon();
    errno = error;
    return false;
}

bool OutputFile::open_temporary(const std::string& target, unsigned mode)
{
    std::string temporary = temporary_name_beside(target);
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return false;
    // mkstemp makes the file private to its owner; the saved file keeps the target's mode.
    if (::fchmod(fd, mode) != 0 || (stream_ = ::fdopen(fd, "w")) == nullptr) {
        const int error = errno;
        // The half-made temporary file is thrown away; errors in doing so change nothing.
        static_cast<void>(::close(fd));
        static_cast<void>(std::remove(temporary.c_str()));
        errno = error;
        return false;
    }
    temporary_ = temporary;
    target_ = target;
    return true;
}

bool OutputFile::commit()
{
    std::FILE* stream = stream_;
    stream_ = nullptr;
    if (standard_stream_) {
        standard_stream_ = false;
        return std::fflush(stream) == 0;
    }
    // The contents must be on the disk before the target's name points at them.
    bool done = std::fflush(stream) == 0 && (temporary_.empty() || ::fsync(::fileno(stream)) == 0);
    int error = errno;
    if (std::fclose(stream) != 0 && done) {
        done = false;
        error = errno;
    }
    if (done && !temporary_.empty()) {
        if (std::rename(temporary_.c_str(), target_.c_str()) == 0) {
            temporary_.clear();
        } else {
            done = false;
            error = errno;
        }
    }
    if (done) created_.clear();
    errno = error;
    return done;
}

void OutputFile::abandon()
{
    // What was written is being thrown away: a failed close or removal changes nothing for it.
    if (stream_ != nullptr && !standard_stream_) static_cast<void>(std::fclose(stream_));
    stream_ = nullptr;
    standard_stream_ = false;
    for (std::string* made : {&temporary_, &created_}) {
        if (!made->empty()) static_cast<void>(std::remove(made->c_str()));
        made->clear();
    }
}

}  // namespace lptprog

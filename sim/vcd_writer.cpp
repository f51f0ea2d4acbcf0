#include "sim/vcd_writer.h"

#include <array>
#include <cerrno>
#include <cstring>

namespace bench {
namespace {

struct Signal {
    std::uint8_t line;
    char code;  // the identifier the value changes refer to
    const char* name;
};
constexpr std::array<Signal, 4> SIGNALS = {{
    {LINE_RESET, 'r', "RESET"},
    {LINE_SCK, 'c', "SCK"},
    {LINE_MOSI, 'o', "MOSI"},
    {LINE_MISO, 'i', "MISO"},
}};

// No $date: the same exchange always gives the same file.
constexpr char HEADER_START[] =
    "$version lptprog simulated bench $end\n"
    "$timescale 1 us $end\n"
    "$scope module cable $end\n";
constexpr char HEADER_END[] =
    "$upscope $end\n"
    "$enddefinitions $end\n"
    "#0\n"
    "$dumpvars\n";

// Most changes are single SCK edges; a large buffer keeps the file writes rare.
constexpr std::size_t BUFFER_SIZE = 1 << 16;

}  // namespace

std::unique_ptr<VcdWriter> VcdWriter::open(const std::string& path, std::string& error)
{
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) {
        error = "cannot write \"" + path + "\": " + std::strerror(errno);
        return nullptr;
    }
    return std::make_unique<VcdWriter>(file, path);
}

VcdWriter::VcdWriter(std::FILE* file, const std::string& path) : file_(file), path_(path)
{
    if (std::setvbuf(file_, nullptr, _IOFBF, BUFFER_SIZE) != 0) write_errno_ = errno;
}

// Only reached without close() on a path that already failed; its own error adds nothing.
VcdWriter::~VcdWriter()
{
    if (file_ != nullptr) static_cast<void>(std::fclose(file_));
}

void VcdWriter::start(std::optional<std::uint8_t> lines)
{
    put(HEADER_START);
    char line[64];
    for (const Signal& signal : SIGNALS) {
        std::snprintf(line, sizeof line, "$var wire 1 %c %s $end\n", signal.code, signal.name);
        put(line);
    }
    put(HEADER_END);
    lines_ = lines.value_or(0);
    for (const Signal& signal : SIGNALS) {
        const char value = !lines ? 'x' : (*lines & signal.line) != 0 ? '1' : '0';
        const char change[] = {value, signal.code, '\n', '\0'};
        put(change);
    }
    put("$end\n");
}

void VcdWriter::record(std::uint64_t time, std::uint8_t lines)
{
    const std::uint8_t changed = lines ^ lines_;
    if (changed == 0) return;
    put_time(time);
    for (const Signal& signal : SIGNALS) {
        if ((changed & signal.line) == 0) continue;
        const char change[] = {(lines & signal.line) != 0 ? '1' : '0', signal.code, '\n', '\0'};
        put(change);
    }
    lines_ = lines;
}

bool VcdWriter::close(std::uint64_t time, std::string& error)
{
    // The end time lets a viewer show the lines up to the last port access.
    put_time(time);
    if (std::fclose(file_) != 0 && write_errno_ == 0) write_errno_ = errno;
    file_ = nullptr;
    if (write_errno_ == 0) return true;
    error = "cannot write \"" + path_ + "\": " + std::strerror(write_errno_);
    return false;
}

void VcdWriter::put(const char* text)
{
    if (std::fputs(text, file_) < 0 && write_errno_ == 0) write_errno_ = errno;
}

void VcdWriter::put_time(std::uint64_t time)
{
    if (time == last_time_) return;
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "#%llu\n", static_cast<unsigned long long>(time));
    put(stamp);
    last_time_ = time;
}

}  // namespace bench

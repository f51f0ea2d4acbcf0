// The waveform of the cable's lines as a Value Change Dump, one time step per port access.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace bench {

// The cable's four lines as one value: RESET, SCK and MOSI on their data-register bits, and MISO.
constexpr std::uint8_t LINE_RESET = 0x01;
constexpr std::uint8_t LINE_SCK = 0x02;
constexpr std::uint8_t LINE_MOSI = 0x04;
constexpr std::uint8_t LINE_MISO = 0x08;

class VcdWriter {
public:
    // Creates or truncates the file; nullptr with a reason in error when it cannot.
    static std::unique_ptr<VcdWriter> open(const std::string& path, std::string& error);
    // Writes to file, which it owns from now on; path names it in messages.
    VcdWriter(std::FILE* file, const std::string& path);
    ~VcdWriter();
    VcdWriter(const VcdWriter&) = delete;
    VcdWriter& operator=(const VcdWriter&) = delete;

    // Writes the header and the lines' values at time 0; without a cable they are unknown (x).
    void start(std::optional<std::uint8_t> lines);
    // Records the lines at `time` when any of them differs from the last value recorded.
    void record(std::uint64_t time, std::uint8_t lines);
    // Marks the end time and closes the file; false with a reason when anything failed to write.
    bool close(std::uint64_t time, std::string& error);

private:
    void put(const char* text);
    void put_time(std::uint64_t time);

    std::FILE* file_;
    const std::string path_;
    std::uint8_t lines_ = 0;
    std::uint64_t last_time_ = 0;
    int write_errno_ = 0;
};

}  // namespace bench

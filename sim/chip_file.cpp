#include "sim/chip_file.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace lptprog::sim {
namespace {

constexpr char MAGIC[] = "LPTPROG SIM CHIP";
constexpr std::size_t MAGIC_SIZE = sizeof MAGIC - 1;
constexpr std::uint8_t VERSION = 1;
constexpr std::size_t VERSION_OFFSET = MAGIC_SIZE;
constexpr std::size_t LOCK_OFFSET = VERSION_OFFSET + 1;
constexpr std::size_t FLASH_OFFSET = LOCK_OFFSET + 1;
constexpr std::size_t EEPROM_OFFSET = FLASH_OFFSET + 2 * FLASH_WORDS;
static_assert(EEPROM_OFFSET + EEPROM_BYTES == CHIP_FILE_SIZE);

// One byte more than a chip file holds, so that a longer file shows up as such.
using FileBytes = std::array<std::uint8_t, CHIP_FILE_SIZE + 1>;

std::string quoted(const std::string& path)
{
    return "\"" + path + "\"";
}

std::string system_error(const char* action, const std::string& path, int error_number)
{
    return std::string("cannot ") + action + " " + quoted(path) + ": " +
           std::strerror(error_number);
}

// Checks the whole file before the chip is touched: a damaged file is never half-loaded.
bool decode(const FileBytes& bytes, std::size_t size, const std::string& path, Chip& chip,
            std::string& error)
{
    if (size < MAGIC_SIZE || std::memcmp(bytes.data(), MAGIC, MAGIC_SIZE) != 0) {
        error = quoted(path) + " is not a chip file (it does not start with \"" + MAGIC + "\")";
        return false;
    }
    if (size > VERSION_OFFSET && bytes[VERSION_OFFSET] != VERSION) {
        error = quoted(path) + " is a chip file of version " +
                std::to_string(bytes[VERSION_OFFSET]) + "; this bench reads version 1";
        return false;
    }
    if (size != CHIP_FILE_SIZE) {
        error = quoted(path) + " is damaged (" +
                (size > CHIP_FILE_SIZE ? "longer than " + std::to_string(CHIP_FILE_SIZE)
                                       : std::to_string(size)) +
                " bytes, a chip file has " + std::to_string(CHIP_FILE_SIZE) + ")";
        return false;
    }
    const std::uint8_t lock_bits = bytes[LOCK_OFFSET];
    if ((lock_bits & ~(LOCK_LB1 | LOCK_LB2)) != 0) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02x", static_cast<unsigned>(lock_bits));
        error =
            quoted(path) + " is damaged (lock byte " + hex + " has bits other than LB1 and LB2)";
        return false;
    }
    chip.lock_bits = lock_bits;
    for (std::size_t word = 0; word < FLASH_WORDS; ++word) {
        const std::size_t at = FLASH_OFFSET + 2 * word;
        chip.flash[word] = static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
    }
    std::memcpy(chip.eeprom.data(), &bytes[EEPROM_OFFSET], EEPROM_BYTES);
    return true;
}

void encode(const Chip& chip, std::array<std::uint8_t, CHIP_FILE_SIZE>& bytes)
{
    std::memcpy(bytes.data(), MAGIC, MAGIC_SIZE);
    bytes[VERSION_OFFSET] = VERSION;
    bytes[LOCK_OFFSET] = chip.lock_bits;
    for (std::size_t word = 0; word < FLASH_WORDS; ++word) {
        const std::size_t at = FLASH_OFFSET + 2 * word;
        bytes[at] = static_cast<std::uint8_t>(chip.flash[word] & 0xFF);
        bytes[at + 1] = static_cast<std::uint8_t>(chip.flash[word] >> 8);
    }
    std::memcpy(&bytes[EEPROM_OFFSET], chip.eeprom.data(), EEPROM_BYTES);
}

}  // namespace

bool load_chip_file(const std::string& path, Chip& chip, std::string& error)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        if (errno != ENOENT) {
            error = system_error("read", path, errno);
            return false;
        }
        chip = Chip{};
        return true;
    }
    FileBytes bytes{};
    errno = 0;
    const std::size_t size = std::fread(bytes.data(), 1, bytes.size(), file);
    // A failed read that left errno unset still must not pass for a short file.
    const int read_errno = std::ferror(file) ? (errno != 0 ? errno : EIO) : 0;
    if (std::fclose(file) != 0 && read_errno == 0) {
        error = system_error("read", path, errno);
        return false;
    }
    if (read_errno != 0) {
        error = system_error("read", path, read_errno);
        return false;
    }
    return decode(bytes, size, path, chip, error);
}

bool save_chip_file(const std::string& path, const Chip& chip, std::string& error)
{
    std::array<std::uint8_t, CHIP_FILE_SIZE> bytes{};
    encode(chip, bytes);

    const std::string temporary = path + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) {
        error = system_error("write", temporary, errno);
        return false;
    }
    // Flushed and synced before the rename, so a crash leaves either the old file or the new one.
    int write_errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
        std::fflush(file) != 0 || ::fsync(fileno(file)) != 0) {
        write_errno = errno;
    }
    if (std::fclose(file) != 0 && write_errno == 0) write_errno = errno;
    if (write_errno == 0 && std::rename(temporary.c_str(), path.c_str()) == 0) return true;

    error = write_errno != 0 ? system_error("write", temporary, write_errno)
                             : system_error("replace", path, errno);
    // The temporary file is only litter now; the chip file was not touched.
    if (std::remove(temporary.c_str()) != 0 && errno != ENOENT) {
        error += " (and cannot remove " + quoted(temporary) + ")";
    }
    return false;
}

}  // namespace lptprog::sim

#include "sim/chip_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace bench {
namespace {

constexpr char MAGIC[] = "LPTPROG SIM CHIP";
constexpr std::size_t MAGIC_SIZE = sizeof MAGIC - 1;
constexpr std::size_t VERSION_OFFSET = MAGIC_SIZE;
constexpr std::size_t LOCK_OFFSET = VERSION_OFFSET + 1;

// Version 1: the AT90S8515's memories right after the lock bits.
constexpr std::uint8_t VERSION_1 = 1;
constexpr std::size_t VERSION_1_HEADER_SIZE = LOCK_OFFSET + 1;
static_assert(VERSION_1_HEADER_SIZE + 2 * FLASH_WORDS + EEPROM_BYTES == CHIP_FILE_SIZE);

// Version 3: the part, its sizes, fuses and calibration bytes before the memories.
constexpr std::uint8_t VERSION_3 = 3;
constexpr std::size_t NAME_OFFSET = LOCK_OFFSET + 1;
constexpr std::size_t NAME_SIZE = 16;
constexpr std::size_t FLASH_WORDS_OFFSET = NAME_OFFSET + NAME_SIZE;
constexpr std::size_t EEPROM_BYTES_OFFSET = FLASH_WORDS_OFFSET + 4;
constexpr std::size_t FUSE_OFFSET = EEPROM_BYTES_OFFSET + 4;
constexpr std::size_t CALIBRATION_OFFSET = FUSE_OFFSET + FUSE_BYTES;
constexpr std::size_t VERSION_3_HEADER_SIZE = CALIBRATION_OFFSET + CALIBRATION_BYTES;
static_assert(VERSION_3_HEADER_SIZE == 49);

constexpr std::size_t MAX_FILE_SIZE =
    VERSION_3_HEADER_SIZE + 2 * MAX_FLASH_WORDS + MAX_EEPROM_BYTES;

constexpr const char* FUSE_NAMES[FUSE_BYTES] = {"low", "high", "extended"};

// The AT90S8515 keeps the format it always had.
bool in_version_1(const Part& part)
{
    return &part == &default_part();
}

std::uint8_t version_of(const Part& part)
{
    return in_version_1(part) ? VERSION_1 : VERSION_3;
}

std::size_t header_size(const Part& part)
{
    return in_version_1(part) ? VERSION_1_HEADER_SIZE : VERSION_3_HEADER_SIZE;
}

std::string quoted(const std::string& path)
{
    return "\"" + path + "\"";
}

std::string hex(std::uint8_t value)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02x", static_cast<unsigned>(value));
    return text;
}

std::string system_error(const char* action, const std::string& path, int error_number)
{
    return std::string("cannot ") + action + " " + quoted(path) + ": " +
           std::strerror(error_number);
}

std::uint32_t get_u32(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16) |
           static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

void put_u32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value)
{
    for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> 8 * i);
}

// The part a version-3 header names; nullptr with the reason in error.
const Part* named_part(const std::vector<std::uint8_t>& bytes, const std::string& path,
                       std::string& error)
{
    std::size_t length = 0;
    while (length < NAME_SIZE && bytes[NAME_OFFSET + length] != 0) ++length;
    bool text = length > 0;
    for (std::size_t i = 0; i < NAME_SIZE; ++i) {
        const std::uint8_t c = bytes[NAME_OFFSET + i];
        if (i < length ? c < 0x21 || c > 0x7E : c != 0) text = false;
    }
    if (!text) {
        error = quoted(path) + " is damaged (its part name is not text)";
        return nullptr;
    }
    const std::string name(reinterpret_cast<const char*>(&bytes[NAME_OFFSET]), length);
    const Part* part = find_part(name);
    if (part == nullptr || name != part->name) {
        error = quoted(path) + " holds a part this bench does not have (\"" + name + "\")";
        return nullptr;
    }
    if (in_version_1(*part)) {
        error = quoted(path) + " is damaged (an " + name + " is kept in version 1)";
        return nullptr;
    }
    return part;
}

// Checks the fields that only version 3 has, against the part the header names.
bool check_version_3(const std::vector<std::uint8_t>& bytes, const std::string& path,
                     const Part& part, std::string& error)
{
    const std::string damaged = quoted(path) + " is damaged (";
    const std::uint32_t flash_words = get_u32(bytes, FLASH_WORDS_OFFSET);
    const std::uint32_t eeprom_bytes = get_u32(bytes, EEPROM_BYTES_OFFSET);
    if (flash_words != part.flash_words || eeprom_bytes != part.eeprom_bytes) {
        error = damaged + std::to_string(flash_words) + " flash words and " +
                std::to_string(eeprom_bytes) + " EEPROM bytes; an " + part.name + " has " +
                std::to_string(part.flash_words) + " and " + std::to_string(part.eeprom_bytes) +
                ")";
        return false;
    }
    return true;
}

// The contents after the sizes check out: lock bits, fuses and calibration bytes the part has.
bool check_contents(const std::vector<std::uint8_t>& bytes, const std::string& path,
                    const Part& part, std::string& error)
{
    const std::string damaged = quoted(path) + " is damaged (";
    const std::uint8_t lock_bits = bytes[LOCK_OFFSET];
    if (in_version_1(part)) {
        if ((lock_bits & ~(LOCK_LB1 | LOCK_LB2)) != 0) {
            error = damaged + "lock byte " + hex(lock_bits) + " has bits other than LB1 and LB2)";
            return false;
        }
        return true;
    }
    if ((lock_bits & ~part.fuses.lock_bits) != 0) {
        error = damaged + "lock byte " + hex(lock_bits) + " has bits the " + part.name +
                " does not have)";
        return false;
    }
    for (std::size_t byte = 0; byte < FUSE_BYTES; ++byte) {
        const std::uint8_t value = bytes[FUSE_OFFSET + byte];
        if ((value | part.fuses.bytes[byte].bits) != 0xFF) {
            error = damaged + FUSE_NAMES[byte] + " fuse byte " + hex(value) +
                    " programs bits the " + part.name + " does not have)";
            return false;
        }
    }
    for (std::size_t index = part.calibration.count; index < CALIBRATION_BYTES; ++index) {
        const std::uint8_t value = bytes[CALIBRATION_OFFSET + index];
        if (value != 0xFF) {
            error = damaged + "calibration byte " + std::to_string(index) + " is " + hex(value) +
                    "; an " + part.name + " has " + std::to_string(part.calibration.count) + ")";
            return false;
        }
    }
    return true;
}

void fill(const std::vector<std::uint8_t>& bytes, Chip& chip)
{
    const Part& part = chip.part();
    chip.lock_bits = bytes[LOCK_OFFSET];
    if (!in_version_1(part)) {
        for (std::size_t byte = 0; byte < FUSE_BYTES; ++byte) {
            chip.fuses[byte] = bytes[FUSE_OFFSET + byte];
        }
        for (std::size_t index = 0; index < CALIBRATION_BYTES; ++index) {
            chip.calibration[index] = bytes[CALIBRATION_OFFSET + index];
        }
    }
    std::size_t at = header_size(part);
    for (std::size_t word = 0; word < part.flash_words; ++word, at += 2) {
        chip.flash[word] = static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
    }
    for (std::size_t byte = 0; byte < part.eeprom_bytes; ++byte) chip.eeprom[byte] = bytes[at++];
}

// Checks the whole file before the chip is touched: a damaged file is never half-loaded.
bool decode(const std::vector<std::uint8_t>& bytes, std::size_t size, const std::string& path,
            Chip& chip, std::string& error)
{
    const Part& part = chip.part();
    const std::size_t expected = chip_file_size(part);
    const std::string damaged_size =
        quoted(path) + " is damaged (" +
        (size > expected ? "longer than " + std::to_string(expected) : std::to_string(size)) +
        " bytes, a chip file has " + std::to_string(expected) + ")";
    if (size < MAGIC_SIZE || std::memcmp(bytes.data(), MAGIC, MAGIC_SIZE) != 0) {
        error = quoted(path) + " is not a chip file (it does not start with \"" + MAGIC + "\")";
        return false;
    }
    if (size > VERSION_OFFSET) {
        const std::uint8_t version = bytes[VERSION_OFFSET];
        const Part* held = &default_part();
        if (version == VERSION_3) {
            if (size < VERSION_3_HEADER_SIZE) {
                error = damaged_size;
                return false;
            }
            held = named_part(bytes, path, error);
            if (held == nullptr) return false;
        } else if (version != VERSION_1) {
            error = quoted(path) + " is a chip file of version " + std::to_string(version) +
                    "; this bench reads version " + std::to_string(version_of(part));
            return false;
        }
        if (held != &part) {
            error = quoted(path) + " holds an " + held->name + ", but the bench's part is the " +
                    part.name + " (set LPTPROG_SIM_PART=" + held->name + " to use this file)";
            return false;
        }
        if (version == VERSION_3 && !check_version_3(bytes, path, part, error)) return false;
    }
    if (size != expected) {
        error = damaged_size;
        return false;
    }
    if (!check_contents(bytes, path, part, error)) return false;
    Chip loaded(part);
    fill(bytes, loaded);
    chip = loaded;
    return true;
}

std::vector<std::uint8_t> encode(const Chip& chip)
{
    const Part& part = chip.part();
    std::vector<std::uint8_t> bytes(chip_file_size(part), 0);
    std::memcpy(bytes.data(), MAGIC, MAGIC_SIZE);
    bytes[VERSION_OFFSET] = version_of(part);
    bytes[LOCK_OFFSET] = chip.lock_bits;
    if (!in_version_1(part)) {
        std::memcpy(&bytes[NAME_OFFSET], part.name, std::strlen(part.name));
        put_u32(bytes, FLASH_WORDS_OFFSET, part.flash_words);
        put_u32(bytes, EEPROM_BYTES_OFFSET, part.eeprom_bytes);
        for (std::size_t byte = 0; byte < FUSE_BYTES; ++byte) {
            bytes[FUSE_OFFSET + byte] = chip.fuses[byte];
        }
        for (std::size_t index = 0; index < CALIBRATION_BYTES; ++index) {
            bytes[CALIBRATION_OFFSET + index] = chip.calibration[index];
        }
    }
    std::size_t at = header_size(part);
    for (std::size_t word = 0; word < part.flash_words; ++word, at += 2) {
        bytes[at] = static_cast<std::uint8_t>(chip.flash[word] & 0xFF);
        bytes[at + 1] = static_cast<std::uint8_t>(chip.flash[word] >> 8);
    }
    for (std::size_t byte = 0; byte < part.eeprom_bytes; ++byte) bytes[at++] = chip.eeprom[byte];
    return bytes;
}

}  // namespace

std::size_t chip_file_size(const Part& part)
{
    return header_size(part) + 2 * part.flash_words + part.eeprom_bytes;
}

bool load_chip_file(const std::string& path, Chip& chip, std::string& error)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        if (errno != ENOENT) {
            error = system_error("read", path, errno);
            return false;
        }
        chip = Chip(chip.part());
        return true;
    }
    // One byte more than the largest chip file, so that a longer file shows up as such.
    std::vector<std::uint8_t> bytes(MAX_FILE_SIZE + 1);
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
    const std::vector<std::uint8_t> bytes = encode(chip);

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

}  // namespace bench

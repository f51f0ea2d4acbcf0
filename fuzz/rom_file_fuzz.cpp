// Fuzz target: the ROM and EEP file reader on arbitrary bytes, and the round trip of what it
// accepted through the writer and back.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "device/memory_map.h"
#include "device/part.h"
#include "fuzz/fuzz_support.h"
#include "image/byte_image.h"
#include "image/memory_image.h"
#include "image/memory_kind.h"
#include "image/rom_file.h"
#include "process/reporter.h"

namespace {

using namespace lptprog;

constexpr char INPUT_NAME[] = "input.rom";
constexpr char SAVED_NAME[] = "saved.rom";

// A pattern that no load writes by chance, so that a word the load should not touch shows.
std::uint16_t pattern_word(std::size_t address, std::uint16_t salt)
{
    return static_cast<std::uint16_t>(address * 0x9E37u ^ salt);
}

void fill_image(MemoryImage& image, std::uint16_t salt)
{
    for (std::size_t address = 0; address < MEM_IMAGE_WORDS; ++address) {
        image.words[address] = pattern_word(address, salt);
    }
}

bool write_bytes(const char* name, const std::uint8_t* data, std::size_t size)
{
    std::FILE* file = std::fopen(name, "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

bool range_is_empty(const MemoryImage& image)
{
    return image.start == EMPTY_RANGE && image.end == EMPTY_RANGE;
}

}  // namespace

// The first byte picks the kind (bit 0), debug output (bit 1) and the part whose memory the file
// must fit (bits 2 to 7, the default part at 0); the rest is the file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const fuzz::InScratchFolder folder;
    const MemoryKind kind =
        (data[0] & 0x01) != 0 ? MemoryKind::FILE_EEPROM : MemoryKind::FILE_PROGRAM;
    static const std::vector<const Part*> parts = all_parts();
    const DeviceMemory memory = device_memory(kind, *parts[(data[0] >> 2) % parts.size()]);
    const std::uint32_t last = memory.last_address();
    Reporter reporter;
    FileReports reports{reporter};
    reports.echo_lines = (data[0] & 0x02) != 0;
    fuzz::check(write_bytes(INPUT_NAME, data + 1, size - 1), "the input file can be written");

    MemoryImage image;
    fill_image(image, 0x5A5A);
    const bool loaded = read_rom_file(memory, INPUT_NAME, image, reports);
    fuzz::check(range_is_empty(image) || (image.start <= image.end && image.end <= last),
                "the range is empty or lies within the memory");
    for (std::size_t address = 0; address < MEM_IMAGE_WORDS; ++address) {
        const bool in_range =
            !range_is_empty(image) && address >= image.start && address <= image.end;
        fuzz::check(in_range || image.words[address] == pattern_word(address, 0x5A5A),
                    "the load writes no word outside its range");
    }
    if (!loaded || range_is_empty(image)) return 0;

    // What was loaded saves and loads back the same. EEPROM words are bytes by the time a save
    // writes them: it reads them from the chip.
    MemoryImage saved = image;
    if (kind == MemoryKind::FILE_EEPROM) {
        for (std::uint16_t& word : saved.words) word &= 0xFF;
    }
    reports.echo_lines = false;
    fuzz::check(write_data_file(memory, SAVED_NAME, saved, reports), "the loaded range saves");
    MemoryImage reloaded;
    fill_image(reloaded, 0xA5A5);
    fuzz::check(read_rom_file(memory, SAVED_NAME, reloaded, reports), "a saved file loads");
    fuzz::check(reloaded.start == saved.start && reloaded.end == saved.end,
                "a saved file loads with the same range");
    for (std::size_t address = saved.start; address <= saved.end; ++address) {
        fuzz::check(reloaded.words[address] == saved.words[address],
                    "a saved file loads the same words");
    }
    return 0;
}

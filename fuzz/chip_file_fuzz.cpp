// Fuzz target: the bench's chip-file loader on arbitrary bytes, and the saving of what it
// accepted.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/fuzz_support.h"
#include "sim/chip.h"
#include "sim/chip_file.h"

namespace {

using namespace lptprog;

constexpr char INPUT_NAME[] = "input.chip";
constexpr char SAVED_NAME[] = "saved.chip";

std::string read_all(const char* name)
{
    std::string bytes;
    std::FILE* file = std::fopen(name, "rb");
    if (file == nullptr) return bytes;
    for (int c = std::getc(file); c != EOF; c = std::getc(file)) bytes += static_cast<char>(c);
    std::fclose(file);
    return bytes;
}

bench::Chip marked_chip()
{
    bench::Chip chip;
    chip.flash[7] = 0x1234;
    chip.eeprom[9] = 0x56;
    chip.lock_bits = bench::LOCK_LB1;
    return chip;
}

}  // namespace

// The input is the file; an empty input stands for a file that does not exist.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fuzz::InScratchFolder folder;
    if (size > 0) {
        std::FILE* file = std::fopen(INPUT_NAME, "wb");
        fuzz::check(
            file != nullptr && std::fwrite(data, 1, size, file) == size && std::fclose(file) == 0,
            "the input file can be written");
    }
    bench::Chip chip = marked_chip();
    std::string error;
    if (!bench::load_chip_file(INPUT_NAME, chip, error)) {
        fuzz::check(chip == marked_chip(), "a refused file leaves the chip alone");
        fuzz::check(error.find("\"input.chip\"") != std::string::npos, "a refusal names the file");
        return 0;
    }
    if (size == 0) {
        fuzz::check(chip == bench::Chip{}, "a missing file gives an erased chip");
        return 0;
    }
    fuzz::check(size == bench::CHIP_FILE_SIZE, "only a file of the chip file's size loads");
    fuzz::check(bench::save_chip_file(SAVED_NAME, chip, error), "a loaded chip saves");
    fuzz::check(read_all(SAVED_NAME) == std::string(reinterpret_cast<const char*>(data), size),
                "a loaded file saves to the same bytes");
    return 0;
}

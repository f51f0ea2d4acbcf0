// Fuzz target: the ELF reader, through libelf, on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "image/byte_image.h"
#include "image/elf_file.h"

using namespace lptprog;

// The first byte picks the memory (bit 0: EEPROM); the rest is the file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const DeviceMemory& memory = (data[0] & 0x01) != 0 ? EEPROM_MEMORY : PROGRAM_MEMORY;
    const std::string file(reinterpret_cast<const char*>(data + 1), size - 1);

    std::string bytes = file;
    const ElfReadResult read = read_avr_elf(bytes, memory);
    fuzz::check(bytes == file, "the file's bytes stay as they were");
    fuzz::check(read.image.size() == memory.bytes(), "the image has one entry per byte");
    if (read.error) {
        fuzz::check(!read.error->empty(), "a refusal says why");
        fuzz::check(read.error->find('\n') == std::string::npos, "a refusal is one line");
        fuzz::check(read.image == empty_image(memory), "a refusal gives no data");
        return 0;
    }
    fuzz::check(!read.device || !read.device->empty(), "a noted device has a name");
    return 0;
}

// Fuzz target: the Intel HEX reader of lptprog-conv on arbitrary text, and the round trip of
// what it accepted through the writer and back.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "conv/byte_image.h"
#include "conv/intel_hex.h"
#include "fuzz/fuzz_support.h"

using namespace lptprog;

// The first byte picks the memory (bit 0: EEPROM); the rest is the file's text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const conv::DeviceMemory& memory =
        (data[0] & 0x01) != 0 ? conv::EEPROM_MEMORY : conv::PROGRAM_MEMORY;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    const conv::HexReadResult read = conv::read_intel_hex(text, memory);
    fuzz::check(read.image.size() == memory.bytes(), "the image has one entry per byte");
    if (read.error) {
        fuzz::check(read.error->line >= 1, "a refusal names a line");
        fuzz::check(!read.error->reason.empty(), "a refusal says why");
        return 0;
    }
    const conv::HexReadResult again =
        conv::read_intel_hex(conv::write_intel_hex(read.image), memory);
    fuzz::check(!again.error, "written HEX reads back");
    fuzz::check(again.image == read.image, "written HEX reads back the same bytes");
    return 0;
}

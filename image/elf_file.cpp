#include "image/elf_file.h"

#include <gelf.h>
#include <libelf.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "image/format_message.h"
#include "image/memory_kind.h"

namespace lptprog {

namespace {

struct ElfCloser {
    // Only read: ending the descriptor cannot lose anything.
    void operator()(Elf* elf) const { static_cast<void>(elf_end(elf)); }
};

// A loadable segment that has data in the file.
struct Segment {
    // Its place in the program header table, as readelf numbers it.
    std::size_t number;
    // Where the data is loaded: the physical address, avr-gcc's load address (LMA).
    std::uint64_t address;
    std::uint64_t offset;
    std::uint64_t size;
};

// avr-libc's start-up code names the device that the program was built for (-mmcu) in a note of
// this section, of type 1, whose owner is "AVR".
constexpr char DEVICE_NOTE_SECTION[] = ".note.gnu.avr.deviceinfo";
constexpr char DEVICE_NOTE_OWNER[] = "AVR";
constexpr GElf_Word DEVICE_NOTE_TYPE = 1;
// The descriptor's words, each 32 bits little-endian: flash start and size, SRAM start and size,
// EEPROM start and size; then the table of string offsets, whose first word is its own length in
// bytes and whose second is the offset of the device's name in the strings that follow it.
constexpr std::size_t NOTE_WORD = 4;
constexpr std::size_t NOTE_OFFSET_TABLE = 6 * NOTE_WORD;

std::uint32_t note_word(const unsigned char* bytes)
{
    return static_cast<std::uint32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16) |
           static_cast<std::uint32_t>(bytes[3]) << 24;
}

// The device's name in the note's descriptor; nothing when the descriptor is too short for it or
// the name is empty or does not end within it.
std::optional<std::string> device_in_descriptor(const unsigned char* descriptor, std::size_t size)
{
    if (size < NOTE_OFFSET_TABLE + 2 * NOTE_WORD) return std::nullopt;
    const std::uint64_t table_bytes = note_word(descriptor + NOTE_OFFSET_TABLE);
    const std::uint64_t name_offset = note_word(descriptor + NOTE_OFFSET_TABLE + NOTE_WORD);
    const std::uint64_t name = NOTE_OFFSET_TABLE + table_bytes + name_offset;
    if (table_bytes < 2 * NOTE_WORD || name >= size) return std::nullopt;
    const auto* first = reinterpret_cast<const char*>(descriptor + name);
    const auto* last = reinterpret_cast<const char*>(descriptor + size);
    const auto* end = std::find(first, last, '\0');
    if (end == last || end == first) return std::nullopt;
    return std::string(first, end);
}

// The device that avr-gcc's device note names; nothing when the file has no such note or libelf
// cannot read it, which leaves the program as good as one built before the note existed.
std::optional<std::string> noted_device(Elf* elf)
{
    std::size_t section_names = 0;
    if (elf_getshdrstrndx(elf, &section_names) != 0) return std::nullopt;
    for (Elf_Scn* section = elf_nextscn(elf, nullptr); section != nullptr;
         section = elf_nextscn(elf, section)) {
        GElf_Shdr header;
        if (gelf_getshdr(section, &header) == nullptr || header.sh_type != SHT_NOTE) continue;
        const char* name = elf_strptr(elf, section_names, header.sh_name);
        if (name == nullptr || std::strcmp(name, DEVICE_NOTE_SECTION) != 0) continue;
        Elf_Data* data = elf_getdata(section, nullptr);
        if (data == nullptr || data->d_buf == nullptr) return std::nullopt;
        const auto* bytes = static_cast<const unsigned char*>(data->d_buf);
        GElf_Nhdr note;
        std::size_t owner = 0;
        std::size_t descriptor = 0;
        for (std::size_t offset = 0, next = 0;
             (next = gelf_getnote(data, offset, &note, &owner, &descriptor)) != 0; offset = next) {
            if (note.n_type == DEVICE_NOTE_TYPE && note.n_namesz == sizeof DEVICE_NOTE_OWNER &&
                std::memcmp(bytes + owner, DEVICE_NOTE_OWNER, sizeof DEVICE_NOTE_OWNER) == 0) {
                return device_in_descriptor(bytes + descriptor, note.n_descsz);
            }
        }
    }
    return std::nullopt;
}

// Why the identification bytes are not an AVR program's; empty when they are.
std::string identification_fault(const unsigned char* ident)
{
    if (ident[EI_CLASS] != ELFCLASS32) {
        return format_message("not an AVR ELF file: ELF class %u, AVR's is 1 (ELFCLASS32, 32-bit)",
                              ident[EI_CLASS]);
    }
    if (ident[EI_DATA] != ELFDATA2LSB) {
        return format_message(
            "not an AVR ELF file: data encoding %u, AVR's is 1 (ELFDATA2LSB, little-endian)",
            ident[EI_DATA]);
    }
    if (ident[EI_VERSION] != EV_CURRENT) {
        return format_message("not an AVR ELF file: ELF version %u, AVR's is 1 (EV_CURRENT)",
                              ident[EI_VERSION]);
    }
    return "";
}

// The program headers, each copied out of the file by libelf, which also reads them when they do
// not lie on the boundary their fields need; false with the reason when it cannot read them.
bool program_headers(Elf* elf, const GElf_Ehdr& header, std::size_t file_size,
                     std::vector<GElf_Phdr>& table, std::string& reason)
{
    if (header.e_phnum == 0) return true;
    // libelf reads the whole table with the first header. elf_getphdrnum counts only the headers
    // that lie within the file, so it tells the length of a table that libelf could read.
    GElf_Phdr entry;
    std::size_t count = 0;
    if (gelf_getphdr(elf, 0, &entry) == nullptr || elf_getphdrnum(elf, &count) != 0) {
        const bool cut = header.e_phnum != PN_XNUM &&
                         header.e_phoff + header.e_phnum * sizeof(Elf32_Phdr) > file_size;
        reason = cut ? "truncated ELF file: it ends within the program headers"
                     : format_message("libelf cannot read its program headers: %s", elf_errmsg(-1));
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (gelf_getphdr(elf, static_cast<int>(i), &entry) == nullptr) {
            reason = format_message("libelf cannot read its program headers: %s", elf_errmsg(-1));
            return false;
        }
        table.push_back(entry);
    }
    return true;
}

// The loadable segments with data, in the order of the table; false with the reason when a
// segment's data ends beyond the file.
bool loadable_segments(const std::vector<GElf_Phdr>& table, std::size_t file_size,
                       std::vector<Segment>& segments, std::string& reason)
{
    for (std::size_t i = 0; i < table.size(); ++i) {
        const GElf_Phdr& header = table[i];
        if (header.p_type != PT_LOAD || header.p_filesz == 0) continue;
        // The fields come from 32 bits: their sum does not wrap.
        const std::uint64_t end = header.p_offset + header.p_filesz;
        if (end > file_size) {
            reason = format_message(
                "truncated ELF file: segment %zu's data ends at offset 0x%llx, the file at 0x%zx",
                i, static_cast<unsigned long long>(end), file_size);
            return false;
        }
        segments.push_back({i, header.p_paddr, header.p_offset, header.p_filesz});
    }
    return true;
}

// False with the reason when two segments would load data to one address.
bool apart(std::vector<Segment> segments, std::string& reason)
{
    std::sort(segments.begin(), segments.end(),
              [](const Segment& a, const Segment& b) { return a.address < b.address; });
    for (std::size_t i = 1; i < segments.size(); ++i) {
        const Segment& before = segments[i - 1];
        const Segment& after = segments[i];
        if (before.address + before.size > after.address) {
            reason = format_message("segments %zu and %zu overlap at address 0x%04llx",
                                    std::min(before.number, after.number),
                                    std::max(before.number, after.number),
                                    static_cast<unsigned long long>(after.address));
            return false;
        }
    }
    return true;
}

// Copies the memory's segments into the image; false with the reason when one lies beyond the
// memory.
bool place_segments(const std::vector<Segment>& segments, const std::string& bytes,
                    const DeviceMemory& memory, ByteImage& image, std::string& reason)
{
    const LinkedWindow linked = linked_window(memory);
    for (const Segment& segment : segments) {
        if (segment.address < linked.first || segment.address >= linked.end) continue;
        const std::uint64_t start = segment.address - linked.first;
        if (start + segment.size > memory.bytes()) {
            const std::uint64_t beyond =
                linked.first + std::max<std::uint64_t>(start, memory.bytes());
            reason = format_message("data beyond the device: address 0x%04llx, ",
                                    static_cast<unsigned long long>(beyond)) +
                     memory_holds(memory);
            return false;
        }
        for (std::uint64_t i = 0; i < segment.size; ++i) {
            image[start + i] = static_cast<std::uint8_t>(bytes[segment.offset + i]);
        }
    }
    return true;
}

}  // namespace

ElfReadResult read_avr_elf(std::string& bytes, const DeviceMemory& memory)
{
    ElfReadResult result{empty_image(memory), std::nullopt, std::nullopt};
    const auto refused = [&result, &memory](std::string reason) {
        result.image = empty_image(memory);
        result.error = std::move(reason);
        return result;
    };
    if (bytes.size() < EI_NIDENT) {
        return refused("truncated ELF file: it ends within the ELF header");
    }
    const std::string fault =
        identification_fault(reinterpret_cast<const unsigned char*>(bytes.data()));
    if (!fault.empty()) return refused(fault);
    if (bytes.size() < sizeof(Elf32_Ehdr)) {
        return refused("truncated ELF file: it ends within the ELF header");
    }

    static_cast<void>(elf_version(EV_CURRENT));
    const std::unique_ptr<Elf, ElfCloser> elf(elf_memory(bytes.data(), bytes.size()));
    GElf_Ehdr header;
    if (!elf || gelf_getehdr(elf.get(), &header) == nullptr) {
        return refused(format_message("libelf cannot read it: %s", elf_errmsg(-1)));
    }
    if (header.e_machine != EM_AVR) {
        return refused(format_message("not an AVR ELF file: machine %u, AVR's is 83 (EM_AVR)",
                                      header.e_machine));
    }
    std::vector<GElf_Phdr> table;
    std::vector<Segment> segments;
    std::string reason;
    if (!program_headers(elf.get(), header, bytes.size(), table, reason) ||
        !loadable_segments(table, bytes.size(), segments, reason) || !apart(segments, reason) ||
        !place_segments(segments, bytes, memory, result.image, reason)) {
        return refused(reason);
    }
    result.device = noted_device(elf.get());
    return result;
}

}  // namespace lptprog

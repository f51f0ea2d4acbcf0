#include "image/elf_file.h"

#include <gelf.h>
#include <libelf.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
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

// Where the memory's data lies among avr-gcc's addresses, and where the next memory begins.
struct LinkedMemory {
    std::uint64_t first;
    std::uint64_t end;
    const char* missing;
};

LinkedMemory linked_memory(const DeviceMemory& memory)
{
    if (memory.kind == MemoryKind::FILE_EEPROM) {
        return {AVR_GCC_EEPROM_ADDRESS, AVR_GCC_FUSE_ADDRESS,
                "no EEPROM data: no loadable segment at 0x810000 (.eeprom)"};
    }
    return {0, AVR_GCC_RAM_ADDRESS, "no program memory data: no loadable segment below 0x800000"};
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
// memory or none is there.
bool place_segments(const std::vector<Segment>& segments, const std::string& bytes,
                    const DeviceMemory& memory, ByteImage& image, std::string& reason)
{
    const LinkedMemory linked = linked_memory(memory);
    bool placed = false;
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
        placed = true;
    }
    if (!placed) reason = linked.missing;
    return placed;
}

}  // namespace

ElfReadResult read_avr_elf(std::string& bytes, const DeviceMemory& memory)
{
    ElfReadResult result{empty_image(memory), std::nullopt};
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
    return result;
}

}  // namespace lptprog

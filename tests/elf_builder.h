// ELF files made byte by byte for the tests: what avr-gcc links, and what no linker writes
// (other machines and classes, cut files, segments that overlap or point past the end).
#pragma once

#include <elf.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lptprog::test {

struct ElfSegment {
    ElfSegment(std::uint32_t load_address, std::string contents,
               std::uint32_t segment_type = PT_LOAD)
        : type(segment_type), address(load_address), data(std::move(contents))
    {
    }
    // For files that no linker writes: p_offset and p_filesz other than where the data lies and
    // how long it is.
    ElfSegment& at_offset(std::uint32_t value)
    {
        offset = value;
        return *this;
    }
    ElfSegment& sized(std::uint32_t value)
    {
        file_size = value;
        return *this;
    }
    // A segment of RAM data: it runs from 0x800060, where avr-gcc links .data.
    ElfSegment& of_ram()
    {
        ram = true;
        return *this;
    }

    std::uint32_t type;
    // The load address, p_paddr; the run address p_vaddr is the same unless of_ram.
    std::uint32_t address;
    std::string data;
    std::optional<std::uint32_t> offset;
    std::optional<std::uint32_t> file_size;
    bool ram = false;
};

// A section that no segment loads, such as a note.
struct ElfSection {
    std::string name;
    std::uint32_t type;
    std::string data;
};

struct ElfFile {
    unsigned char elf_class = ELFCLASS32;
    unsigned char data_encoding = ELFDATA2LSB;
    unsigned char version = EV_CURRENT;
    std::uint16_t machine = EM_AVR;
    std::vector<ElfSegment> segments;
    // With any, the file has a section header table: the null section, these, then the section
    // names.
    std::vector<ElfSection> sections;

    // The ELF header, the program headers, each segment's data, then each section's data, the
    // section names and the section headers, every field little-endian.
    std::string bytes() const
    {
        std::string file;
        const std::size_t data_start = sizeof(Elf32_Ehdr) + segments.size() * sizeof(Elf32_Phdr);
        std::size_t sections_start = data_start;
        for (const ElfSegment& segment : segments) sections_start += segment.data.size();
        std::string names(1, '\0');
        for (const ElfSection& section : sections) names += section.name + '\0';
        names += std::string(".shstrtab") + '\0';
        std::size_t headers_start = sections_start + names.size();
        for (const ElfSection& section : sections) headers_start += section.data.size();
        // The section headers' words lie on 4-byte boundaries.
        const std::size_t padding = (4 - headers_start % 4) % 4;
        headers_start += padding;

        const unsigned char ident[EI_NIDENT] = {ELFMAG0,   ELFMAG1,       ELFMAG2, ELFMAG3,
                                                elf_class, data_encoding, version};
        file.append(reinterpret_cast<const char*>(ident), EI_NIDENT);
        put16(file, ET_EXEC);
        put16(file, machine);
        put32(file, EV_CURRENT);
        put32(file, 0);  // e_entry: the reset vector
        put32(file, segments.empty() ? 0 : sizeof(Elf32_Ehdr));
        const auto section_count = static_cast<std::uint16_t>(sections.size() + 2);
        put32(file, sections.empty() ? 0 : static_cast<std::uint32_t>(headers_start));
        put32(file, 0);  // e_flags
        put16(file, sizeof(Elf32_Ehdr));
        put16(file, sizeof(Elf32_Phdr));
        put16(file, static_cast<std::uint16_t>(segments.size()));
        put16(file, sizeof(Elf32_Shdr));
        put16(file, sections.empty() ? 0 : section_count);
        put16(file, sections.empty() ? 0 : section_count - 1);

        std::size_t offset = data_start;
        for (const ElfSegment& segment : segments) {
            const auto size = static_cast<std::uint32_t>(segment.data.size());
            put32(file, segment.type);
            put32(file, segment.offset.value_or(static_cast<std::uint32_t>(offset)));
            put32(file, segment.ram ? 0x800060 : segment.address);
            put32(file, segment.address);
            put32(file, segment.file_size.value_or(size));
            put32(file, segment.file_size.value_or(size));
            put32(file, PF_R);
            put32(file, 1);
            offset += size;
        }
        for (const ElfSegment& segment : segments) file += segment.data;
        if (sections.empty()) return file;

        for (const ElfSection& section : sections) file += section.data;
        file += names;
        file += std::string(padding, '\0');
        file += std::string(sizeof(Elf32_Shdr), '\0');
        std::size_t name = 1;
        std::size_t section_offset = sections_start;
        for (const ElfSection& section : sections) {
            put_section_header(file, name, section.type, section_offset, section.data.size());
            name += section.name.size() + 1;
            section_offset += section.data.size();
        }
        put_section_header(file, name, SHT_STRTAB, section_offset, names.size());
        return file;
    }

private:
    static void put_section_header(std::string& file, std::size_t name, std::uint32_t type,
                                   std::size_t offset, std::size_t size)
    {
        put32(file, static_cast<std::uint32_t>(name));
        put32(file, type);
        put32(file, 0);  // sh_flags: not loaded
        put32(file, 0);  // sh_addr
        put32(file, static_cast<std::uint32_t>(offset));
        put32(file, static_cast<std::uint32_t>(size));
        put32(file, 0);  // sh_link
        put32(file, 0);  // sh_info
        put32(file, 1);  // sh_addralign
        put32(file, 0);  // sh_entsize
    }

    static void put16(std::string& file, std::uint32_t value)
    {
        file += static_cast<char>(value & 0xFF);
        file += static_cast<char>(value >> 8 & 0xFF);
    }
    static void put32(std::string& file, std::uint32_t value)
    {
        put16(file, value & 0xFFFF);
        put16(file, value >> 16);
    }
};

// What avr-gcc links for a program with initialised RAM and EEPROM data: .text from 0, the
// initial values of .data loaded behind it, .eeprom at 0x810000.
inline ElfFile avr_gcc_program(const std::string& text, const std::string& data,
                               const std::string& eeprom)
{
    ElfFile file;
    file.segments = {ElfSegment(0, text),
                     ElfSegment(static_cast<std::uint32_t>(text.size()), data).of_ram(),
                     ElfSegment(0x810000, eeprom)};
    return file;
}

// The note that avr-libc's start-up code puts in .note.gnu.avr.deviceinfo: owner "AVR", type 1;
// a descriptor of flash start and size, SRAM start and size, EEPROM start and size, the table
// of string offsets (its own length, then the device name's offset) and the strings, which
// begin with an empty one. The sizes are the ATmega88's.
inline std::string avr_device_note(const std::string& device)
{
    const auto words = [](std::initializer_list<std::uint32_t> values) {
        std::string bytes;
        for (const std::uint32_t value : values) {
            for (int i = 0; i < 4; ++i) bytes += static_cast<char>(value >> (8 * i) & 0xFF);
        }
        return bytes;
    };
    std::string descriptor =
        words({0, 0x2000, 0x100, 0x400, 0, 0x200, 8, 1}) + '\0' + device + std::string(2, '\0');
    const auto descriptor_size = static_cast<std::uint32_t>(descriptor.size());
    descriptor.resize((descriptor.size() + 3) / 4 * 4, '\0');
    // n_namesz counts "AVR" and its end.
    return words({4, descriptor_size, 1}) + "AVR" + '\0' + descriptor;
}

// A program as avr-gcc 5 and later link it, with the device note of the device it was built for.
inline ElfFile built_for(ElfFile file, const std::string& device)
{
    file.sections.push_back({".note.gnu.avr.deviceinfo", SHT_NOTE, avr_device_note(device)});
    return file;
}

}  // namespace lptprog::test

// ELF files made byte by byte for the tests: what avr-gcc links, and what no linker writes
// (other machines and classes, cut files, segments that overlap or point past the end).
#pragma once

#include <elf.h>

#include <cstddef>
#include <cstdint>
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

struct ElfFile {
    unsigned char elf_class = ELFCLASS32;
    unsigned char data_encoding = ELFDATA2LSB;
    unsigned char version = EV_CURRENT;
    std::uint16_t machine = EM_AVR;
    std::vector<ElfSegment> segments;

    // The ELF header, the program headers, then each segment's data, every field little-endian.
    std::string bytes() const
    {
        std::string file;
        const std::size_t data_start = sizeof(Elf32_Ehdr) + segments.size() * sizeof(Elf32_Phdr);

        const unsigned char ident[EI_NIDENT] = {ELFMAG0,   ELFMAG1,       ELFMAG2, ELFMAG3,
                                                elf_class, data_encoding, version};
        file.append(reinterpret_cast<const char*>(ident), EI_NIDENT);
        put16(file, ET_EXEC);
        put16(file, machine);
        put32(file, EV_CURRENT);
        put32(file, 0);  // e_entry: the reset vector
        put32(file, segments.empty() ? 0 : sizeof(Elf32_Ehdr));
        put32(file, 0);  // e_shoff: no section headers
        put32(file, 0);  // e_flags
        put16(file, sizeof(Elf32_Ehdr));
        put16(file, sizeof(Elf32_Phdr));
        put16(file, static_cast<std::uint16_t>(segments.size()));
        put16(file, sizeof(Elf32_Shdr));
        put16(file, 0);  // e_shnum
        put16(file, 0);  // e_shstrndx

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
        return file;
    }

private:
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

}  // namespace lptprog::test

// The cases that every part of the programmer's table runs the same on the bench (lptprog-sim)
// and through the real lptprog on the fake ppdev host, each from a chip of its own: an erase of a
// chip that holds something, a burn of three quarters of both memories, their save, the device
// codes with the part's name, words and bytes altered up to the last cell of each memory, those
// listed and the word after the last refused, by the options and by the menu's prompts; the
// menu's rows on an erased chip; and the lock bits (write protection alone programs LB1 only),
// which leave the memories as they were, and the listing after them, which warns where the part
// reads its lock byte back.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sim/chip.h"
#include "sim/part.h"
#include "tests/part_images.h"
#include "tests/program_texts.h"

namespace lptprog::test {

// One run of the program and what it must print and return.
struct PartRun {
    std::vector<std::string> args;
    std::string input;
    std::string out;
    std::string err;
    int status;
    // The chip's lock bits once the run has ended, where a later run would hide them.
    std::optional<std::uint8_t> lock_bits = std::nullopt;
};

struct PartCase {
    // The part as the programmer names it.
    const char* part;
    // In the folder the runs work in beforehand, as name and contents.
    std::vector<std::pair<std::string, std::string>> files_before;
    bench::Chip chip_before;
    // Each on the chip the one before left.
    std::vector<PartRun> runs;
    // The files the runs save, as name and contents.
    std::vector<std::pair<std::string, std::string>> files_after;
    bench::Chip chip_after;
};

// The chip's answer to -dd: its codes and the part they name. The AT90S8515's line has always
// ended with its codes.
inline std::string codes_line(const char* name, const bench::Part& part)
{
    char line[64];
    std::snprintf(line, sizeof line, "Device codes: %02x %02x %02x", part.signature[0],
                  part.signature[1], part.signature[2]);
    return std::string(line) +
           (std::string(name) == "AT90S8515" ? "" : std::string(" (") + name + ")") + "\n";
}

// Erase, burn, save, codes and the last cells by the options, then the menu's prompts for a
// listing beyond them; a word of the chip is programmed beforehand, for the erase to clear.
inline PartCase burn_case(const char* name)
{
    const bench::Part& part = *bench::find_part(name);
    const auto [flash_end, eeprom_end, last_word, last_byte] = image_ends(part);
    const std::string word = std::to_string(last_word);
    const std::string byte = std::to_string(last_byte);
    const std::string beyond = std::to_string(last_word + 1);
    PartCase c{name,
               {{"p.rom", rom_text(flash_end)}, {"e.eep", eep_text(eeprom_end, eeprom_end)}},
               bench::Chip(part),
               {},
               {{"b.rom", rom_text(flash_end)}, {"b.eep", eep_text(eeprom_end, last_byte)}},
               chip_with_image(part)};
    c.chip_before.flash[100] = 0x1234;

    std::vector<std::string> args = {"-ce", "-lp", "p.rom", "-le", "e.eep"};
    args.insert(args.end(), {"-sp", "b.rom", "-se", "b.eep", "-dd"});
    // A word inside the image that the image leaves erased, where the part's flash reaches it.
    if (ALTERED_WORD <= flash_end) {
        args.insert(args.end(), {"-ap", std::to_string(ALTERED_WORD), "4321"});
        c.chip_after.flash[ALTERED_WORD] = 0x4321;
    }
    args.insert(args.end(), {"-ap", word, "0102", "-ae", byte, "5a"});
    args.insert(args.end(), {"-dp", word, word, "-de", byte, byte, "-dp", beyond, beyond});
    c.runs.push_back(
        {args, "",
         FOUND + "Sending the chip ERASE command\n" +
             format_line("writing Flash memory (0-%u)\n", flash_end) + dots(flash_end + 1) +
             format_line("writing EEPROM memory (0-%u)\n", eeprom_end) + dots(eeprom_end + 1) +
             format_line("Program memory file b.rom written (0-%u)\n", flash_end) +
             format_line("EEPROM file b.eep written (0-%u)\n", last_byte) + codes_line(name, part) +
             format_line("\n%04x : 0102\n", last_word) + format_line("\n%03x : 5a\n", last_byte) +
             format_line("Illegal start address %u! (must be 0...%u)\n", last_word + 1, last_word),
         "", 1});

    // The menu's prompts show the part's bounds and ask again after the address beyond them.
    const std::string dp_start =
        format_line("start addressFlash memory list (0...%u) [0]: ", last_word);
    const std::string de_start =
        format_line("start addressEEPROM memory list (0...%u) [0]: ", last_byte);
    c.runs.push_back(
        {{},
         "DP\n" + beyond + "\n" + word + "\n\nDE\n" + std::to_string(last_byte + 1) + "\n",
         MENU_ENTRY + PROMPT + dp_start +
             format_line("Illegal start address %u! (must be 0...%u)\n", last_word + 1, last_word) +
             dp_start +
             format_line("ending addressFlash memory list (%u...%u) ", last_word, last_word) +
             format_line("[%u]: \n%04x : 0102\n", last_word, last_word) + PROMPT + de_start +
             format_line("Illegal start address %u! (must be 0...%u)\n", last_byte + 1, last_byte) +
             de_start,
         "",
         0});
    return c;
}

// The menu's rows on an erased chip: a word and the last EEPROM byte altered, the byte after
// the last refused and asked again, and the device codes.
inline PartCase menu_case(const char* name)
{
    const bench::Part& part = *bench::find_part(name);
    const std::uint32_t last_byte = part.eeprom_bytes - 1;
    PartCase c{name, {}, bench::Chip(part), {}, {}, bench::Chip(part)};
    c.chip_after.flash[10] = 0xABCD;
    c.chip_after.eeprom[last_byte] = 0x5a;
    const std::string eeprom_address =
        format_line("EEPROM write address (0...%u) [0]: ", last_byte);
    c.runs.push_back(
        {{},
         "AP\n10\nabcd\nAE\n" + std::to_string(last_byte + 1) + "\n" + std::to_string(last_byte) +
             "\n5a\nDD\nQ\n",
         MENU_ENTRY + PROMPT +
             format_line("Flash memory write address (0...%u) [0]: ", part.flash_words - 1) +
             "16-bit word to write (0x0...0xffff) [0x0]: " + PROMPT + eeprom_address +
             format_line("Illegal value %u! (must be 0...%u)\n", last_byte + 1, last_byte) +
             eeprom_address + "8-bit byte to write (0x0...0xff) [0x0]: " + PROMPT +
             codes_line(name, part) + PROMPT + RESET_ACTIVE,
         "",
         0});
    return c;
}

// The lock bits on a burnt chip change nothing else; only a part that reads its lock byte back
// tells at once that what a listing shows is not the chip's contents.
inline PartCase lock_case(const char* name)
{
    const bench::Part& part = *bench::find_part(name);
    PartCase c{name, {}, chip_with_image(part), {}, {}, chip_with_image(part)};
    c.chip_after.lock_bits = bench::LOCK_LB1 | bench::LOCK_LB2;
    const bool reads_lock_byte = part.protocol.instructions == bench::InstructionSet::PAGE;
    // Write protection alone programs LB1 and nothing else.
    c.runs.push_back(
        {{"-wp"}, "", FOUND + "Sent write protect bit\n", "", 0, std::uint8_t{bench::LOCK_LB1}});
    c.runs.push_back({{"-wp", "-rp", "-dp", "0", "1"},
                      "",
                      FOUND + "Sent write protect bit\nSent write protect and read protect bits\n" +
                          "\n0000 : 0000 0101\n",
                      reads_lock_byte ? READ_PROTECTED : "",
                      0});
    return c;
}

}  // namespace lptprog::test

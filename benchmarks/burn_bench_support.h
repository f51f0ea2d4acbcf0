// What the burn benchmarks share: a program's image for the whole flash, a burn's progress dots
// kept off the benchmark's own output, and a whole-flash burn through a cable of its own.
#pragma once

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <iostream>
#include <string>

#include "burn/burn.h"
#include "device/device_codes.h"
#include "device/part.h"
#include "device/programming_mode.h"
#include "image/memory_image.h"
#include "image/memory_kind.h"
#include "link/cable.h"
#include "link/exchange.h"
#include "link/link.h"
#include "port/cable_search.h"
#include "process/reporter.h"
#include "sim/chip.h"
#include "sim/part.h"

namespace lptprog::benchmarks {

// The bench's page write, and the bits of an instruction, for the floors of the burns.
constexpr double PAGE_WRITE_SECONDS = 4.5e-3;
constexpr double BITS_PER_INSTRUCTION = 32;

class QuietStdout {
public:
    QuietStdout()
    {
        std::cout.flush();
        std::fflush(stdout);
        const int null = ::open("/dev/null", O_WRONLY);
        if (null < 0) return;
        saved_ = ::dup(STDOUT_FILENO);
        if (saved_ >= 0 && ::dup2(null, STDOUT_FILENO) < 0) {
            ::close(saved_);
            saved_ = -1;
        }
        ::close(null);
    }
    ~QuietStdout()
    {
        std::fflush(stdout);
        if (saved_ < 0) return;
        ::dup2(saved_, STDOUT_FILENO);
        ::close(saved_);
    }
    QuietStdout(const QuietStdout&) = delete;
    QuietStdout& operator=(const QuietStdout&) = delete;

private:
    int saved_ = -1;
};

// A program's words over a whole flash of `words` words: every byte value comes up, 0xFF and
// 0x7F included, and no page of a page-mode part is all 0xFFFF, so none is skipped.
inline MemoryImage image_of_a_program(std::uint32_t words)
{
    MemoryImage image;
    for (std::size_t a = 0; a < words; ++a) {
        image.words[a] = static_cast<std::uint16_t>(a * 40503u + 7u);
    }
    image.start = 0;
    image.end = words - 1;
    return image;
}

// Every byte of an EEPROM of `bytes` bytes, none of them 0xFF, so that every byte is loaded.
inline MemoryImage eeprom_image(std::uint32_t bytes)
{
    MemoryImage image;
    for (std::uint32_t a = 0; a < bytes; ++a) image.words[a] = (a * 37u + 1u) % 0xFF;
    image.start = 0;
    image.end = bytes - 1;
    return image;
}

// Nanoseconds of the link's clock that one instruction takes, as the exchange makes it now.
inline std::uint64_t instruction_ns(Link& link)
{
    const std::uint64_t start = link.now_ns();
    send_instruction(link, READ_DEVICE_CODE, 0x00, 0x00, 0x00);
    return link.now_ns() - start;
}

// A host without parallel ports, beside a cable of a board's own.
class NoPorts final : public CableSearch {
public:
    Cable* probe(int, std::string&) override { return nullptr; }
};

// The cable found as LPT1, the chip (`chip`, the target behind it) entered and erased, then a
// program burnt over part's whole flash and compared with the chip; `before_burn` runs just before
// the burn, to take the counters' starting values. A step that fails ends the run with its error.
inline void burn_whole_flash(benchmark::State& state, CableSearch& search, const Part& part,
                             const bench::Chip& chip, const std::function<void()>& before_burn)
{
    Reporter reporter;
    Link link(search, reporter, "lptprog");
    link.lpt_number = 1;
    const QuietStdout quiet;
    if (!find_cable(link)) state.SkipWithError("no cable");
    if (!enable_programming(link, codes_entering_without_echo()) ||
        !chip_erase(link, part.waits.erase_us, codes_entering_without_echo()))
        state.SkipWithError("no chip");
    const MemoryImage burnt = image_of_a_program(part.flash_words);
    before_burn();
    if (!burn_memory(link, part, EepromWrite::EVERY_BYTE, MemoryKind::FILE_PROGRAM, burnt))
        state.SkipWithError("the burn failed");
    for (std::size_t a = 0; a < part.flash_words; ++a) {
        if (chip.flash[a] != burnt.words[a]) state.SkipWithError("the chip differs");
    }
}

// An ATtiny85 on its 8 MHz RC oscillator, divided by 8 as it leaves the factory for `clock_hz`
// 1 MHz, undivided for 8 MHz.
inline bench::Chip attiny85_on(std::uint64_t clock_hz)
{
    bench::Chip chip(*bench::find_part("ATtiny85"));
    chip.fuses[bench::FUSE_LOW] = clock_hz >= 8'000'000 ? 0xE2 : 0x62;
    return chip;
}

// The instructions of a page-mode burn's page: a load of each byte and the commit, then a read of
// each byte.
inline double instructions_per_page(const Part& part)
{
    return 4.0 * part.page_words + 1;
}

// The exchanges a page needs at the least with `batch` instructions to one: its loads and commit,
// then its read-back.
inline double exchanges_per_page(const Part& part, std::size_t batch)
{
    const std::size_t loads = 2 * part.page_words + 1;
    const std::size_t reads = 2 * part.page_words;
    return static_cast<double>((loads + batch - 1) / batch + (reads + batch - 1) / batch);
}

}  // namespace lptprog::benchmarks

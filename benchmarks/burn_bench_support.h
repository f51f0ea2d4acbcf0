// What the burn benchmarks share: a program's image for the whole flash, and a burn's progress
// dots kept off the benchmark's own output.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iostream>

#include "image/memory_image.h"

namespace lptprog::benchmarks {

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

}  // namespace lptprog::benchmarks

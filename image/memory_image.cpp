#include "image/memory_image.h"

#include <algorithm>
#include <iterator>

namespace lptprog {

std::uint16_t mem_image[MEM_IMAGE_WORDS];
std::uint16_t mem_start = 0;
std::uint16_t mem_end = 0;

void clear_mem_image()
{
    std::fill(std::begin(mem_image), std::end(mem_image), 0xFFFF);
    mem_start = 0;
    mem_end = 0;
}

}  // namespace lptprog

#include "image/memory_image.h"

#include <algorithm>
#include <iterator>

namespace lptprog {

MemoryImage::MemoryImage()
{
    std::fill(std::begin(words), std::end(words), 0xFFFF);
}

}  // namespace lptprog

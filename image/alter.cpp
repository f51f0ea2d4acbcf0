#include "image/alter.h"

#include "image/burn.h"

namespace lptprog {

std::int16_t alter_image_word(Link& link, std::int16_t kind, MemoryImage& image,
                              std::uint16_t address, std::uint16_t value)
{
    image.words[address] = value;
    return write_image_word(link, kind, address, value) ? 1 : 0;
}

}  // namespace lptprog

#include "burn/alter.h"

#include "burn/burn.h"

namespace lptprog {

bool alter_image_word(Link& link, const Part& part, EepromWrite eeprom_write, MemoryKind kind,
                      MemoryImage& image, std::uint16_t address, std::uint16_t value)
{
    image.words[address] = value;
    return write_image_word(link, part, eeprom_write, kind, address, value);
}

}  // namespace lptprog

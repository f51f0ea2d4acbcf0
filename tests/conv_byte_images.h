// Byte images for the lptprog-conv tests, from the addresses and values a file gives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "image/byte_image.h"

namespace lptprog::test {

using Bytes = std::vector<std::pair<std::size_t, std::uint8_t>>;

inline ByteImage image_of(const DeviceMemory& memory, const Bytes& bytes)
{
    ByteImage image = empty_image(memory);
    for (const auto& [address, value] : bytes) image[address] = value;
    return image;
}

}  // namespace lptprog::test

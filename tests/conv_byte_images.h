// Byte images for the lptprog-conv tests, from the addresses and values a file gives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "conv/byte_image.h"

namespace lptprog::test {

using Bytes = std::vector<std::pair<std::size_t, std::uint8_t>>;

inline conv::ByteImage image_of(const conv::DeviceMemory& memory, const Bytes& bytes)
{
    conv::ByteImage image = conv::empty_image(memory);
    for (const auto& [address, value] : bytes) image[address] = value;
    return image;
}

}  // namespace lptprog::test

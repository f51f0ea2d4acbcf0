// The units that clock rates are written in.
#pragma once

#include <cstdint>

namespace lptprog {

constexpr std::uint64_t KHZ = 1'000;
constexpr std::uint64_t MHZ = 1'000'000;

}  // namespace lptprog

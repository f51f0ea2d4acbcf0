// Defects the target can be built with.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>

namespace bench {

// Addresses of cells, few of them among as many as 65536.
class AddressSet {
public:
    AddressSet& set(std::size_t address)
    {
        addresses_.insert(address);
        return *this;
    }
    bool operator[](std::size_t address) const { return addresses_.count(address) != 0; }
    bool none() const { return addresses_.empty(); }

    // The same addresses as the set bits of cells.
    template <std::size_t N>
    bool operator==(const std::bitset<N>& cells) const
    {
        if (cells.count() != addresses_.size()) return false;
        for (const std::size_t address : addresses_) {
            if (address >= N || !cells[address]) return false;
        }
        return true;
    }

private:
    std::set<std::size_t> addresses_;
};

struct TargetFaults {
    // The programming-enable attempt (1 to 8) after a RESET falling edge that first succeeds.
    int sync_attempt = 1;
    // Flash words and EEPROM bytes that never change.
    AddressSet stuck_flash;
    AddressSet stuck_eeprom;
    // The device codes the chip answers in place of its part's: a chip the programmer's table
    // does not know that is programmed like this part.
    std::optional<std::array<std::uint8_t, 3>> device_codes;
    // How long the flash and EEPROM write cycles take, in percent of the part's time: a chip whose
    // self-timed writes run slower than its datasheet's wait.
    std::uint32_t write_cycle_percent = 100;

    // The time of a flash or EEPROM write cycle whose part takes part_time.
    std::uint32_t write_cycle(std::uint32_t part_time) const
    {
        return static_cast<std::uint32_t>(std::uint64_t{part_time} * write_cycle_percent / 100);
    }
};

}  // namespace bench

// Reading the bench's waveform (a VCD file) back in the tests.
#pragma once

#include <sstream>
#include <string>

namespace lptprog::test {

// The level that the waveform shows last for `signal` ('0', '1' or 'x'); '?' when it has none.
inline char final_level(const std::string& vcd, const std::string& signal)
{
    std::istringstream lines(vcd);
    std::string line;
    std::string code;
    char level = '?';
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string var, wire, width, id, name;
        if (words >> var >> wire >> width >> id >> name && var == "$var" && name == signal) {
            code = id;
        } else if (!code.empty() && line.size() == 1 + code.size() && line.substr(1) == code) {
            level = line[0];
        }
    }
    return level;
}

}  // namespace lptprog::test

// Table-driven tests that run each case with both deliverables' EEPROM setting: as lptprog writes
// EEPROM bytes and as lptprog-ee does.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "device/prog_mem_byte.h"

namespace lptprog::test {

// The parameters of such a test: Combine(ValuesIn(cases), EEPROM_SETTINGS).
inline const auto EEPROM_SETTINGS =
    ::testing::Values(EepromWrite::EVERY_BYTE, EepromWrite::SKIP_EQUAL);

// The program whose setting a test runs with.
inline std::string program_with(EepromWrite eeprom_write)
{
    return eeprom_write == EepromWrite::SKIP_EQUAL ? "lptprog_ee" : "lptprog";
}

// Names the instances of a test over EEPROM_SETTINGS alone.
struct ProgramName {
    std::string operator()(const ::testing::TestParamInfo<EepromWrite>& param_info) const
    {
        return program_with(param_info.param);
    }
};

// The case's `name`, then the program whose setting it runs with.
struct CaseAndProgramName {
    template <typename Case>
    std::string operator()(
        const ::testing::TestParamInfo<std::tuple<Case, EepromWrite>>& param_info) const
    {
        return std::string(std::get<0>(param_info.param).name) + "_" +
               program_with(std::get<1>(param_info.param));
    }
};

}  // namespace lptprog::test

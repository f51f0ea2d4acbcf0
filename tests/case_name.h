// Names the instances of a table-driven test after the `name` field of their case.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace lptprog::test {

struct CaseName {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& param_info) const
    {
        return param_info.param.name;
    }
};

}  // namespace lptprog::test

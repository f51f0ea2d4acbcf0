// Files that some tests read from outside the source tree: the Intel HEX corpus of public
// projects lies beside the clone in CI and on the developers' machines, not in a user's clone.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace lptprog::test {

// Empty where `dir` exists; otherwise the reason for the calling test to skip (GTEST_SKIP), naming
// where the files belong. With LPTPROG_REQUIRE_CORPUS=1 (CI) a missing folder also fails the test.
inline std::string missing_outside_dir(const std::string& dir)
{
    if (std::filesystem::is_directory(dir)) return "";
    const std::string reason = dir +
                               " is missing: these files lie there, beside the source tree, "
                               "in CI and on the developers' machines; put them there to run "
                               "this test";
    const char* required = std::getenv("LPTPROG_REQUIRE_CORPUS");
    if (required != nullptr && std::string(required) == "1") ADD_FAILURE() << reason;
    return reason;
}

}  // namespace lptprog::test

// The bench's settings read from a map standing in for the process environment.
#pragma once

#include <map>
#include <string>

#include "sim/config.h"

namespace lptprog::test {

using Environment = std::map<std::string, std::string>;

inline bool parse(const Environment& environment, bench::BenchConfig& config, std::string& error)
{
    const bench::EnvLookup lookup = [&environment](const char* name) -> const char* {
        const auto found = environment.find(name);
        return found == environment.end() ? nullptr : found->second.c_str();
    };
    return bench::parse_bench_config(lookup, config, error);
}

}  // namespace lptprog::test

// Runs a built program in a child process with arguments, standard input and environment, and
// returns what it wrote and how it ended.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace lptprog::test {

struct RunResult {
    std::string out;
    std::string err;
    // The exit status, or 128 + the signal number when a signal ended the child.
    int status = -1;
    // The signal that ended the child, 0 when it exited.
    int signal = 0;
};

// Sends `signal` to the child as soon as its standard output ends with `prompt`; its standard
// input stays open after the given input, so the child waits there as at a terminal. A child that
// has not ended 20 s after its start is killed with SIGKILL.
struct Interrupt {
    std::string prompt;
    int signal = 0;
};

// The child sees the parent's environment without any LPTPROG_SIM_* variable, plus `env`.
// It runs in `work_dir` when that is not empty.
RunResult run_program(const std::string& executable, const std::vector<std::string>& args,
                      const std::string& input = "",
                      const std::vector<std::pair<std::string, std::string>>& env = {},
                      const std::string& work_dir = "", const Interrupt& interrupt = {});

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& contents);

}  // namespace lptprog::test

#include "tests/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "tests/scratch_folder.h"

extern char** environ;

namespace lptprog::test {

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::string& path, const std::string& contents)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
    if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

RunResult run_program(const std::string& executable, const std::vector<std::string>& args,
                      const std::string& input,
                      const std::vector<std::pair<std::string, std::string>>& env,
                      const std::string& work_dir, const Interrupt& interrupt)
{
    ScratchFolder io;
    write_file(io.file("in"), input);
    // With a signal to send at a prompt, the child's input and output are pipes: its prompt
    // reaches this process as it is written, with no polling of a file.
    int input_pipe[2] = {-1, -1};
    int output_pipe[2] = {-1, -1};
    if (interrupt.signal != 0 &&
        (pipe2(input_pipe, O_CLOEXEC) != 0 || pipe2(output_pipe, O_CLOEXEC) != 0)) {
        throw std::runtime_error("pipe failed");
    }

    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (std::strncmp(*entry, "LPTPROG_SIM_", 12) != 0) environment.emplace_back(*entry);
    }
    for (const auto& [name, value] : env) environment.push_back(name + "=" + value);

    std::vector<char*> argv{const_cast<char*>(executable.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        const int in =
            interrupt.signal != 0 ? input_pipe[0] : open(io.file("in").c_str(), O_RDONLY);
        const int out = interrupt.signal != 0
                            ? output_pipe[1]
                            : open(io.file("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(io.file("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 ||
            dup2(err, 2) < 0) {
            _exit(126);
        }
        if (!work_dir.empty() && chdir(work_dir.c_str()) != 0) _exit(126);
        execve(executable.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    int wait_status = 0;
    if (interrupt.signal != 0) {
        close(input_pipe[0]);
        close(output_pipe[1]);
        const bool written =
            write(input_pipe[1], input.data(), input.size()) == static_cast<ssize_t>(input.size());
        // Input stays open until the child has closed its output (it has ended) or 20 s have
        // passed; then a child still running is killed, so that one that did not end on the
        // signal shows as killed by SIGKILL, never as ended by the end of input, which a pending
        // signal turns into the same status.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::string out;
        bool signalled = false;
        bool ended = false;
        while (written && !ended) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd output{output_pipe[0], POLLIN, 0};
            if (left.count() <= 0 || poll(&output, 1, static_cast<int>(left.count())) <= 0) break;
            char chunk[4096];
            const ssize_t got = read(output_pipe[0], chunk, sizeof chunk);
            ended = got <= 0;
            if (got > 0) out.append(chunk, static_cast<std::size_t>(got));
            if (!signalled && out.size() >= interrupt.prompt.size() &&
                out.compare(out.size() - interrupt.prompt.size(), std::string::npos,
                            interrupt.prompt) == 0) {
                signalled = kill(child, interrupt.signal) == 0;
            }
        }
        if (!ended) kill(child, SIGKILL);
        close(input_pipe[1]);
        close(output_pipe[0]);
        if (waitpid(child, &wait_status, 0) != child) throw std::runtime_error("waitpid failed");
        write_file(io.file("out"), out);
    } else if (waitpid(child, &wait_status, 0) != child) {
        throw std::runtime_error("waitpid failed");
    }

    RunResult result;
    result.out = read_file(io.file("out"));
    result.err = read_file(io.file("err"));
    result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
    result.signal = WIFSIGNALED(wait_status) ? WTERMSIG(wait_status) : 0;
    return result;
}

}  // namespace lptprog::test

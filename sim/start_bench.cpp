#include <cstdio>
#include <cstdlib>

#include "sim/bench.h"

namespace bench {
namespace {

// Owns the bench for the whole run and writes its files back at the very end.
class ProgramBench {
public:
    explicit ProgramBench(const char* prog_name) : prog_name_(prog_name), bench_(open_or_exit()) {}
    ProgramBench(const ProgramBench&) = delete;
    ProgramBench& operator=(const ProgramBench&) = delete;

    ~ProgramBench()
    {
        std::string error;
        if (!bench_->finish(error)) report(error);
    }

    Bench& bench() { return *bench_; }

private:
    std::unique_ptr<Bench> open_or_exit() const
    {
        BenchConfig config;
        std::string error;
        const EnvLookup environment = [](const char* name) { return std::getenv(name); };
        std::unique_ptr<Bench> bench;
        if (parse_bench_config(environment, config, error)) bench = Bench::open(config, error);
        if (!bench) {
            report(error);
            std::exit(1);
        }
        return bench;
    }

    // Diagnostics of the bench go to standard error; a failed report has nowhere else to go.
    void report(const std::string& error) const
    {
        static_cast<void>(std::fprintf(stderr, "%s: %s\n", prog_name_.c_str(), error.c_str()));
    }

    const std::string prog_name_;
    std::unique_ptr<Bench> bench_;
};

}  // namespace

lptprog::Port& start_bench(const char* prog_name)
{
    // A function-local static is destroyed after every exit handler registered once it exists,
    // so the program's last port writes reach the target before the chip file is saved.
    static ProgramBench program_bench(prog_name);
    return program_bench.bench();
}

}  // namespace bench

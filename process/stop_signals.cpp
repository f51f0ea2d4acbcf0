#include "process/stop_signals.h"

#include <csignal>

namespace lptprog {
namespace {

constexpr int STOP_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// At namespace scope because the handler can reach nothing else: what it records, what ends the
// program when it is seen, and whether the program is ending already. One of each per process.
volatile std::sig_atomic_t pending_signal = 0;
StopFunction stop_function = nullptr;
// exit() must run only once: a second call from the exit handler's own port accesses would be
// undefined behaviour.
bool program_ending = false;

extern "C" void record_signal(int signal)
{
    pending_signal = signal;
}

}  // namespace

void install_stop_signals(StopFunction stop)
{
    stop_function = stop;
    struct sigaction action {};
    action.sa_handler = record_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    for (const int signal : STOP_SIGNALS) sigaction(signal, &action, nullptr);
}

void stop_if_signalled()
{
    const int signal = pending_signal;
    if (signal == 0 || program_ending || stop_function == nullptr) return;
    program_ending = true;
    stop_function(128 + signal);
}

void mark_program_ending()
{
    program_ending = true;
}

}  // namespace lptprog

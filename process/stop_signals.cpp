#include "process/stop_signals.h"

#include <poll.h>
#include <signal.h>

#include <cerrno>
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

sigset_t stop_signal_set()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : STOP_SIGNALS) sigaddset(&set, signal);
    return set;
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

void wait_for_input(int fd)
{
    const sigset_t stops = stop_signal_set();
    for (;;) {
        // Checking the flag and then blocking in a wait leaves a gap: a signal that lands between
        // the two only sets the flag, and the wait goes on until the next line comes. So the stop
        // signals are blocked around the check, where one that arrives stays pending, and ppoll
        // unblocks them for the wait alone, in one step with entering it: a pending signal is
        // delivered there at once and ends the wait with EINTR.
        sigset_t outside;
        pthread_sigmask(SIG_BLOCK, &stops, &outside);
        int ready = 0;
        int error = 0;
        if (pending_signal == 0) {
            sigset_t during = outside;
            for (const int signal : STOP_SIGNALS) sigdelset(&during, signal);
            pollfd input = {fd, POLLIN, 0};
            ready = ppoll(&input, 1, nullptr, &during);
            error = errno;
        }
        pthread_sigmask(SIG_SETMASK, &outside, nullptr);
        stop_if_signalled();
        // Another signal's handler interrupts the wait too: it goes on.
        if (ready >= 0 || error != EINTR) return;
    }
}

void mark_program_ending()
{
    program_ending = true;
}

}  // namespace lptprog

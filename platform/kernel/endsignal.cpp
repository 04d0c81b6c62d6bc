// The end of the session by a signal.  On Linux a program is told to end by
// SIGTERM (the desktop logging out, kill), SIGHUP (its terminal closed) or
// SIGINT (Ctrl+C in that terminal); the original platform told it by
// WM_ENDSESSION.  The handler only notes the signal and writes a byte to a
// pipe that every wait of the message loop watches, so that a signal that
// comes just before the wait begins cuts it short all the same; the loop
// sees the signal at its next look, sends
// WM_ENDSESSION to every top-level window as Windows did when it really
// ended, and the program then ends as that signal ends it.  A second signal
// before that ends it at once.
#include "kernel/kernelint.h"
#include "plat/kernel.h"

#include <csignal>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT};

volatile sig_atomic_t pending;   // the signal not yet taken by the loop
volatile sig_atomic_t ending;    // taken: the windows are being told
int wake[2] = {-1, -1};          // readable once a signal has come

void OnEndSignal(int sig) {
    if (pending || ending) {
        signal(sig, SIG_DFL);
        raise(sig);
        return;
    }
    pending = sig;
    const int saved = errno;
    if (wake[1] >= 0 && write(wake[1], "", 1) < 0) {}
    errno = saved;
}

}  // namespace

namespace plat {

void EndSessionOnSignals() {
    struct sigaction action {};
    if (wake[0] < 0 && pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) wake[0] = wake[1] = -1;
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    for (int sig : kEndSignals) {
        // A signal the program was started to ignore (nohup) stays ignored.
        struct sigaction before {};
        if (sigaction(sig, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        sigaction(sig, &action, nullptr);
    }
}

int TakeEndSignal() {
    int sig = pending;
    if (sig) {
        ending = 1;
        pending = 0;
    }
    return sig;
}

bool EndSignalTaken() { return ending != 0; }

int EndSignalWaitFd() { return wake[0]; }

void EndBySignal(int sig) {
    signal(sig, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
    _exit(128 + sig);
}

}  // namespace plat

// The stack watch: an alternate signal stack and a SIGSEGV handler that
// tells an overflow of the main thread's stack (a fault within 1 MB below
// its lowest address) from other faults.
#include "plat/kernel.h"

#include <csignal>
#include <cstdint>
#include <pthread.h>
#include <ucontext.h>

namespace {

uintptr_t stackLowest;
void (*overflowHandler)(uintptr_t);
struct sigaction previousAction;
alignas(16) char faultStack[1 << 20];

uintptr_t FaultingCode(void* context)
{
#if defined(__x86_64__)
    return uintptr_t(static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return uintptr_t(static_cast<ucontext_t*>(context)->uc_mcontext.pc);
#else
    (void)context;
    return 0;
#endif
}

void OnMemoryFault(int, siginfo_t* info, void* context)
{
    constexpr uintptr_t zone = 1 << 20;
    uintptr_t at = uintptr_t(info->si_addr);
    if (stackLowest && at + zone >= stackLowest && at < stackLowest + zone)
        overflowHandler(FaultingCode(context));
    // Returning repeats the fault under the earlier handler.
    sigaction(SIGSEGV, &previousAction, nullptr);
}

}  // namespace

namespace plat {

bool WatchStackOverflow(void (*onOverflow)(uintptr_t codeAddress))
{
#if defined(__SANITIZE_ADDRESS__)
    (void)onOverflow;
    return false;
#else
    if (stackLowest) return true;
    if (!onOverflow) return false;
    pthread_attr_t attr;
    void* base = nullptr;
    size_t size = 0;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return false;
    int got = pthread_attr_getstack(&attr, &base, &size);
    pthread_attr_destroy(&attr);
    if (got != 0 || !base) return false;
    stack_t alternate{};
    alternate.ss_sp = faultStack;
    alternate.ss_size = sizeof faultStack;
    if (sigaltstack(&alternate, nullptr) != 0) return false;
    overflowHandler = onOverflow;
    struct sigaction action{};
    action.sa_sigaction = OnMemoryFault;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    if (sigaction(SIGSEGV, &action, &previousAction) != 0) return false;
    stackLowest = uintptr_t(base);
    return true;
#endif
}

}  // namespace plat

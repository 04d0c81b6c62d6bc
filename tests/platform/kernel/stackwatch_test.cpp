// The stack watch: an overflow of the main stack reaches the handler with
// the failing code's address; other faults keep their earlier handler.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <unistd.h>

#include "plat/kernel.h"

namespace {

// Being volatile, it is read afresh at each level, so the compiler cannot assume that
// RecurseDeeply never returns.
volatile bool recursionGoesOn = true;

[[gnu::noinline]] int RecurseDeeply(int depth)
{
    volatile char frame[4096];
    frame[0] = char(depth);
    if (!recursionGoesOn) return frame[0];
    // The addition after the call keeps it from being a tail call, so each level holds its own
    // 4096-byte frame until the stack runs out.
    return RecurseDeeply(depth + 1) + frame[0];
}

void ReportOverflow(uintptr_t code)
{
    std::fprintf(stderr, "overflow at %s\n", code ? "code" : "nothing");
    // Status 3 tells this handler apart from 1, a watch that did not start, and 4, the earlier
    // SIGSEGV handler.
    _exit(3);
}

}  // namespace

TEST(StackWatch, OverflowCallsTheHandlerWithTheCodeAddress)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reports overflows itself";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (!plat::WatchStackOverflow(ReportOverflow)) _exit(1);
            RecurseDeeply(0);
        },
        ::testing::ExitedWithCode(3), "overflow at code");
}

TEST(StackWatch, OtherFaultsGoToTheEarlierHandler)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer handles faults itself";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The SIGSEGV handler has to be in place before the watch starts, or it would not be the
    // earlier one.
    EXPECT_EXIT(
        {
            std::signal(SIGSEGV, [](int) { _exit(4); });
            if (!plat::WatchStackOverflow(ReportOverflow)) _exit(1);
            *static_cast<volatile int*>(nullptr) = 1;
        },
        ::testing::ExitedWithCode(4), "");
}

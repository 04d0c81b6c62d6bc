// The summary table of the benchmarks shows each aim as it was given.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "bench/benchtext.h"

// Points VJ_BENCH_TABLE at a temporary file, has TableRow write one row per case and compares the
// line read back. Ratios appear with two decimals, the verdict is yes or NO, and an aim of 0 gives
// dashes for both aim and verdict.
TEST(BenchTable, RowShowsTheAimAsGiven)
{
    char path[] = "/tmp/vjbenchtableXXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    setenv("VJ_BENCH_TABLE", path, 1);
    struct Case {
        double ratio, aim;
        const char* shown;
    };
    const Case cases[] = {
        {1.12, 1.15, "1.12\t<= 1.15\tyes"}, {1.14, 1.1, "1.14\t<= 1.1\tNO"}, {1.9, 2.0, "1.90\t<= 2.0\tyes"},
        {0.3, 0.5, "0.30\t<= 0.5\tyes"},    {1.0, 0, "1.00\t-\t-"},          {1.2, 1.125, "1.20\t<= 1.125\tNO"},
    };
    for (const Case& c : cases) {
        // Opening for writing empties the file, so the first line read below belongs to this case
        // and not an earlier one.
        FILE* f = std::fopen(path, "w");
        ASSERT_TRUE(f);
        std::fclose(f);
        benchtext::TableRow("area", "a / b", "1 s", "2 s", c.ratio, c.aim);
        char line[256] = "";
        f = std::fopen(path, "r");
        ASSERT_TRUE(f);
        ASSERT_TRUE(std::fgets(line, sizeof line, f));
        std::fclose(f);
        EXPECT_EQ(std::string(line), std::string("area\ta / b\t1 s\t2 s\t") + c.shown + "\n") << c.aim;
    }
    unsetenv("VJ_BENCH_TABLE");
    unlink(path);
}

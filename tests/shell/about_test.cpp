// The about box's table of module markers and its build number.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "shell/about.h"

// The table holds each module's own marker once, the error log's among
// them, and the build number is the sum of their versions.
TEST(AboutBox, BuildNumberSumsTheVersionsOfEveryModulesMarker)
{
    std::set<std::string> seen;
    unsigned long sum = 0;
    int count = 0;
    for (const char* marker; (marker = ModuleMarker(count)); count++) {
        char name[64];
        unsigned long version = 0;
        ASSERT_EQ(std::sscanf(marker, "@(#)%63s version=%lu", name, &version), 2) << marker;
        EXPECT_TRUE(seen.insert(name).second) << "twice: " << name;
        sum += version;
    }
    EXPECT_GT(count, 100);
    EXPECT_EQ(ModuleMarker(-1), nullptr);
    EXPECT_TRUE(seen.count("errorlog.cpp"));
    EXPECT_TRUE(seen.count("about.cpp"));
    EXPECT_EQ(BuildNumber(), sum);
    EXPECT_GE(sum, 299u + (count - 1));
}

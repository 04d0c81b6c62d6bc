// The about box's table of module markers and its build number.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <strings.h>
#include <vector>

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

#include "shellfixture.h"
#include "shell/about.rh"

// The dialog shows the version with the build number and the four memory
// figures; a figure is written again only when it changed, or after the
// remembered values were reset.
TEST_F(ShellTest, AboutBoxShowsVersionAndMemoryFigures)
{
    DefaultFiles();
    ASSERT_EQ(Start({}), INIT_RUN);
    std::string userBefore, userAfterUpdate, userAfterReset;
    LRESULT hit = 0;
    answer = [&](const std::string&) {
        HWND dialog = GetActiveWindow();
        char text[200];
        SetDlgItemText(dialog, IDC_ABOUT_USER, "x");
        UpdateMemoryFigures(dialog);
        GetDlgItemText(dialog, IDC_ABOUT_USER, text, sizeof text);
        userAfterUpdate = text;
        UpdateMemoryFigures(0);
        UpdateMemoryFigures(dialog);
        GetDlgItemText(dialog, IDC_ABOUT_USER, text, sizeof text);
        userAfterReset = text;
        hit = SendDlgItemMessage(dialog, IDC_ABOUT_EYES, WM_NCHITTEST, 0, 0);
        plat::HeadlessKey(VK_RETURN);
    };
    VersionDialog(nullptr);
    ASSERT_EQ(captions.size(), 1u);
    EXPECT_NE(captions[0].find("バージョン情報"), std::string::npos);
    char build[64];
    std::snprintf(build, sizeof build, "Version5.0A (Build %lu)", BuildNumber());
    EXPECT_NE(texts[0].find(build), std::string::npos) << texts[0];
    for (const char* figure : {"1M以下のメモリ ", "メモリ ", "USER ", "GDI  "})
        EXPECT_NE(texts[0].find(figure), std::string::npos) << figure;
    EXPECT_EQ(userAfterUpdate, "x");
    EXPECT_EQ(userAfterReset.rfind("USER ", 0), 0u) << userAfterReset;
    EXPECT_EQ(hit, HTCAPTION);  // a press on the icon drags it
}

// Every text of the about box fits its field, the libraries' versions too.
TEST_F(ShellTest, AboutBoxTextsFitTheirFields)
{
    DefaultFiles();
    ASSERT_EQ(Start({}), INIT_RUN);
    std::string libraries;
    std::vector<std::string> cut;
    answer = [&](const std::string&) {
        HWND dialog = GetActiveWindow();
        char text[200] = "";
        GetDlgItemText(dialog, IDC_ABOUT_LIBRARIES, text, sizeof text);
        libraries = text;
        for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            char name[16] = "";
            GetClassName(c, name, sizeof name);
            if (strcasecmp(name, "Static") != 0 || !GetWindowText(c, text, sizeof text)) continue;
            RECT r{};
            GetClientRect(c, &r);
            if (shelltest::TextWidthIn(c, text) > r.right) cut.push_back(text);
        }
        plat::HeadlessKey(VK_RETURN);
    };
    VersionDialog(nullptr);
    EXPECT_NE(libraries.find("Macro Version"), std::string::npos) << libraries;
    EXPECT_NE(libraries.find("dictionary"), std::string::npos) << libraries;
    EXPECT_TRUE(cut.empty()) << cut.front();
}

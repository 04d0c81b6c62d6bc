// Colour items and schemes read from and written to the colour sections.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "display/colors.h"
#include "textstore/profile.h"
#include "textstore/settings.h"

namespace {

// Loads colour settings from a temporary profile and checks the global tables they end up in.
// Write stores the text and opens it as a Profile, which a test hands to LoadColorSettings and
// closes before it looks at the colours; Read returns the file's bytes after a save. The tables
// are shared by the tests, so SetUp selects scheme 0 and TearDown frees the settings and removes
// the file.
class ColorsTest : public ::testing::Test {
protected:
    std::string path;
    void SetUp() override
    {
        // mkstemp replaces the X characters in place, so the template has to be a writable array.
        char tmpl[] = "/tmp/vjcolorsXXXXXX";
        int fd = mkstemp(tmpl);
        ASSERT_GE(fd, 0);
        // The descriptor is not needed; the empty file stays and keeps the name reserved.
        close(fd);
        path = tmpl;
        CommonSettings.ColorNum = 0;
    }
    void TearDown() override
    {
        FreeColorSettings();
        std::remove(path.c_str());
    }
    Profile* Write(const std::string& text)
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        return ProfileOpen(path.c_str());
    }
    std::string Read()
    {
        FILE* f = std::fopen(path.c_str(), "rb");
        std::string s;
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
        std::fclose(f);
        return s;
    }
};

TEST_F(ColorsTest, NoSectionsGiveTheBuiltInScheme)
{
    Profile* p = Write("[Mode]\r\n");
    LoadColorSettings(p);
    ProfileClose(p);
    EXPECT_EQ(CurrentColors[CI_TEXT], RGB(255, 255, 255));
    EXPECT_EQ(CurrentColors[CI_TEXT_BACK], RGB(0, 0, 0));
    EXPECT_EQ(CurrentColors[CI_STATUS_BACK], RGB(0, 0, 255));
    EXPECT_EQ(CurrentColors[CI_RETURN], RGB(0, 255, 0));
    EXPECT_EQ(CurrentColors[CI_RULER_BACK], RGB(192, 192, 192));
    EXPECT_STREQ(ColorItemName(CI_RETURN_CR), "ReturnCr");
    EXPECT_EQ(UseColorBitmap, 0);
}

TEST_F(ColorsTest, ValuesAreReadPerSchemeAndBadOnesIgnored)
{
    // 300 exceeds a colour byte and "1 2" lacks its third number, so both items keep their
    // built-in colours.
    Profile* p = Write("[Color]\r\nComment=300 0 0\r\nMark=1 2\r\nBoldComment=1\r\nUseColorBitmap=1\r\n"
                       "[Color2]\r\nText=0 0 0\r\n");
    LoadColorSettings(p);
    ProfileClose(p);
    EXPECT_EQ(CurrentColors[CI_COMMENT], RGB(255, 255, 255));
    EXPECT_EQ(CurrentColors[CI_MARK], RGB(255, 0, 255));
    EXPECT_EQ(CurrentColors[CI_TEXT], RGB(255, 255, 255));  // scheme 0 in use
    EXPECT_EQ(BoldFlags[CI_COMMENT], 1);
    EXPECT_EQ(UseColorBitmap, 1);
    // Sections count from 1 and tables from 0: [Color2] fills table 1. Table 2 has no section and
    // keeps the defaults.
    EXPECT_EQ(SchemeColorTable(1)[CI_TEXT], RGB(0, 0, 0));
    EXPECT_EQ(SchemeColorTable(2)[CI_TEXT], RGB(255, 255, 255));
}

TEST_F(ColorsTest, SavingWritesChangedItemsAndAllBoldKeys)
{
    Profile* p = Write("[Color]\r\nTab=1 2 3\r\n");
    LoadColorSettings(p);
    ProfileClose(p);
    // Fold is changed in memory after loading, so the save must find it by itself. Text still has
    // its default and gets no key, whereas the bold keys are written even when they are 0.
    SchemeColorTable(0)[CI_FOLD] = RGB(10, 20, 30);
    p = ProfileOpen(path.c_str());
    SaveColorSettings(p);
    ASSERT_EQ(ProfileSave(p, path.c_str()), 1);
    std::string s = Read();
    EXPECT_NE(s.find("Fold=10 20 30"), std::string::npos);
    EXPECT_NE(s.find("Tab=1 2 3"), std::string::npos);
    EXPECT_EQ(s.find("Text="), std::string::npos);
    EXPECT_NE(s.find("BoldComment=0"), std::string::npos);
    EXPECT_NE(s.find("BoldSearch=0"), std::string::npos);
    EXPECT_NE(s.find("CustRGB16=0 0 0"), std::string::npos);
    // The change belongs to scheme 0 and must not open the second scheme's section.
    EXPECT_EQ(s.find("[Color2]\r\nFold"), std::string::npos);
}

TEST_F(ColorsTest, ControlPairsAndBoldableItems)
{
    Profile* p = Write("");
    LoadColorSettings(p);
    ProfileClose(p);
    COLORREF t = 1, b = 2;
    GetColorPairOfControl(27819, &t, &b);
    EXPECT_EQ(t, CurrentColors[CI_COMMENT]);
    EXPECT_EQ(b, CurrentColors[CI_COMMENT_BACK]);
    // An id without a colour pair leaves both variables untouched, which the 7 makes visible.
    t = b = 7;
    GetColorPairOfControl(1, &t, &b);
    EXPECT_EQ(t, 7u);
    int boldable = 0;
    for (int i = 0; i < COLOR_ITEM_COUNT; ++i) boldable += IsBoldableColorItem(i);
    // This total has to follow when an item becomes boldable or stops being so.
    EXPECT_EQ(boldable, 24);
}

}  // namespace

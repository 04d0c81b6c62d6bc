// The nine stored print formats and the preview placement: reading a
// profile, the defaults and ranges, and writing them back.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "shell/print/formats.h"
#include "textstore/profile.h"

namespace {

// Each test writes INI text into its own temporary directory, loads it into the global
// PrintFormatStore and checks the slots there; some also save the store to a second file and
// search or reload that text. The store outlives a single test, so SetUp and TearDown both reset
// it. Load has to run before Slot or Save, because those work on whatever the store holds at that
// moment.
class PrintFormatsTest : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override
    {
        // mkdtemp overwrites the X characters in place, so the template has to be a writable
        // array, not a pointer to a literal.
        char tmpl[] = "/tmp/vjprintfmtXXXXXX";
        dir = mkdtemp(tmpl);
        PrintFormatStore = {};
    }
    void TearDown() override
    {
        FreePrintFormats();
        PrintFormatStore = {};
        std::string cmd = "rm -rf '" + dir + "'";
        [[maybe_unused]] int rc = std::system(cmd.c_str());
    }
    void Load(const std::string& ini)
    {
        // The table tests call Load repeatedly, so the formats of the previous case are released
        // first.
        FreePrintFormats();
        std::string p = dir + "/VJW.INI";
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before ProfileOpen reads it.
        std::ofstream(p, std::ios::binary) << ini;
        Profile* profile = ProfileOpen(p.c_str());
        // A failed ASSERT leaves only this helper; the calling test carries on with its own
        // checks.
        ASSERT_NE(profile, nullptr);
        ASSERT_EQ(LoadPrintFormats(profile), 1);
        ProfileClose(profile);
    }
    std::string Save()
    {
        std::string p = dir + "/OUT.INI";
        // Without the old file, a second Save in the same test starts from nothing, and its text
        // comes from the store alone.
        unlink(p.c_str());
        Profile* profile = ProfileOpen(p.c_str());
        EXPECT_NE(profile, nullptr);
        SavePrintFormats(profile);
        EXPECT_TRUE(ProfileSave(profile, p.c_str()));
        std::ifstream f(p, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    // Takes the number used in the section name: Slot(1) is [Print1], stored at index 0.
    static const PrintFormat& Slot(int n) { return PrintFormatStore.Slots[n - 1]; }
};

TEST_F(PrintFormatsTest, EmptyProfileGivesOneStandardFormat)
{
    Load("");
    const PrintFormat& f = Slot(1);
    EXPECT_STREQ(f.FormatName, "標準フォーマット");
    EXPECT_EQ(f.Width, 80);
    EXPECT_EQ(f.Height, 50);
    EXPECT_EQ(f.SpaceTop, 10);
    EXPECT_EQ(f.SpaceHeader, 5);
    EXPECT_EQ(f.PagePos, 2);
    EXPECT_EQ(f.MatuKinCount, 3);
    EXPECT_EQ(f.AmiNotTop, 1);
    EXPECT_EQ(f.Kumimoji, 1);
    EXPECT_EQ(f.Frame, 0);
    EXPECT_EQ(f.Cap2Point, 12);
    EXPECT_STREQ(f.Font, "明朝");
    EXPECT_STREQ(f.FontH, "明朝");
    EXPECT_STREQ(f.FontCap3, "明朝");
    EXPECT_EQ(f.PointH, 10);
    EXPECT_STREQ(f.MatuKinsoku, "（〔［｛〈《「『【([{｢");
    EXPECT_EQ(std::strncmp(f.TouKinsoku, "、。", 4), 0);
    // The comparison is byte for byte, so the defaults may reach slot 1 only.
    for (int n = 2; n <= 9; ++n) {
        PrintFormat zero = {};
        EXPECT_EQ(std::memcmp(&Slot(n), &zero, sizeof zero), 0) << n;
    }
    EXPECT_EQ(std::memcmp(&PrintFormatStore.Working, &Slot(1), sizeof(PrintFormat)), 0);
    EXPECT_EQ(PrintFormatStore.CurrentSlot, 0);
    EXPECT_EQ(PrintFormatStore.LayoutWidth, 400);
    EXPECT_EQ(PrintFormatStore.LayoutHeight, 300);
}

// What a value in [Print1] loads as.
TEST_F(PrintFormatsTest, ValuesLoadWithinTheirRanges)
{
    // An out-of-range value falls back to the default and is not clamped: Width=9 and Width=1000
    // both give 80. Point accepts two separate ranges, so 99 and 10012 are kept while 5000 between
    // them becomes 10. Without a key of its own, PointH takes the value of Point, and PointH2 that
    // of Point2.
    struct Case {
        const char* lines;
        int16_t PrintFormat::*field;
        int expected;
    } cases[] = {
        {"Width=9", &PrintFormat::Width, 80},
        {"Width=501", &PrintFormat::Width, 501},  // the dialog takes widths up to 999
        {"Width=999", &PrintFormat::Width, 999},
        {"Width=1000", &PrintFormat::Width, 80},
        {"Width=-1", &PrintFormat::Width, 80},
        {"Height=999", &PrintFormat::Height, 999},
        {"Dankkumi=6", &PrintFormat::Dankkumi, 1},
        {"StartPage=9999", &PrintFormat::StartPage, 9999},
        {"StartPage=0", &PrintFormat::StartPage, 1},
        {"Point=10012", &PrintFormat::Point, 10012},  // a size from the printer's list
        {"Point=99", &PrintFormat::Point, 99},
        {"Point=5000", &PrintFormat::Point, 10},
        {"Point=1", &PrintFormat::Point, 10},
        {"Point=14\r\nPoint2=5", &PrintFormat::PointH, 14},
        {"Point=14\r\nPoint2=5", &PrintFormat::PointH2, 5},
        {"PointH=72", &PrintFormat::PointH, 72},
        {"PointH=10050", &PrintFormat::PointH, 10050},
        {"Cap1Point=300", &PrintFormat::Cap1Point, 12},
        {"Frame=TRUE", &PrintFormat::Frame, 1},
        {"AmiNotTop=FALSE", &PrintFormat::AmiNotTop, 0},
        {"PaperWidth=10000", &PrintFormat::PaperWidth, 10000},
        {"PaperSize=1001", &PrintFormat::PaperSize, 0},
    };
    for (const Case& c : cases) {
        // The name is needed because a section without one loads as an empty slot.
        Load(std::string("[Print1]\r\nFormatName=a\r\n") + c.lines + "\r\n");
        EXPECT_EQ(Slot(1).*c.field, c.expected) << c.lines;
    }
}

TEST_F(PrintFormatsTest, HeaderFaceNeverVertical)
{
    // A missing FontH is taken from Font; either way the leading @ is dropped.
    struct Case {
        const char* lines;
        const char* fontH;
    } cases[] = {
        {"Font=@ＭＳ ゴシック", "ＭＳ ゴシック"},
        {"Font=@ＭＳ ゴシック\r\nFontH=@明朝", "明朝"},
        {"FontH=ゴシック", "ゴシック"},
    };
    for (const Case& c : cases) {
        Load(std::string("[Print1]\r\nFormatName=a\r\n") + c.lines + "\r\n");
        EXPECT_STREQ(Slot(1).FontH, c.fontH) << c.lines;
    }
    // The store still holds the last case, which set only FontH, so Font keeps its default: the
    // face is not copied back.
    EXPECT_STREQ(Slot(1).Font, "明朝");
}

TEST_F(PrintFormatsTest, SectionWithoutNameIsAnEmptySlot)
{
    // Print5 has a width but no name, so its Width ends as 0, neither 100 nor the default 80. The
    // gap does not stop Print6 from loading.
    Load("[Print1]\r\nFormatName=one\r\n[Print5]\r\nWidth=100\r\n[Print6]\r\nFormatName=six\r\nWidth=120\r\n");
    EXPECT_STREQ(Slot(1).FormatName, "one");
    EXPECT_EQ(Slot(5).FormatName[0], '\0');
    EXPECT_EQ(Slot(5).Width, 0);
    EXPECT_STREQ(Slot(6).FormatName, "six");
    EXPECT_EQ(Slot(6).Width, 120);
    std::string out = Save();
    EXPECT_NE(out.find("[Print5]\r\nFormatName=\r\n[Print6]"), std::string::npos) << out;
    EXPECT_NE(out.find("FormatName=six\r\n"), std::string::npos);
    EXPECT_NE(out.find("[Print9]\r\nFormatName=\r\n"), std::string::npos);
}

TEST_F(PrintFormatsTest, SavedFormatsReadBackAsTheyWere)
{
    Load("[Print1]\r\nFormatName=one\r\n");
    // Index 3 is slot 4. The reference points into the store, so the edits below are what Save
    // writes.
    PrintFormat& s = PrintFormatStore.Slots[3];
    s = Slot(1);
    std::strcpy(s.FormatName, "四番 縦書");
    std::strcpy(s.Font, "@ゴシック");
    std::strcpy(s.FontH, "ゴシック");
    std::strcpy(s.Header1, "%f %d");
    std::strcpy(s.Device, "PDF");
    s.Width = 60;
    s.Point = 10012;
    s.PointH = 14;
    s.Dankkumi = 2;
    s.Number = 1;
    s.Kumimoji = 0;
    s.Bold3 = 1;
    s.CapIndex[9] = 3;
    s.PaperSize = 256;
    s.PaperWidth = 1820;
    s.PaperLength = 2570;
    s.FromPage = 3;  // the range is not stored
    PrintFormatStore.Working.Width = 33;
    // Saving must leave the working copy alone, including its unsaved width of 33.
    const PrintFormat working = PrintFormatStore.Working;
    std::string first = Save();
    EXPECT_EQ(std::memcmp(&working, &PrintFormatStore.Working, sizeof working), 0);
    EXPECT_EQ(Save(), first);  // saving twice changes nothing
    // Copied before the reload, which overwrites the slot that s refers to.
    PrintFormat saved = s;
    saved.FromPage = 0;
    Load(first);
    EXPECT_EQ(std::memcmp(&Slot(4), &saved, sizeof saved), 0);
    EXPECT_STREQ(Slot(1).FormatName, "one");
    EXPECT_EQ(Slot(2).FormatName[0], '\0');
}

TEST_F(PrintFormatsTest, PreviewPlacementIsStoredWithinTheReadersRange)
{
    Load("[Print]\r\nLayoutMax=TRUE\r\nLayoutWidth=640\r\nLayoutX=30\r\nLayoutY=2001\r\n");
    EXPECT_EQ(PrintFormatStore.LayoutMax, 1);
    EXPECT_EQ(PrintFormatStore.LayoutWidth, 640);
    EXPECT_EQ(PrintFormatStore.LayoutX, 30);
    EXPECT_EQ(PrintFormatStore.LayoutY, 0);
    // Stored unsigned, -40 becomes 65496. Save writes 0 for it, so the file holds a value the
    // reader accepts.
    PrintFormatStore.LayoutX = uint16_t(-40);  // left partly off the screen
    std::string out = Save();
    EXPECT_NE(out.find("LayoutX=0\r\n"), std::string::npos) << out;
    Load(out);
    EXPECT_EQ(PrintFormatStore.LayoutX, 0);
    EXPECT_EQ(PrintFormatStore.LayoutWidth, 640);
}

}  // namespace

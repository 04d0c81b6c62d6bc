// Headings and itemised lines: the kinds of heading lines, the prefix of
// itemised lines, the hanging indent of continuation rows, and their
// colour and indent on the painted window.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "display/heading.h"

namespace {

class HeadingTest : public ::testing::Test {
protected:
    Document doc{};
    char captions[CAPTION_COUNT][CAPTION_SIZE] = {};
    char articles[CAPTION_COUNT][CAPTION_SIZE] = {};
    void SetUp() override
    {
        for (int i = 0; i < CAPTION_COUNT; ++i) {
            doc.Caption[i] = captions[i];
            doc.Article[i] = articles[i];
        }
        doc.Width = 80;
        doc.FixedPitch = 1;
    }
    int Kind(const std::string& line) { return GetHeadingKind(&doc, line.data(), int(line.size())); }
    int Prefix(const std::string& line) { return GetItemPrefixLength(&doc, line.data(), int(line.size())); }
    int Indent(const std::string& line) { return GetLineHangingIndent(&doc, line.data(), int(line.size())); }
};

TEST_F(HeadingTest, KindsOfHeadingLines)
{
    doc.CaptionNum = doc.CaptionAlp = doc.CaptionDai = 1;
    std::strcpy(captions[0], "\x81\xa1");  // ■
    std::strcpy(captions[3], "#");
    struct { const char* line; int kind; } cases[] = {
        {"1. Introduction", 10},
        {"\x82\x50\x81\x44\x8a\x54\x97\x76", 10},  // １．概要
        {"(3) Data", 10},
        {"1.2. Scope", 10},
        {"\x8e\x4f\x81\x41\x82\xa0", -1},          // 三、あ
        {"\x8e\x4f\x81\x44", 10},                  // 三．
        {"\x8e\x4f\x95\x53", 10},                  // 三百: numerals running to the end
        {"12 abc", -1},
        {"\x91\xe6\x82\x52\x8f\xcd\x20\x91\x8d\x91\xa5", 12},  // 第３章 総則
        {"\x81\x98" "2", 12},                      // §2
        {"\x82\x60\x81\x44", 11},                  // Ａ．
        {"a)", 11},
        {"A. Smith", -1},
        {"a b", -1},
        {"ab)", -1},
        {"\x81\xa1\x8c\xa9\x8f\x6f\x82\xb5", 0},  // ■見出し
        {"\x81\x40\x81\xa1\x8c\xa9", -1},          // 　■見 without IgnoreSpCaption
        {"# x", 3},
        {"x", -1},
        {"", -1},
    };
    for (auto& c : cases) EXPECT_EQ(Kind(c.line), c.kind) << c.line;
    doc.IgnoreSpCaption = 1;
    EXPECT_EQ(Kind("\x81\x40\x81\xa1\x8c\xa9"), 0);
    doc.CaptionNum = 0;
    EXPECT_EQ(Kind("1. Introduction"), -1);
}

TEST_F(HeadingTest, UserStringsAreComparedInsideTheLine)
{
    std::strcpy(captions[0], "\x81\xa1\x81\xa1\x81\xa1");  // ■■■
    // The line holds only the start of the string; the bytes after the line
    // (here ■■) must not complete it.
    const char stored[] = "\x81\xa1\x81\xa1\x81\xa1";
    EXPECT_EQ(GetHeadingKind(&doc, stored, 2), -1);
    EXPECT_EQ(GetHeadingKind(&doc, stored, 6), 0);
}

TEST_F(HeadingTest, ItemPrefixesAndHangingIndents)
{
    doc.ArticleNum = doc.ArticleAlpha = doc.ArticleSpace = 1;
    doc.ArticleFormat = 1;
    std::strcpy(articles[0], "\x81\x45");  // ・
    struct { const char* line; int prefix; } cases[] = {
        {"1.  text", 4},
        {"\x81\x45\x81\x40text", 4},  // ・　text
        {"(a) text", 4},
        {"plain text", -1},
    };
    for (auto& c : cases) EXPECT_EQ(Prefix(c.line), c.prefix) << c.line;
    // A prefix longer than the limit is cut to it: (80 - 0) / 2.
    std::strcpy(articles[1], "");
    std::string longLabel = std::string(45, '1') + ". x";
    EXPECT_EQ(Prefix(longLabel), 40);
    doc.MailText = 1;
    doc.FormatWidth = 30;
    EXPECT_EQ(Prefix(longLabel), 15);
    doc.MailText = 0;

    EXPECT_EQ(Indent("1.  text"), 4);
    std::strcpy(doc.StopIndent, "\x81\x46");  // ：
    EXPECT_EQ(Indent("\x96\xbc\x91\x4f\x81\x46\x8e\x52\x93\x63"), 6);  // 名前：山田
    EXPECT_EQ(Indent("\x81\x46\x96\xbc\x81\x46x"), 6);  // a stop string at the start is passed
    EXPECT_EQ(Indent("no stop here"), 0);
    doc.FixedPitch = 0;
    EXPECT_EQ(Indent("1.  text"), 0);
}

}  // namespace

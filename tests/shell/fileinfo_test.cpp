// File information: the counts of a line by class, under the normal
// character table and under -E, and the report of a whole document and of
// the lines of a selection as the dialog shows it.
#include "shellfixture.h"

#include "shell/fileinfo.h"
#include "textstore/kanjiconv.h"

using shelltest::WriteFile;

namespace {

struct LineCase {
    const char* what;
    std::string text;  // Shift-JIS bytes
    TextClassCounts expected;  // A B C D E F G H
};

TEST(FileInfoCounts, ClassesOfOneLine)
{
    const LineCase cases[] = {
        {"two words, one blank", "ab cd", {0, 0, 1, 0, 0, 0, 4, 2}},
        {"two words, one tab", "ab\tcd", {0, 0, 0, 0, 1, 0, 4, 2}},
        {"full-width space, symbol, kanji, line drawing", "\x81\x40\x81\x42\x88\x9f\x84\xa0", {2, 1, 1, 0, 0, 0, 0, 0}},
        {"a kanji splits a word", "a\x88\x9f" "b", {0, 1, 0, 0, 0, 0, 2, 2}},
        {"control codes and an escaped byte", std::string("\x01\x1b", 2) + "\xff\x80x", {0, 0, 0, 0, 0, 3, 1, 1}},
        {"half-width kana are half-width", "\xb1\xb2", {0, 0, 0, 0, 0, 0, 2, 1}},
        {"a lead byte that ends the line", "ab\x88", {0, 0, 0, 0, 0, 1, 2, 1}},
    };
    for (const LineCase& c : cases) {
        TextClassCounts n{};
        CountLineClasses(c.text.data(), int(c.text.size()), &n);
        const TextClassCounts& e = c.expected;
        EXPECT_EQ(std::vector<int32_t>({n.Symbols, n.FullWidth, n.Spaces, n.LineEnds, n.Tabs, n.Controls, n.HalfWidth, n.Words}),
                  std::vector<int32_t>({e.Symbols, e.FullWidth, e.Spaces, e.LineEnds, e.Tabs, e.Controls, e.HalfWidth, e.Words}))
            << c.what;
    }
}

// Under -E there are no double-byte characters and no escaped bytes: every
// byte of a former kanji or 0xFF pair is a half-width character, and the
// count never reads past the line.
TEST(FileInfoCounts, SingleByteModeCountsEveryByteAlone)
{
    CharClassSingleByte();
    SetEscapeSwitch(false);
    TextClassCounts n{};
    const std::string text = "\x88\x9f\xff\x41 \x88";
    CountLineClasses(text.data(), int(text.size()), &n);
    SetEscapeSwitch(true);
    CharClassRestore();
    EXPECT_EQ(n.FullWidth, 0);
    EXPECT_EQ(n.Controls, 0);
    EXPECT_EQ(n.HalfWidth, 5);
    EXPECT_EQ(n.Spaces, 1);
    EXPECT_EQ(n.Words, 2);
}

class FileInfoTest : public ShellTest {
protected:
    // Runs the command and returns the report the dialog showed.
    std::string Report(Document* doc)
    {
        captions.clear();
        std::string report;
        answer = [&](const std::string&) {
            char text[1024] = "";
            GetDlgItemText(GetActiveWindow(), 19800, text, sizeof text);
            report = text;
            plat::HeadlessKey(VK_ESCAPE);
        };
        FileInformation(doc);
        if (captions.empty()) return "";
        EXPECT_NE(captions[0].find("文書情報"), std::string::npos) << captions[0];
        return report;
    }
    static std::string Line(const char* label, int value)
    {
        char text[80];
        std::snprintf(text, sizeof text, "%s%6d\r\n", label, value);
        return text;
    }
};

TEST_F(FileInfoTest, WholeDocumentAndSelectedLines)
{
    DefaultFiles();
    WriteFile(Path("memo.txt"), "one two\r\n\x88\x9f\x81\x42\tx\r\nthree\r\nfour");
    ASSERT_EQ(Start({Path("memo.txt")}), INIT_RUN);
    Document* doc = ActiveDocument();
    ASSERT_NE(doc, nullptr);

    std::string all = Report(doc);
    EXPECT_NE(all.find(Line("A:全角記号　　　　", 1)), std::string::npos) << all;
    EXPECT_NE(all.find(Line("B:その他全角　　　", 1)), std::string::npos) << all;
    EXPECT_NE(all.find(Line("D:改行　　　　　　", 3)), std::string::npos) << all;  // the last line has no end
    EXPECT_NE(all.find(Line("G:その他半角　　　", 16)), std::string::npos) << all;
    EXPECT_NE(all.find(Line("H:単語　　　　　　", 5)), std::string::npos) << all;
    EXPECT_NE(all.find(Line("A+B+C+E+G 　　　　", 1 + 1 + 1 + 1 + 16)), std::string::npos) << all;

    // A selection from inside line 1 to inside line 3 counts lines 1 and 2.
    doc->SelectAnchor = {1, 2, 2};
    doc->CursorRow = 3;
    doc->CursorByte = 2;
    doc->CursorColumn = 2;
    doc->SelectState = 1;
    std::string part = Report(doc);
    doc->SelectState = 0;
    EXPECT_NE(part.find(Line("D:改行　　　　　　", 2)), std::string::npos) << part;
    EXPECT_NE(part.find(Line("G:その他半角　　　", 6)), std::string::npos) << part;
    EXPECT_NE(part.find(Line("H:単語　　　　　　", 2)), std::string::npos) << part;
}

TEST_F(FileInfoTest, EmptyDocumentCountsNothing)
{
    DefaultFiles();
    WriteFile(Path("empty.txt"), "");
    ASSERT_EQ(Start({Path("empty.txt")}), INIT_RUN);
    std::string all = Report(ActiveDocument());
    EXPECT_NE(all.find(Line("D:改行　　　　　　", 0)), std::string::npos) << all;
    EXPECT_NE(all.find(Line("A+B+C+E+G 　　　　", 0)), std::string::npos) << all;
}

}  // namespace

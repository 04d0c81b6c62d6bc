// Keyword files and the colouring of rows: tables of rows and the colour
// class of each cell per language, with small keyword files from
// tests/data/keywords.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/cells.h"
#include "display/keywords.h"
#include "display/syntax.h"
#include "textstore/linereader.h"

namespace {

// Runs the colouring functions on short rows and compares one class letter per cell with an
// expected string. Load puts a keyword file into slot 0, which the zeroed document selects, and
// Colour then starts from plain text cells and returns the result through Classes. The read
// buffers are allocated before each test because keyword files are read through them, and the
// keyword tables are freed afterwards so that no test sees another's words. Macro source and the
// print pass have entry points of their own and are tested apart.
const std::string Data = std::string(VJ_TEST_DATA) + "/keywords/";

// One character per cell: '.' text, 'c' comment, 's' string, 'u' URL,
// '1'..'6' keyword group.
std::string Classes(const uint8_t* attributes, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i) {
        // Only the class bits count here. A class outside the known ones becomes '?', so it fails
        // the comparison instead of passing as text.
        int c = attributes[i] & CELL_CLASS_MASK;
        if (c == CELL_TEXT) out += '.';
        else if (c == CELL_COMMENT) out += 'c';
        else if (c == CELL_STRING) out += 's';
        else if (c == CELL_URL) out += 'u';
        else if (c >= CELL_KEYWORD && c < CELL_KEYWORD + 6) out += char('1' + c - CELL_KEYWORD);
        else out += '?';
    }
    return out;
}

class SyntaxTest : public ::testing::Test {
protected:
    Document doc{};
    void SetUp() override
    {
        doc.ColorString = doc.ColorComment = doc.ColorKeyword = 1;
        doc.FixedPitch = 1;
        AllocReadBuffers();
    }
    void TearDown() override
    {
        FreeReadBuffers();
        FreeKeywordFiles();
        FreeMacroKeywords();
    }
    // A failed ASSERT leaves only this helper, so the calling test goes on and its own comparisons
    // run as well.
    void Load(const char* file) { ASSERT_EQ(LoadKeywordFile(0, (Data + file).c_str()), 1) << file; }
    std::string Colour(const std::string& text, int language, int state = 0)
    {
        // The cells are input as well as output, so they must hold CELL_TEXT before the call. The
        // extra cell keeps the array from being empty for an empty text.
        std::vector<uint8_t> a(text.size() + 1, CELL_TEXT);
        ColorLineSyntax(&doc, text.data(), a.data(), int(text.size()), language, state);
        return Classes(a.data(), int(text.size()));
    }
};

TEST(KeywordHash, FoldsLettersAndAlternatesTheSignEveryFourthByte)
{
    // The first two words differ only in case and must share a hash. The third is long enough to
    // go past the fourth byte.
    struct { const char* word; uint16_t hash; } cases[] = {{"ab", 2180}, {"AB", 2180}, {"abcde", 17790}};
    for (auto& c : cases) EXPECT_EQ(KeywordHash(c.word, int(strlen(c.word))), c.hash) << c.word;
}

struct Row {
    const char* file;
    int language;
    int state;
    const char* text;
    // One letter for each byte of text, in the alphabet of Classes.
    const char* classes;
};

TEST_F(SyntaxTest, RowsOfEachLanguageTakeTheirClasses)
{
    // Some rows pin down less obvious rules. In "ingot string" the keyword matches at the start of
    // a word but not at its end. A keyword group may also apply inside comments: NOTE takes group
    // 2 there while "if" stays comment. The URL stops before the closing bracket, and the double
    // quote between single quotes opens no string. Language 0 colours keywords but neither strings
    // nor comments, and language 6 colours nothing at all.
    const Row rows[] = {
        {"c-groups.kwd", 1, 0, "x = \"a\\\"b\"; // note", "....ssssss..ccccccc"},
        {"c-groups.kwd", 1, 0, "*/ int i;", "cc.111..."},
        {"c-groups.kwd", 1, 0, "if (x) NOTE // NOTE if", "11.....2222.ccc2222ccc"},
        {"c-groups.kwd", 1, 0, "ingot string", "333........."},
        {"c-groups.kwd", 1, 0, "#include <x>", "33333333...."},
        {"c-groups.kwd", 1, 0, "see (http://a.b/c) end", ".....uuuuuuuuuuuu....."},
        {"c-groups.kwd", 1, 0, "int /* open", "111.ccccccc"},
        {"c-groups.kwd", 1, 0x10, "still */ if", "cccccccc.11"},
        {"c-groups.kwd", 1, 0, "c = '\"'; if", "....sss..11"},
        {"c-groups.kwd", 1, 0, "while loop", "11111....."},
        {"c-identifiers-only.kwd", 1, 0, "  #include <int>", "............111."},
        {"c-identifiers-only.kwd", 1, 0, "int include;", "111.1111111."},
        {"asm-comment-group.kwd", 2, 0, "mov ax,1 ; MOV push", "111......cccccc2222"},
        {"asm-comment-group.kwd", 2, 0, "db 'a;b' ; x", "...sssss.ccc"},
        {"pascal-only-in-comment.kwd", 9, 0, "{ a } b (* c *) d", "ccccc...ccccccc.."},
        {"pascal-only-in-comment.kwd", 9, 0, "begin TODO // TODO x+1", "11111......ccc2222cccc"},
        {"pascal-only-in-comment.kwd", 9, 0, "x+1 'it''s' end", ".3..sssssss.111"},
        {"pascal-only-in-comment.kwd", 9, 0x40, "a *) b } end", "cccccccc.111"},
        {"pascal-only-in-comment.kwd", 9, 0x10, "a } b *) end", "cccccccc.111"},
        {"c-groups.kwd", 6, 0, "if \"x\" // y", "..........."},
        {"c-groups.kwd", 0, 0, "if \"x\" // y", "11........."},
    };
    for (const Row& r : rows) {
        // Each row loads its file into slot 0 again, so the rows can be reordered freely.
        Load(r.file);
        EXPECT_EQ(Colour(r.text, r.language, r.state), r.classes) << r.file << ": " << r.text;
    }
}

TEST_F(SyntaxTest, SwitchesTurnEachKindOff)
{
    Load("c-groups.kwd");
    doc.ColorString = 0;
    EXPECT_EQ(Colour("if \"x\" /* y */", 1), "11.....ccccccc");
    doc.ColorString = 1;
    doc.ColorComment = 0;
    // The comment is still recognised with its colour off, so the "if" inside it stays plain text.
    EXPECT_EQ(Colour("if \"x\" /* if */", 1), "11.sss.........");
    doc.ColorComment = 1;
    doc.ColorKeyword = 0;
    EXPECT_EQ(Colour("if x", 1), "....");
    // A document on an empty slot colours no keywords.
    doc.ColorKeyword = 1;
    // Nothing was loaded into slot 1, while slot 0 still holds the words.
    doc.KeywordNum = 1;
    EXPECT_EQ(Colour("if x", 1), "....");
}

TEST_F(SyntaxTest, CellsThatAreNotTextAreNeverKeywords)
{
    Load("c-groups.kwd");
    std::string text = "if else";
    std::vector<uint8_t> a(text.size() + 1, CELL_TEXT);
    // Index 5 is the 's' of "else". The marked cell breaks the word, so its first letter stays
    // text, and the mark itself must survive the colouring.
    a[5] = CELL_CONTROL;  // a control character shown inside "else"
    ColorLineSyntax(&doc, text.data(), a.data(), int(text.size()), 1, 0);
    EXPECT_EQ(a[0] & CELL_CLASS_MASK, 20);
    EXPECT_EQ(a[3] & CELL_CLASS_MASK, CELL_TEXT);
    EXPECT_EQ(a[5], CELL_CONTROL);
}

TEST_F(SyntaxTest, KeywordFileReading)
{
    // A sixth group line ends the file; what came before it is kept.
    Load("six-group-lines.kwd");
    EXPECT_EQ(Colour("one six seven", 0), "111.666......");
    // The same word twice: the earlier group wins.
    Load("same-word-twice.kwd");
    EXPECT_EQ(Colour("twice", 0), "11111");
    // A keyword longer than 255 bytes is kept whole.
    Load("long-keyword-line.kwd");
    std::string longWord = std::string(300, 'x') + "!";
    EXPECT_EQ(Colour(longWord + " after", 0), std::string(301, '1') + ".11111");
    // Sixty of the 300 letters are not enough: the whole stored word has to match.
    EXPECT_EQ(Colour(std::string(60, 'x'), 0), std::string(60, '.'));
    // An empty setting is success with an empty slot, a missing file failure.
    EXPECT_EQ(LoadKeywordFile(1, ""), 1);
    // The return value alone cannot tell an empty slot from a filled one; Loaded does.
    EXPECT_EQ(KeywordSlots[1].Loaded, 0);
    EXPECT_EQ(LoadKeywordFile(1, (Data + "no-such-file.kwd").c_str()), 0);
    EXPECT_EQ(KeywordSlots[1].Loaded, 0);
}

TEST_F(SyntaxTest, MacroSourceFoldsKeywordsButNotConstants)
{
    // Keywords come out as group 1, constants as group 2 and members as group 3, whatever number
    // stands first in the row: "while" has 2 there and is still group 1. The member list ends at
    // the null name.
    MacroKeywordRow keywords[] = {{1, 0, "if"}, {2, 0, "while"}};
    MacroConstantRow constants[] = {{1, "TRUE"}};
    MacroPropertyEntry members[] = {{"Caption", 0, 1}, {nullptr, 0, 0}};
    ASSERT_EQ(BuildMacroKeywords(keywords, 2, constants, 1, members), 1);
    // "WHILE" matches "while", but "true" does not match the constant "TRUE". The @ is coloured
    // with its member name, and an apostrophe between backquotes starts no comment.
    struct { const char* text; const char* classes; } rows[] = {
        {"If x = TRUE 'note", "11.....2222.ccccc"},
        {"WHILE true", "11111....."},
        {"s = \"if\" + @caption", "....ssss...33333333"},
        {"i = `x' y` if", "....ssssss.11"},
    };
    for (auto& r : rows) {
        std::string text = r.text;
        std::vector<uint8_t> a(text.size() + 1, CELL_TEXT);
        ColorMacroSource(&doc, text.data(), a.data(), int(text.size()));
        EXPECT_EQ(Classes(a.data(), int(text.size())), r.classes) << r.text;
    }
}

TEST_F(SyntaxTest, PrintPassCarriesBlockCommentsFromLineToLine)
{
    Load("c-groups.kwd");
    doc.Language = 1;
    doc.ColorString = doc.ColorComment = doc.ColorKeyword = 0;  // not read by the print pass
    char copy[PRINT_LINE_BUFFER_SIZE];
    uint8_t a[PRINT_LINE_BUFFER_SIZE];
    // The pass keeps its comment state between calls, so this call without text comes first and
    // the lines must follow in order.
    ColorLineForPrint(&doc, nullptr, nullptr, 0, nullptr);
    struct { const char* text; const char* classes; } lines[] = {
        {"int a; /* one", "111....cccccc"}, {"two", "ccc"}, {"*/ if", "cc.11"}, {"x", "."}};
    for (auto& l : lines) {
        // The cells are not initialised here; the print pass has to set them itself.
        ColorLineForPrint(&doc, l.text, a, int(strlen(l.text)), copy);
        EXPECT_STREQ(copy, l.text);
        EXPECT_EQ(Classes(a, int(strlen(l.text))), l.classes) << l.text;
    }
    // A length beyond the buffers is cut to them.
    std::string huge(5000, 'i');
    ColorLineForPrint(&doc, huge.data(), a, int(huge.size()), copy);
    // The last byte of the buffer is left for the terminator.
    EXPECT_EQ(strlen(copy), size_t(PRINT_LINE_BUFFER_SIZE - 1));
}

}  // namespace

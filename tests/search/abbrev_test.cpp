// Abbreviations: the expansion escapes on a fixed clock, the alternatives
// menu, one undo step for a whole expansion, and the palette over the
// abbreviation files.
#include "editorfixture.h"

#include "search/abbrev.h"
#include "search/abbrev.rh"
#include "search/services.h"
#include "textstore/winutil.h"

namespace {

void FixedMoment(plat::LocalMoment* m) { *m = {2026, 3, 5, 4, 9, 7, 2, 0}; }

class AbbrevTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        plat::SetMomentSource(FixedMoment);
    }
    void TearDown() override
    {
        if (AbbrevPaletteWindow()) DestroyWindow(AbbrevPaletteWindow());
        plat::SetMomentSource(nullptr);
        EditorTest::TearDown();
    }
    // A fresh one-line document holding "<>" with the cursor between the two.
    Document* Ready()
    {
        Document* d = OpenFile("a.txt", "<>");
        Put(0, 1);
        return d;
    }
};

TEST_F(AbbrevTest, EscapesExpandInPlace)
{
    struct Case {
        const char* text;
        std::vector<std::string> lines;
        std::pair<int32_t, int> cursor;
    } cases[] = {
        {"if ()\\L", {"<if ()>"}, {0, 5}},
        {"a\\\\tb\\tc", {"<a\\tb\tc>"}, {0, 7}},
        {"\\Y-\\m-\\0m \\H:\\M", {"<2026- 3-03 09:07>"}, {0, 17}},
        {"\\q\\", {"<\\q\\>"}, {0, 4}},
        {"one\\ntwo", {"<one", "two>"}, {1, 3}},
        {"表\\t", {"<表\t>"}, {0, 4}},
    };
    for (const Case& c : cases) {
        Document* d = Ready();
        ASSERT_EQ(InsertExpansionText(nullptr, c.text, 0), 1) << c.text;
        EXPECT_EQ(Lines(d), c.lines) << c.text;
        EXPECT_EQ(At(), c.cursor) << c.text;
        Shutdown();
    }
}

TEST_F(AbbrevTest, LimitsAndOneUndoStep)
{
    Document* d = Ready();
    // 256 bytes or more go in as they stand.
    const std::string raw = std::string(250, 'r') + "\\n\\t\\Y";
    ASSERT_EQ(InsertExpansionText(d, raw.c_str(), 1), 1);
    EXPECT_EQ(Lines(d), (std::vector<std::string>{"<" + raw + ">"}));
    Shutdown();

    // A value that would grow the text past 512 bytes stops the expansion
    // there: the rest is inserted unexpanded.
    d = Ready();
    const std::string name = Path("a.txt");
    std::string text;
    while (text.size() / 2 * name.size() < 540) text += "\\F";
    ASSERT_LT(text.size(), 256u);
    ASSERT_EQ(InsertExpansionText(d, text.c_str(), 0), 1);
    const std::string line = Lines(d)[0];
    size_t k = 0;
    while (line.compare(1 + k * name.size(), name.size(), name) == 0) k++;
    ASSERT_GT(k, 0u);
    EXPECT_EQ(line.substr(1 + k * name.size()), text.substr(2 * k) + ">");
    EXPECT_LE(k * name.size() + text.size() - 2 * k, 512u);
    EXPECT_GT((k + 1) * name.size() + text.size() - 2 * (k + 1), 512u);
    Shutdown();

    d = Ready();
    ASSERT_EQ(InsertExpansionText(d, "a\\nb\\nc\\L!", 0), 1);
    EXPECT_EQ(Lines(d), (std::vector<std::string>{"<a", "b", "!c>"}));
    Command(IDM_Undo);
    EXPECT_EQ(Lines(d), (std::vector<std::string>{"<>"}));
}

TEST_F(AbbrevTest, AlternativesComeFromAPopupAtTheCaret)
{
    Document* d = Ready();
    answer = [](const std::string&) { plat::HeadlessType("2"); };
    ASSERT_EQ(InsertExpansionText(d, "a\\Y\\!b\\Y\\!\\!c", 0), 1);
    Pump();
    EXPECT_EQ(Lines(d), (std::vector<std::string>{"<b2026>"}));
    // One alternative is no choice: the text goes in without its separator.
    ASSERT_EQ(InsertExpansionText(d, "\\!x\\!", 0), 1);
    Pump();
    EXPECT_EQ(Lines(d), (std::vector<std::string>{"<b2026x>"}));
    EXPECT_EQ(captions.size(), 1u);
}

TEST_F(AbbrevTest, PaletteInsertsTheChosenEntry)
{
    shelltest::WriteFile(Path("one.txt"), "if\t\tif ()\\L\r\nkey only\r\n\tignored\r\n\r\nwhen\tdate \\Y\r\n");
    shelltest::WriteFile(Path("two.txt"), "b1\r\nb2\r\nb3\r\n");
    Document* d = Ready();
    StrCopyN(CommonSettings.ShortFile1, Path("one.txt").c_str(), 80);
    StrCopyN(CommonSettings.ShortFile2, Path("two.txt").c_str(), 80);
    Command(IDM_CharShort1);
    HWND palette = AbbrevPaletteWindow();
    ASSERT_NE(palette, HWND(0));
    HWND list = GetDlgItem(palette, IDC_ABBREV_LIST);
    ListBoxState state{};
    ASSERT_TRUE(GetListBoxState(list, &state));
    ASSERT_EQ(state.Count, 3);
    EXPECT_STREQ(state.Items[0], "if → if ()\\L");
    EXPECT_STREQ(state.Items[1], "key only");
    // "入力" keeps the palette open; "入力して閉じる" closes it.
    state.Current = 1;
    SetListBoxState(list, &state);
    SendMessage(palette, WM_COMMAND, IDC_ABBREV_INSERT, 0);
    Pump();
    EXPECT_EQ(AbbrevPaletteWindow(), palette);
    state.Current = 0;
    SetListBoxState(list, &state);
    SendMessage(palette, WM_COMMAND, IDC_ABBREV_INSERT_CLOSE, 0);
    Pump();
    EXPECT_EQ(AbbrevPaletteWindow(), HWND(0));
    EXPECT_EQ(Lines(d), (std::vector<std::string>{"<key onlyif ()>"}));
    EXPECT_EQ(At(), (std::pair<int32_t, int>{0, 13}));

    // The list shows the entry last chosen; another list replaces it; the
    // same list only gets the focus.
    Command(IDM_CharShort1);
    palette = AbbrevPaletteWindow();
    ASSERT_TRUE(GetListBoxState(GetDlgItem(palette, IDC_ABBREV_LIST), &state));
    EXPECT_EQ(state.Current, 0);
    Command(IDM_CharShort2);
    ASSERT_NE(AbbrevPaletteWindow(), HWND(0));
    ASSERT_TRUE(GetListBoxState(GetDlgItem(AbbrevPaletteWindow(), IDC_ABBREV_LIST), &state));
    EXPECT_EQ(state.Count, 3);
    EXPECT_STREQ(state.Items[2], "b3");
    palette = AbbrevPaletteWindow();
    Command(IDM_CharShort2);
    EXPECT_EQ(AbbrevPaletteWindow(), palette);

    // A missing file: a message and no palette.
    DestroyWindow(palette);
    StrCopyN(CommonSettings.ShortFile3, Path("none.txt").c_str(), 80);
    ExecuteInput(ActiveDocumentWindow, IDM_CharShort3, INPUT_COMMAND);
    EXPECT_EQ(AbbrevPaletteWindow(), HWND(0));
    EXPECT_NE(std::string(GetStatusMessage()).find("none.txt を使用できません"), std::string::npos);
}

}  // namespace

// Outline lists: the recognisers of function heads, the ten kinds on
// fixture documents, the threads of the three logs, the cache, the dialog
// and the headline search.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <string>
#include <vector>

#include "searchfixture.h"
#include "editing/cmdids.h"
#include "search/lists/builder.h"
#include "search/lists/headline.h"
#include "search/lists/listset.h"
#include "search/lists/outline.h"
#include "search/lists/outline.rh"
#include "search/lists/threads.h"
#include "shell/controls/exlistbox.h"
#include "textstore/edit.h"
#include "textstore/profile.h"
#include "textstore/settings.h"

namespace {

// Builds outline lists over small documents and fixture logs and compares the entries text for
// text. Build fills the global Outline from doc and returns copies of its entries; the thread
// tests then reorder that same list with OrderNiftyThreads or OrderMailThreads and read it again
// through Entries. The dialog tests go through Command with scripted steps instead and look at the
// list box, the cursor and the cache. Outline, CommonSettings and ListTree are shared by the
// tests, so whatever a test changes there has to be put back.
std::vector<std::string> FixtureLines(const char* name)
{
    std::string text = vjtest::Fixture((std::string("outline/") + name).c_str());
    std::vector<std::string> lines;
    size_t start = 0;
    // A line counts only when CR LF ends it: "a\r\nb" gives just "a". A fixture's last line
    // therefore needs its line end to be seen.
    for (size_t i; (i = text.find("\r\n", start)) != std::string::npos; start = i + 2) lines.push_back(text.substr(start, i - start));
    return lines;
}

// The recognisers fill a field padded with blanks. Exactly 80 bytes are read whatever they hold,
// so the caller's buffer must be at least that long. A field of blanks gives an empty string,
// because npos + 1 wraps to 0.
std::string Name(const char* field)
{
    std::string s(field, 80);
    return s.substr(0, s.find_last_not_of(' ') + 1);
}

TEST(OutlineRecognisers, CFunctionHeads)
{
    struct Case {
        const char* Line;
        const char* Name;  // null: not a head
        bool NoArg;
    };
    // The same text "int later(" is listed twice to show the switch: an unfinished parameter list
    // is a head only when CFuncNoArg is on.
    const Case cases[] = {
        {"int main(int argc, char** argv)", "main", false},
        {"static int add(int a, int b)", "add", false},
        {"void (*signal(int sig, void (*func)(int)))(int)", "signal", false},
        {"void Window::Paint(HDC dc)", "Paint", false},
        {"bool operator==(const Point& a)", "operator==", false},
        {"static int (name)(int a)", "name", false},
        {"void __declspec(dllexport) exported(int a)", "exported", false},
        {"Window::~Window()", nullptr, false},
        {"    x = compute(a)", nullptr, false},
        {"    a.member(b)", nullptr, false},
        {"int prototype(int a);", nullptr, false},
        {"    else if (x)", nullptr, false},
        {"int later(", nullptr, false},
        {"int later(", "later", true},
        {"        deep(int a)", nullptr, false},
        {"* comment(int a)", nullptr, false},
        {"int f(\"text\")", nullptr, false},
        {"asm(int a)", nullptr, false},
    };
    for (const Case& c : cases) {
        // The recogniser reads this switch from the global settings, so every row sets it before
        // the call, and it is cleared after the loop for the tests that follow.
        CommonSettings.CFuncNoArg = c.NoArg;
        char field[84] = "";
        int found = FindCFunctionName(field, c.Line);
        EXPECT_EQ(found, c.Name ? 1 : 0) << c.Line;
        if (c.Name && found) EXPECT_EQ(Name(field), c.Name) << c.Line;
    }
    CommonSettings.CFuncNoArg = 0;
}

TEST(OutlineRecognisers, PascalRoutinesAndAssembler)
{
    // Keywords match in either case, and a closed comment between keyword and name is skipped. A
    // comment left open hides the name, so that line is no head.
    const std::pair<const char*, const char*> pascal[] = {
        {"procedure Draw(x: Integer);", "Draw"},
        {"function {note} Area(x: Real): Real;", "Area"},
        {"function Pi : Real;", "Real"},  // without parameters the word before ';' is taken
        {"PROCEDURE Done;", "Done"},
        {"function (* open comment", nullptr},
        {"program Main;", nullptr},
    };
    for (auto& [line, name] : pascal) {
        char field[84] = "";
        EXPECT_EQ(FindPascalRoutineName(field, line), name ? 1 : 0) << line;
        if (name) EXPECT_EQ(Name(field), name);
    }
    // The word proc has to stand alone and outside a comment: "process" fails on the first count,
    // a proc after ';' on the second.
    EXPECT_EQ(IsAsmProcLine("Start proc near"), 1);
    EXPECT_EQ(IsAsmProcLine("Start process"), 0);
    EXPECT_EQ(IsAsmProcLine("mov ax,1 ; proc"), 0);
    // The arguments after the line are its first two letters in capitals and its length. Variants
    // collapse to one name, so IFDEF gives "if" and ELSEIFE gives "elif", while a letter too many,
    // as in ENDIFX, gives null.
    EXPECT_STREQ(MatchAsmConditional("IFDEF X", 'I', 'F', 7), "if");
    EXPECT_STREQ(MatchAsmConditional("ELSEIFE X", 'E', 'L', 9), "elif");
    EXPECT_STREQ(MatchAsmConditional("ELSE", 'E', 'L', 4), "else");
    EXPECT_STREQ(MatchAsmConditional("ENDIF", 'E', 'N', 5), "endif");
    EXPECT_EQ(MatchAsmConditional("IFDIFI", 'I', 'F', 6), nullptr);  // "DIF" matches first
    EXPECT_EQ(MatchAsmConditional("ENDIFX", 'E', 'N', 6), nullptr);
}

class OutlineTest : public SearchTest {
protected:
    // The list is freed before the base class tears down its part. ListTree goes back to 1 because
    // the mail test switches it off, and an empty user string makes the user list ask for one
    // again.
    void TearDown() override
    {
        FreeOutline();
        CommonSettings.ListUserString[0] = 0;
        ListTree = 1;
        SearchTest::TearDown();
    }

    // May be called repeatedly in a test, as the returned strings are copies that outlive the next
    // build. startRow counts from 0, while the numbers in the entries count from 1. The allocation
    // is checked with EXPECT because ASSERT cannot be used in a function that returns a value.
    std::vector<std::string> Build(int16_t kind, int32_t startRow = 0)
    {
        EXPECT_EQ(AllocOutline(), 1);
        Outline.Kind = kind;
        Outline.PageSwitch = 0;
        BuildOutline(doc, startRow);
        return Entries();
    }

    std::vector<std::string> Entries()
    {
        std::vector<std::string> out;
        for (int i = 0; i < Outline.Count; i++) out.push_back(Outline.Entries[i]);
        return out;
    }
};

TEST_F(OutlineTest, KindsOfACFile)
{
    Open(FixtureLines("functions.c"));
    doc->Language = 1;
    doc->TabStop = 4;
    auto functions = Build(OUTLINE_FUNCTION);
    ASSERT_EQ(functions.size(), 2u);
    EXPECT_EQ(functions[0].substr(0, 3), "add");
    // A function entry is the name padded to 25 bytes, then the line number in five columns, a
    // colon and the whole line. The other kinds of this test start directly with the number.
    EXPECT_EQ(functions[0].substr(25), "   11:static int add(int a, int b)");
    EXPECT_EQ(functions[1].substr(25, 6), "   19:");
    EXPECT_EQ(Build(OUTLINE_INCLUDE_DEFINE), (std::vector<std::string>{"    1:#include <stdio.h>", "    2:#define MAX 10"}));
    EXPECT_EQ(Build(OUTLINE_STRUCT), (std::vector<std::string>{"    5:struct point {"}));
    EXPECT_EQ(Build(OUTLINE_COMMENT), (std::vector<std::string>{"   10:/* a comment */"}));
    // From the cursor's line to the first line that begins with '}'.
    auto cases = Build(OUTLINE_CASE, 12);
    EXPECT_EQ(cases, (std::vector<std::string>{"   13:  switch (a) {", "   14:  case 1:", "   15:  default:"}));
    auto control = Build(OUTLINE_CONTROL, 19);
    ASSERT_EQ(control.size(), 4u);
    EXPECT_EQ(control[0], "   20:{");
    EXPECT_EQ(control[1], "   21:  if (add(1, 2)) return 1;");
    EXPECT_EQ(control.back(), "   23:}");
}

// The function list of a C file whose bodies, comments and strings hold
// Japanese, entry for entry: the name padded to 25 columns, the line's
// number and the whole line, for exactly the heads, over more lines than
// one progress poll covers.
TEST_F(OutlineTest, FunctionListOfJapaneseCIsExactlyItsHeads)
{
    struct Form {
        const char* Line;
        const char* Name;  // null: not listed
    };
    // Indentation decides some of these: three blanks before the type still make a head, four
    // blanks or a tab do not.
    const Form forms[] = {
        {"static int show(const char *text, int count)", "show"},
        {"   int three(int a)", "three"},
        {"    int four(int a)", nullptr},
        {"\tint tabbed(int a)", nullptr},
        {"long note(int a) /* 日本語の説明（第二版） */", "note"},
        {"int 関数(int a)", nullptr},
        {"    puts(\"ファイルの一覧(全部)を表示します\");", nullptr},
        {"/* 関数 show(a) は一覧を出す */", nullptr},
        {"static void declared(int a);", nullptr},
        {"char *Store::find(const char *key)", "find"},
        {"", nullptr},
        {"{", nullptr},
        {"    if (count > 1) {", nullptr},
        {"}", nullptr},
    };
    std::vector<std::string> lines, expected;
    char number[16];
    for (int round = 0; round < 40; round++)
        for (const Form& f : forms) {
            lines.push_back(f.Line);
            if (!f.Name) continue;
            std::string name = f.Name;
            name.resize(25, ' ');
            std::snprintf(number, sizeof number, "%5zu:", lines.size());
            expected.push_back(name + number + f.Line);
        }
    Open(lines);
    doc->Language = 1;
    EXPECT_EQ(Build(OUTLINE_FUNCTION), expected);
    // StopRow is -1 when the build reached the end of the document; a list cut off by the entry
    // limit leaves another value.
    EXPECT_EQ(Outline.StopRow, -1);
}

TEST_F(OutlineTest, PreprocessorTreeMarksUnopenedEndif)
{
    Open(FixtureLines("functions.c"));
    doc->Language = 1;
    auto tree = Build(OUTLINE_PREPROCESSOR);
    ASSERT_EQ(tree.size(), 8u);
    EXPECT_EQ(tree[0], "    1:#include <stdio.h>                ");  // other directives: no tree at depth 0
    // The text fills the first 36 bytes, padded with dashes for a conditional; four bytes of depth
    // follow and the tree starts at 40. The outer #if opens with one corner, the nested one adds a
    // second column, and the two closing lines remove them in reverse order.
    EXPECT_EQ(tree[2].substr(0, 12), "    3:#if A ");
    EXPECT_EQ(tree[2].substr(36, 4), "  1 ");
    EXPECT_EQ(tree[2].substr(14, 4), "- - ");
    EXPECT_EQ(tree[2].substr(40), "┐");
    EXPECT_EQ(tree[3].substr(40), "│┐");
    EXPECT_EQ(tree[4].substr(36), "    │┤");
    EXPECT_EQ(tree[5].substr(40), "│┘");
    EXPECT_EQ(tree[6].substr(40), "┘");
    EXPECT_EQ(tree[7].substr(36), "  0 ??");  // no open #if: only the marker
}

TEST_F(OutlineTest, UserStringsOrAndAnd)
{
    Open({"alpha beta", "alpha", "　beta gamma", "a,b"});
    struct Case {
        const char* Strings;
        std::vector<std::string> Entries;
    };
    const Case cases[] = {
        {"alpha,beta", {"    1:alpha beta", "    2:alpha", "    3:beta gamma"}},
        {"alpha&beta", {"    1:alpha beta"}},
        {"a&,b", {"    4:a,b"}},  // '&' before the ',': an AND list with ',' kept
        {"beta", {"    1:alpha beta", "    3:beta gamma"}},
    };
    for (const Case& c : cases) {
        std::strcpy(CommonSettings.ListUserString, c.Strings);
        EXPECT_EQ(Build(OUTLINE_USER), c.Entries) << c.Strings;
    }
}

TEST_F(OutlineTest, EntryLimitAndNumbersPastSixteenBits)
{
    std::vector<std::string> lines(70000, "x");
    lines[69999] = "#define LAST 1";
    lines[5] = "#include <a.h>";
    Open(lines);
    doc->Language = 1;
    auto entries = Build(OUTLINE_INCLUDE_DEFINE);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1], "70000:#define LAST 1");
    // Kept in 16 bits, 70000 would come back as 4464. It also fills the five number columns
    // completely.
    EXPECT_EQ(ReadEntryNumber(entries[1].c_str(), 0, 0, 60), 70000u);
    EXPECT_EQ(Outline.StopRow, -1);
    std::vector<std::string> many(4100, "mark");
    Fresh(many);
    // Marks all 4100 rows, four more than the list holds, so the build has to stop early and
    // report it in StopRow.
    for (int32_t i = 0; i < 4100; i++) Row(doc, i).Line->Flags |= LINE_MARKED;
    EXPECT_EQ(Build(OUTLINE_MARK).size(), 4096u);
    EXPECT_NE(Outline.StopRow, -1);
}

// A list over a document larger than the pool reads the swapped blocks as
// they lie: every line is found and no block moves.
TEST_F(OutlineTest, AListOverSwappedBlocksMovesNoBlock)
{
    std::vector<std::string> lines(4000, "ファイルのない行です。");
    for (size_t i = 0; i < lines.size(); i += 97) lines[i] = "needle " + std::to_string(i + 1);
    Open(lines);
    RowToLine(doc, 0);  // the list starts with a look-up there
    // The snapshot is taken after the look-up, so a block moved by the look-up itself is not
    // counted against the list.
    std::vector<uint32_t> before;
    for (int i = 0; i < doc->BlockCount; i++) before.push_back(doc->BlockTable[i].Location);
    // Without enough swapped blocks the comparison at the end would pass without proving anything,
    // so the test stops here if the document fits in the pool.
    ASSERT_GT(std::count_if(before.begin(), before.end(), [](uint32_t l) { return (l & BLOCK_SWAPPED) != 0; }), 10);
    std::strcpy(CommonSettings.ListUserString, "needle");
    auto entries = Build(OUTLINE_USER);
    ASSERT_EQ(entries.size(), 42u);
    EXPECT_EQ(entries[41], " 3978:needle 3978");
    int moved = 0;
    for (int i = 0; i < doc->BlockCount; i++) moved += doc->BlockTable[i].Location != before[size_t(i)];
    EXPECT_EQ(moved, 0);
}

TEST_F(OutlineTest, NiftyThreadsIndentReplies)
{
    Open(FixtureLines("nifty.log"));
    doc->Language = 5;
    Build(OUTLINE_FUNCTION);
    // Ordering works on the entries of the build just before it and rewrites them in place, so the
    // list has to be read again afterwards.
    OrderNiftyThreads();
    auto e = Entries();
    ASSERT_EQ(e.size(), 4u);
    EXPECT_NE(e[0].find("MAIL お知らせ●"), std::string::npos);
    EXPECT_EQ(e[1].substr(0, 9), "     1:- ");  // the section header keeps its text
    EXPECT_EQ(e[2].substr(0, 7), "     2:");
    EXPECT_EQ(e[2].substr(7, 5), "00001");    // the '/' and its number are dropped
    // The number field with its colon takes seven bytes and the reply mark two. An indented entry
    // keeps its own line number in front, which is what ReadEntryNumber reads back.
    EXPECT_EQ(e[3].substr(0, 9), "     5:┗");
    EXPECT_EQ(ReadEntryNumber(e[3].c_str(), 0, 0, 0), 5u);
}

TEST_F(OutlineTest, PcvanTitlesRepliesAndMail)
{
    Open(FixtureLines("pcvan.log"));
    doc->Language = 7;
    Build(OUTLINE_FUNCTION);
    OrderMailThreads();
    auto e = Entries();
    ASSERT_EQ(e.size(), 5u);
    // Headings have a blank number field, as they stand for no line. The title of #13 names #12,
    // so it is placed below it with the reply mark, and the mail forms a group of its own.
    EXPECT_EQ(e[0], "      :- 雑談 -");
    EXPECT_EQ(e[1], "     1:#12:こんにちは");
    EXPECT_EQ(e[2], "     5:┗#13:RE>#12 こんにちは");
    EXPECT_EQ(e[3], "      :- MAIL -");
    EXPECT_EQ(e[4], "    11:連絡●ABC12345 山田 掲示板");
}

TEST_F(OutlineTest, InternetMailRepliesByMessageId)
{
    Open(FixtureLines("mail.txt"));
    doc->Language = 8;
    Build(OUTLINE_FUNCTION);
    OrderMailThreads();
    auto e = Entries();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0], "      :- MAIL -");
    EXPECT_EQ(e[1], "     2: Hello●Taro Mon, 1 Jan 2024");
    EXPECT_EQ(e[2], "     9:┗ Re: Hello●Hanako ");
    // Without the thread ordering nothing is indented.
    ListTree = 0;
    // Built anew because the ordering changed the entries in place; this time they are read as the
    // build leaves them.
    Build(OUTLINE_FUNCTION);
    EXPECT_EQ(Entries()[2], "     9: Re: Hello●Hanako ");
}

TEST_F(OutlineTest, DeepReplyChainsAndUnindentedEntriesAreSafe)
{
    // Forty replies, each to the one before: the first thirty are indented.
    std::vector<std::string> lines;
    for (int i = 1; i <= 40; i++) {
        char header[32], reply[48];
        std::snprintf(header, sizeof header, "%05d/%05d     ABC12345  name", i, i);
        std::snprintf(reply, sizeof reply, "(ABC12345 %dへのコメント)", i - 1);
        lines.push_back(header);
        lines.push_back(i > 1 ? reply : "first");
    }
    Open(lines);
    doc->Language = 5;
    Build(OUTLINE_FUNCTION);
    ASSERT_EQ(Outline.Count, 40);
    OrderNiftyThreads();
    auto e = Entries();
    ASSERT_EQ(e.size(), 40u);
    for (int i = 0; i < 40; i++) EXPECT_EQ(ReadEntryNumber(e[size_t(i)].c_str(), 0, 0, 0), uint32_t(2 * i + 1)) << i;
    // Each level shifts the mark by one double-byte blank. Entry 30 is 30 levels deep, so 29
    // blanks, 58 bytes, stand between the number field and its mark.
    EXPECT_EQ(e[30].substr(7 + 58, 2), "┗");
    EXPECT_EQ(e[31].substr(7, 2), "　");  // deeper than 30: the text as built
}

TEST_F(OutlineTest, CaptionsWithPagesAndHeadingKinds)
{
    Open({"■one", "text", "■two"});
    std::strcpy(doc->Caption[0], "■");
    auto captions = Build(OUTLINE_CAPTION);
    EXPECT_EQ(captions, (std::vector<std::string>{"     1:■one", "     3:■two"}));
    doc->PageLine = 2;
    // Build would set PageSwitch to 0, so the steps are written out here with page numbers on.
    ASSERT_EQ(AllocOutline(), 1);
    Outline.Kind = OUTLINE_CAPTION;
    Outline.PageSwitch = 1;
    BuildOutline(doc, 0);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"   1   1:■one", "   2   1:■two"}));
    EXPECT_EQ(ReadEntryNumber(Outline.Entries[1], 0, 1, 2), 3u);
}

// ---------------------------------------------------------------------------
// The dialog and the cache

class OutlineDialogTest : public OutlineTest {
protected:
    ModalScript script;
    // The list box class stays registered for the whole process, so it is registered only if an
    // earlier test has not done it. The cache is dropped so that the first command builds its list
    // from this test's document.
    void SetUp() override
    {
        OutlineTest::SetUp();
        WNDCLASS known{};
        if (!GetClassInfo(plat::ProgramInstance(), "VJExListBox", &known)) RegisterExListBox(plat::ProgramInstance(), 0);
        FrameWindow = 0;
        InvalidateOutline();
    }
    // The steps are not tied to one window: when a command opens two dialogs in turn, the script
    // simply carries on in the second.
    void Run(unsigned command, std::vector<std::function<void(HWND)>> steps)
    {
        script.steps = std::move(steps);
        script.next = 0;
        script.Arm();
        Command(command);
        plat::HeadlessSetModalCallback(nullptr);
    }
};

TEST_F(OutlineDialogTest, FunctionListJumpsToTheChosenHead)
{
    Open(FixtureLines("functions.c"));
    doc->Language = 1;
    PutAt(13, 0);
    std::string caption;
    Run(IDM_ListFunction, {[&](HWND d) {
            char text[64];
            GetWindowText(d, text, sizeof text);
            caption = text;
            ListBoxState s;
            GetListBoxState(GetDlgItem(d, IDC_OUTLINE_LIST), &s);
            EXPECT_EQ(s.Current, 0);  // the last head above the cursor
            plat::HeadlessKey(VK_DOWN);
        },
        [](HWND) { plat::HeadlessKey(VK_RETURN); }});
    EXPECT_NE(caption.find("関数一覧"), std::string::npos);
    EXPECT_EQ(At().first, 18);
    EXPECT_EQ(LastDialogCloseId, 1);
}

TEST_F(OutlineDialogTest, PlainTextFunctionListIsTheHeadingList)
{
    Open({"■first", "x", "■second"});
    std::strcpy(doc->Caption[0], "■");
    std::string caption;
    Run(IDM_ListFunction, {[&](HWND d) {
        char text[64];
        GetWindowText(d, text, sizeof text);
        caption = text;
        plat::HeadlessKey(VK_ESCAPE);
    }});
    EXPECT_NE(caption.find("見出し一覧"), std::string::npos);
    // No language is set on the document, and the function command then builds the caption list;
    // Kind records what was really built.
    EXPECT_EQ(Outline.Kind, OUTLINE_CAPTION);
    EXPECT_EQ(LastDialogCloseId, 2);
}

TEST_F(OutlineDialogTest, CacheFollowsEveryEditEvenWhenTheChangeCountComesBack)
{
    Open({"#define A 1", "x"});
    doc->Language = 1;
    Run(IDM_ListIncludeDefine, {[](HWND) { plat::HeadlessKey(VK_ESCAPE); }});
    // Leaving the dialog with Esc keeps the list, so the next command for the same kind could use
    // it again.
    EXPECT_EQ(IsOutlineCacheValid(doc, OUTLINE_INCLUDE_DEFINE), 1);
    int16_t changes = doc->ChangeCount;
    uint8_t modified = doc->Modified;
    PutAt(1, 0);
    Type("y");
    doc->ChangeCount = changes;  // as replace-all and saving put it back
    doc->Modified = modified;
    // Both counters look as they did when the list was built, yet the typed y must still be
    // noticed. A key made of these two fields alone would offer a stale list here.
    EXPECT_EQ(IsOutlineCacheValid(doc, OUTLINE_INCLUDE_DEFINE), 0);
    // Ties the cache to the document as it is now, without a build. Dropping it afterwards makes
    // it invalid although nothing was edited in between.
    RememberOutlineKey(doc, OUTLINE_INCLUDE_DEFINE);
    EXPECT_EQ(IsOutlineCacheValid(doc, OUTLINE_INCLUDE_DEFINE), 1);
    InvalidateOutline();
    EXPECT_EQ(IsOutlineCacheValid(doc, OUTLINE_INCLUDE_DEFINE), 0);
}

TEST_F(OutlineDialogTest, NothingFoundSaysSo)
{
    Open({"plain"});
    doc->Language = 1;
    // An empty list ends in a status message, so no script is armed for a dialog.
    Command(IDM_ListStruct);
    EXPECT_EQ(Status(), "struct がありません");
}

TEST_F(OutlineDialogTest, UserStringsAreAskedForAndKeptInTheHistory)
{
    Profile* p = ProfileOpen("/nonexistent/VJW.INI");
    ASSERT_EQ(LoadListSettings(p), 1);
    Open({"find me", "not this"});
    // The user string is empty, so the command first asks for one: the first two steps answer that
    // dialog and the third already sees the list. Only "find me" contains "me", hence one entry.
    Run(IDM_ListUser, {[](HWND) { plat::HeadlessType("me"); }, [](HWND) { plat::HeadlessKey(VK_RETURN); },
                       [](HWND d) {
                           ListBoxState s;
                           GetListBoxState(GetDlgItem(d, IDC_OUTLINE_LIST), &s);
                           EXPECT_EQ(s.Count, 1);
                           plat::HeadlessKey(VK_ESCAPE);
                       }});
    EXPECT_STREQ(CommonSettings.ListUserString, "me");
    EXPECT_STREQ(ListUserHistory()[0], "me");
    // The history goes to [SEARCH] and comes back.
    if (!p) p = ProfileOpen("/nonexistent/VJW.INI");
    if (p) {
        SaveListSettings(p);
        char value[80] = "";
        ProfileGetString(p, "SEARCH", "ListUser1", value, sizeof value);
        // Each slot is saved with a comma after its text, so an empty slot is a lone comma.
        // Loading takes the comma off again.
        EXPECT_STREQ(value, "me,");
        ProfileGetString(p, "SEARCH", "ListUser2", value, sizeof value);
        EXPECT_STREQ(value, ",");
        ASSERT_EQ(LoadListSettings(p), 1);
        EXPECT_STREQ(ListUserHistory()[0], "me");
        ProfileClose(p);
    }
    FreeListSettings();
}

// ---------------------------------------------------------------------------
// Headline search

TEST_F(OutlineTest, HeadlinesByLanguage)
{
    struct Case {
        int Language;
        const char* Line;
        bool Headline;
    };
    // The bracket kinds count only in the first column. Languages 4 and 9 go by a leading keyword,
    // and "functional" shows that the word may run on in language 9.
    const Case cases[] = {
        {1, "{", true},          {1, " {", false},          {6, "[Section]", true},  {6, " [x]", false},
        {4, "Sub", false},       {4, "FUNCTION\tx", true},  {9, "functional", true}, {2, "start proc", true},
        {3, ".topic x", true},   {8, "Subject: hi", true},  {8, "From: a", false},   {12, "{", true},
    };
    Open({"x"});
    for (const Case& c : cases) {
        // The rule is chosen by the document's language, so one open document serves all the rows.
        doc->Language = uint8_t(c.Language);
        EXPECT_EQ(IsHeadlineLine(doc, c.Line, int16_t(std::strlen(c.Line))) != 0, c.Headline) << c.Line;
    }
}

TEST_F(OutlineTest, BracketAndCaptionSearch)
{
    Open({"{ under the cursor", "int x;", "■heading", "{", "end"});
    doc->Language = 1;
    std::strcpy(doc->Caption[0], "■");
    Command(IDM_SearchBracketDown);
    // The search leaves out the cursor's own row, so the brace on row 0 is passed over for the one
    // on row 3. The second search finds none below and leaves the cursor in place.
    EXPECT_EQ(At().first, 3);
    Command(IDM_SearchBracketDown);
    EXPECT_EQ(At().first, 3);
    EXPECT_EQ(Status(), "{ が見つかりません↓");
    Command(IDM_SearchCaptionUp);
    EXPECT_EQ(At().first, 2);
    // A caption search must leave the language as it was, or the bracket search after it would
    // look for something else.
    EXPECT_EQ(doc->Language, 1);
    Command(IDM_SearchBracketUp);
    EXPECT_EQ(At().first, 0);
    // Clears the message of the failed search, so an empty status below means that the next
    // command wrote none.
    ShowStatusMessage("");
    ClearStatusMessage();
    Command(IDM_SearchBracketUp);  // on the first row: nothing, no message
    EXPECT_EQ(Status(), "");
    Command(IDM_SearchCaptionDown);
    EXPECT_EQ(At().first, 2);
}

}  // namespace

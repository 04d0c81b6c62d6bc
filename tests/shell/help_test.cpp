// Help: the calls on the program's help file and on the settings' help
// files, the keyword file's explanations and the user help entries.
#include "shellfixture.h"

#include <climits>
#include <cstring>
#include <unistd.h>
#include <functional>

#include "display/services.h"
#include "shell/tools/help.h"
#include "textstore/settings.h"
#include "textstore/winutil.h"

using shelltest::WriteFile;

namespace {

class HelpTest : public ShellTest {
protected:
    Document* doc = nullptr;
    void Open(const std::string& text)
    {
        DefaultFiles();
        WriteFile(Path("memo.txt"), text);
        ASSERT_EQ(Start({Path("memo.txt")}), INIT_RUN);
        doc = ActiveDocument();
        ASSERT_NE(doc, nullptr);
    }
    std::string Pending()
    {
        const char* text = GetStatusMessage();
        return text ? text : "";
    }
};

// Context, command and keyword help go to the program's help file in the
// program directory, and the directory current before is current again.
TEST_F(HelpTest, ProgramHelpCallsAndTheCurrentDirectory)
{
    Open("text\r\n");
    WriteFile(Path("VJW.HLP"), "");
    std::strcpy(ProgramDirectory, dir.c_str());
    char before[512];
    GetCurrentDir(before, sizeof before);
    struct Case {
        std::function<void()> call;
        unsigned command;
        uint32_t data;
    } cases[] = {
        {[] { OpenContextHelp(228); }, HELP_CONTEXT, 228},
        {[] { OpenCommandHelp(1037); }, HELP_CONTEXT, 1037},
        {[] { Help(nullptr); }, HELP_CONTENTS, 0},
        {[] { HelpIndex(nullptr); }, HELP_CONTENTS, 0},
    };
    for (const Case& c : cases) {
        c.call();
        plat::HeadlessHelpRequest r = plat::HeadlessLastHelp();
        EXPECT_EQ(r.file, "VJW.HLP");
        EXPECT_EQ(r.command, c.command);
        EXPECT_EQ(r.data, c.data);
        char after[512];
        GetCurrentDir(after, sizeof after);
        EXPECT_STREQ(after, before);
    }
    HelpKeyWord(nullptr);
    EXPECT_EQ(plat::HeadlessLastHelp().command, unsigned(HELP_PARTIALKEY));
    EXPECT_EQ(plat::HeadlessLastHelp().key, "");
    OpenHelpKeyword("ツールバー");
    EXPECT_EQ(plat::HeadlessLastHelp().key, "ツールバー");
    // Nothing for context 0; an empty common help file does nothing.
    plat::HeadlessHelpRequest last = plat::HeadlessLastHelp();
    OpenContextHelp(0);
    CommonSettings.Help2[0] = 0;
    HelpAll3(nullptr);
    EXPECT_EQ(plat::HeadlessLastHelp().file, last.file);
    EXPECT_EQ(plat::HeadlessLastHelp().command, last.command);
}

// A mode's help file is searched for the word at the cursor, as it is
// named; a blank under the cursor searches nothing.
TEST_F(HelpTest, ModeHelpFileSearchesTheWordAtTheCursor)
{
    Open("qsort  x\r\n");
    WriteFile(Path("c.hlp"), "");
    ASSERT_NE(doc->HelpFileName[0], nullptr);
    std::strcpy(doc->HelpFileName[0], Path("c.hlp").c_str());
    HelpOnCursor1(doc);
    EXPECT_EQ(plat::HeadlessLastHelp().file, Path("c.hlp"));
    EXPECT_EQ(plat::HeadlessLastHelp().key, "qsort");
    Help1(doc);
    EXPECT_EQ(plat::HeadlessLastHelp().command, unsigned(HELP_CONTENTS));
    doc->CursorByte = 6;
    doc->CursorColumn = -1;
    HelpOnCursor1(doc);
    EXPECT_EQ(plat::HeadlessLastHelp().command, unsigned(HELP_CONTENTS));
}

TEST_F(HelpTest, KeywordFileExplainsTheWordAtTheCursor)
{
    Open("strcpy here\r\n");
    WriteFile(Path("c.kwd"), "strcp\tnot this\r\nstrcpy\t \tcopies a string\x01 rest\r\n");
    LookUpKeywordFile(doc, Path("c.kwd").c_str());
    EXPECT_EQ(Pending(), "strcpy = copies a string");
    LookUpKeywordFile(doc, Path("missing.kwd").c_str());
    EXPECT_EQ(Pending(), Path("missing.kwd") + " を使用できません");
}

TEST_F(HelpTest, UserHelpEntries)
{
    Open("sort paste cut\r\n");
    const std::string file = Path("user.txt");
    WriteFile(file, "[sort]  sorts the lines\r\n[copy]\r\n[paste]\r\nline one\r\nline two\r\n[cut]\r\ncuts\r\n");
    // A one-line entry goes to the status bar.
    LookUpUserHelp(doc, file.c_str());
    EXPECT_EQ(Pending(), "sorts the lines");
    EXPECT_TRUE(captions.empty());
    // Headers sharing a text: the dialog shows the lines and "- end -".
    std::string shown;
    answer = [&](const std::string&) {
        char text[1024] = "";
        GetDlgItemText(GetActiveWindow(), 28001, text, sizeof text);
        shown = text;
        plat::HeadlessKey(VK_RETURN);
    };
    doc->CursorByte = 6;
    doc->CursorColumn = -1;
    LookUpUserHelp(doc, file.c_str());
    ASSERT_EQ(captions.size(), 1u);
    EXPECT_NE(captions[0].find("ユーザヘルプ"), std::string::npos);
    EXPECT_EQ(shown, "line one\r\nline two\r\n- end -");
    // A word without an entry.
    WriteFile(file, "[copy]\r\ncopies\r\n");
    LookUpUserHelp(doc, file.c_str());
    EXPECT_EQ(Pending(), "[paste] が見つかりません");
}

// With an HTML page beside VJW.HLP the viewer gets the page at the topic's
// anchor; the build makes that page with a topic for every command and
// dialog.
TEST_F(HelpTest, ProgramHelpOpensThePageBesideAtTheTopic)
{
    Open("text\r\n");
    WriteFile(Path("VJW.html"), "<html></html>");
    std::strcpy(ProgramDirectory, dir.c_str());
    const std::string page = "file://" + dir + "/VJW.html";
    struct Case {
        std::function<void()> call;
        std::string target;
    } cases[] = {
        {[] { OpenContextHelp(298); }, page + "#context-298"},
        {[] { OpenCommandHelp(2719); }, page + "#context-2719"},
        {[] { HelpKeyWord(nullptr); }, page + "#index"},
        {[] { Help(nullptr); }, page},
    };
    for (const Case& c : cases) {
        c.call();
        EXPECT_EQ(plat::HeadlessLastHelp().target, c.target);
    }
    // Other help files open as they are.
    WriteFile(Path("other.hlp"), "");
    StrCopyN(CommonSettings.Help0, Path("other.hlp").c_str(), sizeof CommonSettings.Help0);
    HelpAll1(nullptr);
    EXPECT_EQ(plat::HeadlessLastHelp().target, "");

    char exe[PATH_MAX] = "";
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string built(exe, n > 0 ? size_t(n) : 0);
    built = shelltest::ReadFile(built.substr(0, built.rfind('/')) + "/VJW.html");
    for (const char* anchor : {"id=\"context-2719\"", "id=\"context-298\"", "id=\"context-228\"", "id=\"index\""})
        EXPECT_NE(built.find(anchor), std::string::npos) << anchor;
}

}  // namespace

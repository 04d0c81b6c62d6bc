// External commands: names of the current document put into a command
// line as whole arguments (or quoted for the shell), whatever they hold;
// the [Command] section; a real run with its captured output and the exit
// notice, also when another listener came and went meanwhile.
#include "shellfixture.h"

#include <cstring>
#include <sys/stat.h>
#include <thread>

#include "shell/messages.h"
#include "shell/tools/extcmds.h"
#include "shell/tools/extcmds.rh"
#include "win/toolhelp.h"

using shelltest::ReadFile;
using shelltest::WriteFile;

namespace {

Document DocumentNamed(const char* path)
{
    Document doc{};
    doc.Pathname = const_cast<char*>(path);
    return doc;
}

TEST(ExternalCommandLine, PlaceHoldersBecomeWholeArguments)
{
    struct Case {
        const char* command;
        const char* path;
        std::vector<std::string> words;
    } cases[] = {
        {"prog abc %f", "C:/TEXT/A.TXT", {"prog", "abc", "A.TXT"}},
        {"prog %p %d %n %e", "/w/a b.txt", {"prog", "/w/a b.txt", "/w", "a b", ".txt"}},
        {"prog %e 100%% x%z", "/w/README", {"prog", "", "100%", "x"}},
        {"prog \"two words\" -o%n.out", "/w/;$(touch p)`id`.c", {"prog", "two words", "-o;$(touch p)`id`.out"}},
    };
    for (const Case& c : cases) {
        Document doc = DocumentNamed(c.path);
        std::vector<std::string> words;
        EXPECT_EQ(ExpandCommandLine(c.command, false, &doc, &words), LINE_OK) << c.command;
        EXPECT_EQ(words, c.words) << c.command;
    }
}

TEST(ExternalCommandLine, ShellLinesQuoteEveryInsertedValue)
{
    Document doc = DocumentNamed("/w/it's $(rm -rf x) `id`;\"q\".txt");
    std::vector<std::string> words;
    ASSERT_EQ(ExpandCommandLine("wc -l %f | sort", true, &doc, &words), LINE_OK);
    ASSERT_EQ(words.size(), 1u);
    EXPECT_EQ(words[0], "wc -l 'it'\\''s $(rm -rf x) `id`;\"q\".txt' | sort");
    EXPECT_EQ(ProgramLine(words, true, false), "COMMAND.COM /c " + words[0]);
}

TEST(ExternalCommandLine, RefusalsAndLimits)
{
    Document quote = DocumentNamed("/w/a\"b.txt");
    Document control = DocumentNamed("/w/a\nb.txt");
    Document untitled = DocumentNamed("(無題)");
    const std::string longPath = "/w/" + std::string(190, 'x');
    Document longName = DocumentNamed(longPath.c_str());
    std::vector<std::string> words;
    EXPECT_EQ(ExpandCommandLine("prog %f", false, &quote, &words), LINE_REFUSED);
    EXPECT_EQ(ExpandCommandLine("prog %f", true, &control, &words), LINE_REFUSED);
    EXPECT_EQ(ExpandCommandLine("prog %f", false, &untitled, &words), LINE_UNTITLED);
    EXPECT_EQ(ExpandCommandLine("prog %f", false, nullptr, &words), LINE_STOPPED);
    EXPECT_EQ(ExpandCommandLine("prog %f %f", false, &longName, &words), LINE_STOPPED);
    EXPECT_EQ(ExpandCommandLine(("prog " + std::string(200, 'y')).c_str(), false, nullptr, &words), LINE_TOO_LONG);
    EXPECT_EQ(ExpandCommandLine("prog 100%%", false, nullptr, &words), LINE_OK);
}

class ExternalCommandTest : public ShellTest {
protected:
    // Starts the editor on a document with the commands of a [Command] section.
    void StartWith(const std::string& commandSection, const std::string& document)
    {
        WriteFile(Path("VJW.INI"), "[Command]\r\n" + commandSection);
        DefaultFiles();
        WriteFile(Path(document.c_str()), "text\r\n");
        ASSERT_EQ(Start({Path(document.c_str())}), INIT_RUN);
    }
    void Script(const char* name, const std::string& body)
    {
        WriteFile(Path(name), "#!/bin/sh\n" + body);
        chmod(Path(name).c_str(), 0755);
    }
    // Pumps until command n has ended.
    bool WaitForEnd(int n)
    {
        for (int i = 0; i < 500; i++) {
            Pump();
            if (!GetExternalCommand(n)->Task) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
};

TEST_F(ExternalCommandTest, HostileFileNameReachesTheProgramAsOneArgumentAndRunsNothing)
{
    const std::string name = "a b;$(touch pwned)`touch pwned2`'x.txt";
    Script("args.sh", "for a; do printf '[%s]\\n' \"$a\"; done > args.txt\n");
    StartWith("Command1=" + Path("args.sh") + " %f <>\r\nComment1=args\r\nDir1=" + dir +
                  "\r\nCommand2=printf '[%%s]\\n' %f > shell.txt\r\nComment2=shell\r\nDir2=" + dir +
                  "\r\nShell2=TRUE\r\n",
              name);
    answer = [](const std::string&) {
        plat::HeadlessType("p q");
        plat::HeadlessKey(VK_RETURN);
    };
    ASSERT_EQ(ExecExternalCommand(0), 0);
    ASSERT_TRUE(WaitForEnd(0));
    EXPECT_EQ(ReadFile(Path("args.txt")), "[" + name + "]\n[p]\n[q]\n");
    ASSERT_EQ(ExecExternalCommand(1), 0);
    ASSERT_TRUE(WaitForEnd(1));
    EXPECT_EQ(ReadFile(Path("shell.txt")), "[" + name + "]\n");
    EXPECT_FALSE(shelltest::Exists(Path("pwned")));
    EXPECT_FALSE(shelltest::Exists(Path("pwned2")));
}

// The output of a capturing command, written in UTF-8, opens as a
// Shift-JIS document; another listener that registered and unregistered
// while the command ran takes the editor's exit notice with it.
TEST_F(ExternalCommandTest, CapturedOutputOpensAsADocumentAfterTheExitNotice)
{
    Script("hello.sh", "sleep 0.2; printf '\\346\\227\\245\\346\\234\\254 %s\\n' \"$1\"; echo oops >&2\n");
    StartWith("Command3=" + Path("hello.sh") + " %n\r\nComment3=hello\r\nDir3=%d\r\nGetDos3=true\r\n", "memo.txt");
    ASSERT_EQ(ExecExternalCommand(2), 0);
    static bool otherHeard;
    otherHeard = false;
    NotifyRegister(0, [](WORD id, DWORD) -> BOOL { otherHeard |= id == NFY_EXITTASK; return FALSE; }, NF_NORMAL);
    NotifyUnRegister(0);
    ASSERT_TRUE(WaitForEnd(2));
    EXPECT_FALSE(otherHeard);
    EXPECT_EQ(std::string(CapturedOutputPath()), Path("CAPOUT.LOG"));
    EXPECT_EQ(ReadFile(Path("CAPOUT.LOG")), "\x93\xfa\x96\x7b memo\noops\n");
    ExecCommandGetDos(nullptr);
    Pump();
    Document* doc = ActiveDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_NE(std::string(doc->Pathname).find("CAPOUT.LOG"), std::string::npos);
}

TEST_F(ExternalCommandTest, SectionIsReadWithItsLimits)
{
    StartWith("Command1=" + std::string(140, 'c') + "\r\nComment1=one\r\nSave1=7\r\nShell1=True\r\n"
              "Command2=two\r\nSave2=2\r\nGetDos2=yes\r\n", "memo.txt");
    const ExternalCommand* one = GetExternalCommand(0);
    const ExternalCommand* two = GetExternalCommand(1);
    EXPECT_EQ(std::strlen(one->Command), 127u);
    EXPECT_EQ(one->Save, 0);
    EXPECT_EQ(one->Shell, 1);
    EXPECT_EQ(two->Save, 2);
    EXPECT_EQ(two->GetDos, 0);
    EXPECT_TRUE(IsExternalCommandDefined(0));
    EXPECT_FALSE(IsExternalCommandDefined(1));  // no comment
    EXPECT_EQ(RunExternalCommand(1), 1);
}

std::vector<std::string> ListItems(HWND dialog, int id)
{
    std::vector<std::string> items;
    char item[200];
    const int n = int(SendDlgItemMessage(dialog, id, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; i++) {
        SendDlgItemMessage(dialog, id, LB_GETTEXT, WPARAM(i), LPARAM(item));
        items.push_back(item);
    }
    return items;
}

std::string ItemText(HWND dialog, int id)
{
    char text[300] = "";
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

// The list shows the ten commands; the settings dialog defines the tenth,
// its status line following the focus; the list then runs it.
TEST_F(ExternalCommandTest, CommandListSetsUpAndRunsACommand)
{
    Script("mark.sh", "echo ran > '" + dir + "/ran.txt'\n");
    StartWith("Command1=x\r\nComment1=first\r\n", "memo.txt");
    std::vector<std::string> before, after;
    std::string help, cancel;
    int lists = 0;
    answer = [&](const std::string& caption) {
        HWND d = GetActiveWindow();
        if (caption.find("コマンド一覧") != std::string::npos) {
            (lists == 0 ? before : after) = ListItems(d, IDC_CMD_LIST);
            if (lists == 1) cancel = ItemText(d, IDCANCEL);
            SendDlgItemMessage(d, IDC_CMD_LIST, LB_SETCURSEL, 9, 0);
            PostMessage(d, WM_COMMAND, lists++ == 0 ? IDOK : IDC_CMD_RUN, 0);
        } else if (caption.find("コマンド設定") != std::string::npos) {
            SetDlgItemText(d, IDC_CMD_COMMENT, "tenth");
            SetDlgItemText(d, IDC_CMD_COMMAND, Path("mark.sh").c_str());
            CheckRadioButton(d, IDC_CMD_SAVE_NONE, IDC_CMD_SAVE_CURRENT, IDC_CMD_SAVE_ALL);
            SetFocus(GetDlgItem(d, IDC_CMD_DIR));
            SendMessage(d, WM_DIALOG_IDLE, 0, 0);
            help = ItemText(d, 500);
            PostMessage(d, WM_COMMAND, IDOK, 0);
        } else {
            plat::HeadlessKey(VK_ESCAPE);
        }
    };
    ExecCommandSet(nullptr);
    ASSERT_EQ(before.size(), 10u);
    EXPECT_EQ(before[0], "1:first");
    EXPECT_EQ(before[9], "0:");
    ASSERT_EQ(after.size(), 10u);
    EXPECT_EQ(after[9], "0:tenth");
    EXPECT_EQ(cancel, "終了");
    EXPECT_EQ(help, "コマンド実行前に移動するディレクトリ(ドラッグ & ドロップ可能)");
    const ExternalCommand* c = GetExternalCommand(9);
    EXPECT_STREQ(c->Command, Path("mark.sh").c_str());
    EXPECT_EQ(c->Save, 1);
    EXPECT_EQ(LastDialogCloseId, IDC_CMD_RUN);
    ASSERT_TRUE(WaitForEnd(9));
    EXPECT_EQ(ReadFile(Path("ran.txt")), "ran\n");
}

TEST_F(ExternalCommandTest, RunningProgramIsFoundByItsModuleName)
{
    StartWith("", "memo.txt");
    EXPECT_EQ(ActivateRunningProgram("C:\\BIN\\vjw.exe -x"), 1);
    EXPECT_EQ(ActivateRunningProgram("/usr/bin/nosuch"), 0);
    EXPECT_EQ(ActivateRunningProgram(""), 0);
}

}  // namespace

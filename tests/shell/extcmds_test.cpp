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
#include "textstore/msgdialog.rh"
#include "textstore/opendoc.h"
#include "plat/unicode.h"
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
        {"prog %f", "/w/a\"b\nc.txt", {"prog", "a\"b\nc.txt"}},
    };
    for (const Case& c : cases) {
        Document doc = DocumentNamed(c.path);
        CommandLine line;
        EXPECT_EQ(ExpandCommandLine(c.command, false, &doc, &line), LINE_OK) << c.command;
        EXPECT_FALSE(line.shell);
        EXPECT_EQ(line.words, c.words) << c.command;
        EXPECT_TRUE(line.environment.empty());
    }
}

// A shell line never holds a value: it refers to the value's environment
// entry, quoted for the place the place-holder stands in.
TEST(ExternalCommandLine, ShellLinesReferToEveryValue)
{
    const char* const path = "/w/it's $(rm -rf x) `id`;\"q\".txt";
    struct Case {
        const char* command;
        bool shell;
        const char* line;
    } cases[] = {
        {"wc -l %f | sort", true, "wc -l \"${VJ_FILE}\" | sort"},
        {"cat \"%f\" '%n' %e", true, "cat \"${VJ_FILE}\" ''\"${VJ_NAME}\"'' \"${VJ_EXT}\""},
        {"echo \"$(cat '%f')\" `ls %d` ${X:-%p}", true,
         "echo \"$(cat ''\"${VJ_FILE}\"'')\" `ls \"${VJ_DIR}\"` ${X:-\"${VJ_PATH}\"}"},
        {"echo \\%f \"\\%f\" \"$%f\"", true, "echo \\\n\"${VJ_FILE}\" \"\\\n${VJ_FILE}\" \"$\"\"${VJ_FILE}\""},
        {"echo \"it's %f\"", true, "echo \"it's ${VJ_FILE}\""},
        {"COMMAND.COM /c cat '%f'", false, "cat ''\"${VJ_FILE}\"''"},
        {"c:\\dos\\command /C type %f", false, "type \"${VJ_FILE}\""},
        // A second shell's program text gets a reference that shell expands.
        {"sh -c \"argv.sh %f\"", true, "sh -c \"argv.sh \\\"\\${VJ_FILE}\\\"\""},
        {"sh -c 'argv.sh %f'", true, "sh -c 'argv.sh \"${VJ_FILE}\"'"},
        {"sh -c \"echo '%f'\"", true, "sh -c \"echo ''\\\"\\${VJ_FILE}\\\"''\""},
        {"/bin/bash -e -c argv.sh\\ %f", true, "/bin/bash -e -c argv.sh\\ '\"${VJ_FILE}\"'"},
        {"eval argv.sh %f", true, "eval argv.sh '\"${VJ_FILE}\"'"},
        {"X=1 eval \"argv.sh '%f'\"", true, "X=1 eval \"argv.sh ''\\\"\\${VJ_FILE}\\\"''\""},
        {"sh -c 'argv.sh \"$1\"' x %f", true, "sh -c 'argv.sh \"$1\"' x \"${VJ_FILE}\""},
        {"echo %f # it's a comment", true, "echo \"${VJ_FILE}\" # it's a comment"},
    };
    Document doc = DocumentNamed(path);
    for (const Case& c : cases) {
        CommandLine line;
        ASSERT_EQ(ExpandCommandLine(c.command, c.shell, &doc, &line), LINE_OK) << c.command;
        EXPECT_TRUE(line.shell) << c.command;
        ASSERT_EQ(line.words.size(), 1u) << c.command;
        EXPECT_EQ(line.words[0], c.line) << c.command;
        for (const std::string& e : line.environment) EXPECT_EQ(e.find("VJ_"), 0u) << e;
        EXPECT_EQ(ProgramLine(line), "COMMAND.COM /c " + line.words[0]);
    }
    CommandLine line;
    ASSERT_EQ(ExpandCommandLine("cat %f %f %n", true, &doc, &line), LINE_OK);
    EXPECT_EQ(line.environment,
              (std::vector<std::string>{"VJ_FILE=it's $(rm -rf x) `id`;\"q\".txt", "VJ_NAME=it's $(rm -rf x) `id`;\"q\""}));
}

// Without the shell, a word that is a second shell's program text gets the
// reference too, and the value travels in the environment.
TEST(ExternalCommandLine, SecondShellWordsReferToTheValue)
{
    Document doc = DocumentNamed("/w/$(touch X).txt");
    CommandLine line;
    ASSERT_EQ(ExpandCommandLine("sh -c \"argv.sh %f\" %f", false, &doc, &line), LINE_OK);
    EXPECT_EQ(line.words, (std::vector<std::string>{"sh", "-c", "argv.sh \"${VJ_FILE}\"", "$(touch X).txt"}));
    EXPECT_EQ(line.environment, (std::vector<std::string>{"VJ_FILE=$(touch X).txt"}));
}

// Where it cannot be told whether a shell reads a value again, a value with
// a character a shell acts on is refused, and only such a value; a shell
// line whose quotes or groups stay open is refused whatever it holds.
TEST(ExternalCommandLine, UntoldSecondShellsAndOpenQuotesAreRefused)
{
    struct Case {
        const char* command;
        bool shell;
        CommandLineResult hostile;  // for a name with ";"
        CommandLineResult plain;    // for "a b.txt"
    } cases[] = {
        {"echo %f | sh", true, LINE_UNSAFE_VALUE, LINE_OK},
        {"sh -c \"$(cat %f)\"", true, LINE_UNSAFE_VALUE, LINE_OK},
        {"sh -c \"sh -c 'cat %f'\"", true, LINE_UNSAFE_VALUE, LINE_OK},
        {"env sh -c \"cat %f\"", true, LINE_UNSAFE_VALUE, LINE_OK},
        {"xargs sh -c %f", false, LINE_UNSAFE_VALUE, LINE_OK},
        {"sh -c%f", false, LINE_UNSAFE_VALUE, LINE_OK},
        {"bash --rcfile f -c \"cat %f\"", true, LINE_UNSAFE_VALUE, LINE_OK},
        {"argv.sh \"%f", true, LINE_UNBALANCED, LINE_UNBALANCED},
        {"COMMAND.COM /c argv.sh '%f", false, LINE_UNBALANCED, LINE_UNBALANCED},
        {"echo $(cat %f", true, LINE_UNBALANCED, LINE_UNBALANCED},
        {"echo `cat", true, LINE_UNBALANCED, LINE_UNBALANCED},
        {"sh -c \"argv.sh '%f\"", true, LINE_UNBALANCED, LINE_UNBALANCED},
        {"sh -c \"argv.sh '%f\"", false, LINE_UNBALANCED, LINE_UNBALANCED},
    };
    Document hostile = DocumentNamed("/w/a;touch X;.txt");
    Document plain = DocumentNamed("/w/a b.txt");
    for (const Case& c : cases) {
        CommandLine line;
        EXPECT_EQ(ExpandCommandLine(c.command, c.shell, &hostile, &line), c.hostile) << c.command;
        EXPECT_EQ(ExpandCommandLine(c.command, c.shell, &plain, &line), c.plain) << c.command;
    }
}

TEST(ExternalCommandLine, Limits)
{
    Document untitled = DocumentNamed("(無題)");
    const std::string longPath = "/w/" + std::string(190, 'x');
    Document longName = DocumentNamed(longPath.c_str());
    CommandLine line;
    EXPECT_EQ(ExpandCommandLine("prog %f", false, &untitled, &line), LINE_UNTITLED);
    EXPECT_EQ(ExpandCommandLine("prog %f", false, nullptr, &line), LINE_STOPPED);
    EXPECT_EQ(ExpandCommandLine("prog %f %f", false, &longName, &line), LINE_STOPPED);
    EXPECT_EQ(ExpandCommandLine("prog %f %f", true, &longName, &line), LINE_STOPPED);
    EXPECT_EQ(ExpandCommandLine(("prog " + std::string(200, 'y')).c_str(), false, nullptr, &line), LINE_TOO_LONG);
    EXPECT_EQ(ExpandCommandLine("prog 100%%", false, nullptr, &line), LINE_OK);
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

// File names that a shell would read as quotes, commands, separators or
// options, under each form of place-holder (bare, in double quotes, in
// single quotes), with and without the shell, and through "COMMAND.COM /c"
// without it: each reaches the program as one argument holding the name as
// it is (without the shell single quotes are characters of the word), and
// nothing that a name spells runs.
TEST_F(ExternalCommandTest, EveryFileNameArrivesLiterallyUnderEveryTemplate)
{
    Script("args.sh", "for a; do printf '[%s]\\n' \"$a\"; done > args.txt\n");
    const std::string program = Path("args.sh");
    struct Form {
        const char* tail;
        bool shell;
        bool quotesKept;
    } forms[] = {
        {" %f", false, false}, {" \"%f\"", false, false}, {" '%f'", false, true},
        {" %f", true, false},  {" \"%f\"", true, false},  {" '%f'", true, false},
        {" x%f\"y\"", true, false},
    };
    std::string section;
    int n = 0;
    for (const Form& f : forms) {
        n++;
        section += "Command" + std::to_string(n) + "=" + program + f.tail + "\r\nComment" + std::to_string(n) +
                   "=c\r\nDir" + std::to_string(n) + "=" + dir + "\r\nShell" + std::to_string(n) +
                   (f.shell ? "=TRUE\r\n" : "=FALSE\r\n");
    }
    // Without the shell switch, the DOS shell's form.
    section += "Command8=COMMAND.COM /c " + program + " '%f' %n\r\nComment8=c\r\nDir8=" + dir + "\r\n";
    StartWith(section, "memo.txt");
    const char* const names[] = {
        "a  b.txt",
        "it's.txt",
        "q\"d;touch pwned1\".txt",
        "$(touch pwned2).txt",
        "`touch pwned3`.txt",
        "a;touch pwned4;.txt",
        "a|touch pwned5|.txt",
        "a\ntouch pwned6\n.txt",
        "-n.txt",
        "x'\"$(touch pwned7)\"'.txt",
        "日本語 ﾌｧｲﾙ.txt",
    };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        std::string disk;
        ASSERT_TRUE(plat::SjisToUtf8(name, &disk));
        WriteFile(dir + "/" + disk, "text\r\n");
        ASSERT_EQ(OpenDocument((dir + "/" + name).c_str(), OPEN_FILE, -1), OPENDOC_DONE);
        Pump();
        ASSERT_NE(ActiveDocument(), nullptr);
        ASSERT_EQ(std::string(ActiveDocument()->Pathname), dir + "/" + name);
        for (int i = 0; i < 8; i++) {
            SCOPED_TRACE(i + 1);
            std::remove(Path("args.txt").c_str());
            ASSERT_EQ(ExecExternalCommand(i), 0);
            ASSERT_TRUE(WaitForEnd(i));
            std::string want = "[" + disk + "]\n";
            if (i < 7 && forms[i].quotesKept) want = "['" + disk + "']\n";
            if (i == 6) want = "[x" + disk + "y]\n";
            if (i == 7) want += "[" + disk.substr(0, disk.rfind('.')) + "]\n";
            EXPECT_EQ(ReadFile(Path("args.txt")), want);
        }
    }
    for (const char* planted : {"pwned1", "pwned2", "pwned3", "pwned4", "pwned5", "pwned6", "pwned7"})
        EXPECT_FALSE(shelltest::Exists(Path(planted))) << planted;
}

// Templates that hand the line to a second shell ("sh -c", with and without
// the shell switch, and "eval"): the second shell expands the reference
// itself, so that a name that spells commands runs none and arrives whole.
// A template that cannot be told is refused with a message naming it, and
// so is one whose quote stays open; neither runs anything.
TEST_F(ExternalCommandTest, SecondShellsRunNothingThatANameSpells)
{
    Script("argv.sh", "for a; do printf '[%s]\\n' \"$a\"; done > args.txt\n");
    const std::string program = Path("argv.sh");
    const std::string forms[] = {
        "sh -c \"" + program + " %f\"\r\nShell1=FALSE",
        "sh -c \"" + program + " %f\"\r\nShell2=TRUE",
        "eval " + program + " %f\r\nShell3=TRUE",
        "bash -c '" + program + " \"%f\"'\r\nShell4=TRUE",
        "echo %f | sh\r\nShell5=TRUE",
        program + " \"%f\r\nShell6=TRUE",
    };
    std::string section;
    for (int n = 1; n <= 6; n++)
        section += "Command" + std::to_string(n) + "=" + forms[n - 1] + "\r\nComment" + std::to_string(n) + "=c\r\nDir" +
                   std::to_string(n) + "=" + dir + "\r\n";
    StartWith(section, "memo.txt");
    std::string shown;
    answer = [&](const std::string&) {
        char text[600] = "";
        GetDlgItemText(GetActiveWindow(), IDC_MESSAGE_TEXT, text, sizeof text);
        shown = text;
        plat::HeadlessKey(VK_RETURN);
    };
    const char* const names[] = {"`touch X1`.txt", "$(touch X2).txt", "a;touch X3;.txt", "a\ntouch X4\n.txt",
                                 "it's \"q\".txt"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        WriteFile(dir + "/" + name, "text\r\n");
        ASSERT_EQ(OpenDocument((dir + "/" + name).c_str(), OPEN_FILE, -1), OPENDOC_DONE);
        Pump();
        const bool acts = std::strpbrk(name, "$`;|&<>\n") != nullptr;
        for (int i = 0; i < 6; i++) {
            SCOPED_TRACE(i + 1);
            std::remove(Path("args.txt").c_str());
            shown.clear();
            const bool refused = i == 5 || (i == 4 && acts);
            ASSERT_EQ(ExecExternalCommand(i), refused ? 1 : 0);
            if (refused) {
                EXPECT_EQ(shown.find(std::string(GetExternalCommand(i)->Command) + "\r\n"), 0u) << shown;
                EXPECT_NE(shown.find("コマンドを実行できません"), std::string::npos) << shown;
                EXPECT_FALSE(shelltest::Exists(Path("args.txt")));
                continue;
            }
            ASSERT_TRUE(WaitForEnd(i));
            EXPECT_EQ(ReadFile(Path("args.txt")), i == 4 ? "" : "[" + std::string(name) + "]\n");
        }
    }
    for (const char* planted : {"X1", "X2", "X3", "X4"}) EXPECT_FALSE(shelltest::Exists(Path(planted))) << planted;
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

// What another user planted under CAPOUT.LOG in a shared run folder (a
// link to a file of theirs, a link to a name not yet made, a second name of
// their file, a FIFO) is neither followed nor written: the log is made
// anew, private, and the command's output and errors go into it.  A log of
// the editor's own from an earlier run is emptied and used again.
TEST_F(ExternalCommandTest, CaptureLogIsMadeByTheEditorNeverThroughWhatWasPlanted)
{
    Script("out.sh", "echo out; echo err >&2\n");
    StartWith("Command1=" + Path("out.sh") + "\r\nComment1=out\r\nDir1=" + dir + "\r\nGetDos1=TRUE\r\n"
              "Command2=echo shell %f\r\nComment2=shell\r\nDir2=" + dir + "\r\nGetDos2=TRUE\r\nShell2=TRUE\r\n",
              "memo.txt");
    const std::string log = Path("CAPOUT.LOG"), victim = Path("victim.txt"), missing = Path("missing.txt");
    struct Case {
        const char* name;
        int (*plant)(const std::string& log, const std::string& victim, const std::string& missing);
    } cases[] = {
        {"link", [](const std::string& l, const std::string& v, const std::string&) { return symlink(v.c_str(), l.c_str()); }},
        {"link to nothing",
         [](const std::string& l, const std::string&, const std::string& m) { return symlink(m.c_str(), l.c_str()); }},
        {"hard link", [](const std::string& l, const std::string& v, const std::string&) { return link(v.c_str(), l.c_str()); }},
        {"fifo", [](const std::string& l, const std::string&, const std::string&) { return mkfifo(l.c_str(), 0666); }},
        {"own log", [](const std::string& l, const std::string&, const std::string&) {
             WriteFile(l, "an earlier run's longer output\n");
             return chmod(l.c_str(), 0600);
         }},
    };
    for (const Case& c : cases) {
        for (int n = 0; n < 2; n++) {
            SCOPED_TRACE(std::string(c.name) + (n ? " shell" : ""));
            std::remove(log.c_str());
            WriteFile(victim, "someone else's\n");
            ASSERT_EQ(chmod(victim.c_str(), 0644), 0);
            ASSERT_EQ(c.plant(log, victim, missing), 0);
            if (geteuid() == 0 && std::string(c.name) != "own log") {
                ASSERT_EQ(lchown(log.c_str(), 65534, 65534), 0);
                ASSERT_EQ(chown(victim.c_str(), 65534, 65534), 0);
            }
            ASSERT_EQ(ExecExternalCommand(n), 0);
            ASSERT_TRUE(WaitForEnd(n));
            EXPECT_EQ(std::string(CapturedOutputPath()), log);
            struct stat st;
            ASSERT_EQ(lstat(log.c_str(), &st), 0);
            EXPECT_TRUE(S_ISREG(st.st_mode));
            EXPECT_EQ(st.st_mode & 0777, 0600u);
            EXPECT_EQ(st.st_nlink, 1u);
            EXPECT_EQ(st.st_uid, geteuid());
            EXPECT_EQ(ReadFile(log), n ? "shell memo.txt\n" : "out\nerr\n");
            EXPECT_EQ(ReadFile(victim), "someone else's\n");
            ASSERT_EQ(stat(victim.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0644u);
            EXPECT_FALSE(shelltest::Exists(missing));
        }
    }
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

// A person's whole session with the real program on the X display, with a
// Japanese document in each of the three codes and the program directory
// that `make run` makes: the Open dialog, moving, selecting, the cut buffer
// and the X clipboard shared with another program, replacing with a
// wildcard, a key macro recorded and played, macros run from the macro
// list, a setting changed in the settings dialog, printing to a PDF file,
// saving in another code and closing with the save question.  Every step
// waits for what a person would see (a window, a title, a file) and leaves
// a picture of the screen in the build tree (e2e/shots).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/shell/xvfbprogram.h"

namespace {

bool WaitGone(unsigned long id, int seconds = 60)
{
    for (int i = 0; i < seconds * 10; i++) {
        bool there = false;
        for (const NamedWindow& w : NamedWindows()) there |= w.id == id;
        if (!there) return true;
        usleep(100000);
    }
    return false;
}

std::string NameOf(unsigned long id)
{
    for (const NamedWindow& w : NamedWindows())
        if (w.id == id) return w.name;
    return "";
}

// Waits until the window's name holds the text; its last name.
std::string WaitName(unsigned long id, const std::string& part, int seconds = 60)
{
    std::string name;
    for (int i = 0; i < seconds * 10; i++) {
        name = NameOf(id);
        if (name.find(part) != std::string::npos) break;
        usleep(100000);
    }
    return name;
}

// A text as the X server names windows (the sources' other literals are
// Shift-JIS).
std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> out;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find("\r\n", at);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return out;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& line : lines) out += line + "\r\n";
    return out;
}

struct Session {
    std::string root, shots;
    unsigned long frame = 0;
    int shot = 0;

    // Keys to the window (the frame unless a dialog is named), as a person
    // types them after clicking into it.
    void Keys(const std::string& keys, unsigned long to = 0) { KeysTo(to ? to : frame, keys, 60); }
    void Type(const std::string& text, unsigned long to) { TypeTo(to, text, 40); }
    // A picture of the whole screen, numbered in the order of the steps.
    void Shot(const std::string& step)
    {
        char name[64];
        std::snprintf(name, sizeof name, "%02d-%s.png", ++shot, step.c_str());
        Shell(Display + "import -window root '" + shots + "/" + name + "' 2>/dev/null");
    }
    // Opens a dialog through keys on the frame and waits for it.
    unsigned long Dialog(const std::string& keys, const std::string& title)
    {
        Keys(keys);
        return WaitWindow(title);
    }
};

}  // namespace

TEST(XvfbUser, WorksThroughTheDocumentsOfTheThreeCodesAsAPersonWould)
{
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    if (std::system("command -v xdotool >/dev/null 2>&1 && command -v Xvfb >/dev/null 2>&1 && "
                    "command -v xclip >/dev/null 2>&1 && command -v iconv >/dev/null 2>&1 && "
                    "command -v pdftotext >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "Xvfb, xdotool, xclip, iconv or pdftotext missing (make test installs them)";
    PrivateDisplay x;
    ASSERT_TRUE(x.Start()) << "Xvfb did not start";
    Display = "DISPLAY=" + x.name + " ";

    // A fresh program directory as `make run` fills build/bin: the program,
    // its libraries, the sample macros with their key file and VJW.INI; the
    // documents in a folder of their own, the current one.
    Session s;
    const std::string bin = VJ_BIN_DIR, samples = std::string(VJ_TEST_DATA) + "/../../resources/sample";
    s.root = bin + "/../e2e";
    s.shots = s.root + "/shots";
    const std::string program = s.root + "/program", docs = s.root + "/docs", run = s.root + "/run";
    ASSERT_EQ(std::system(("rm -rf '" + s.root + "' && mkdir -p '" + program + "' '" + docs + "' '" + s.shots +
                           "' && mkdir -m 700 '" + run + "' && cp '" + bin + "/vjw' '" + program +
                           "/' && ln -s '" + bin + "/'lib*.so '" + program + "/' && cp '" + samples +
                           "/macros/'* '" + program + "/' && cp '" + VJ_TEST_DATA +
                           "/japanese-crlf.'*.txt '" + docs + "/'")
                              .c_str()),
              0);
    ASSERT_TRUE(WriteAll(program + "/VJW.INI", access((bin + "/EDICT.TXT").c_str(), F_OK) == 0
                                                    ? "[Mode]\r\nDicFile1=" + bin + "/EDICT.TXT\r\n"
                                                    : ""));
    // A macro of the user's own in the macro list: the document is saved in
    // EUC-JP from now on.
    ASSERT_TRUE(WriteAll(program + "/toeuc.mac",
                          "' EUC-JP で保存します\r\nsub main\r\n  @KanjiCode = 2\r\n  print \"EUC-JP\"\r\nend sub\r\n"));
    // The PDF printer asks for the file's name.
    ASSERT_TRUE(WriteAll(s.root + "/win.ini", "[windows]\r\ndevice=PDF,vjpdf,FILE:\r\n"));
    const std::string sjis = "japanese-crlf.sjis.txt", jis = "japanese-crlf.jis.txt", euc = "japanese-crlf.euc.txt";
    const std::vector<std::string> original = Lines(ReadAll(docs + "/" + sjis));
    ASSERT_EQ(original.size(), 6u);
    ASSERT_EQ(original[2], "ASCII text 123");
    ASSERT_EQ(Joined(original), ReadAll(docs + "/" + sjis)) << "every line ends with CR LF";

    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (chdir(docs.c_str()) != 0) _exit(126);
        setenv("VJ_BACKEND", "x11", 1);
        setenv("DISPLAY", x.name.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
        setenv("VJ_WININI", (s.root + "/win.ini").c_str(), 1);
        const std::string vjw = program + "/vjw";
        execl(vjw.c_str(), vjw.c_str(), sjis.c_str(), nullptr);
        _exit(127);
    }
    struct Ender {
        pid_t pid;
        ~Ender()
        {
            if (pid > 0 && waitpid(pid, nullptr, WNOHANG) != pid) {
                kill(pid, SIGTERM);
                waitpid(pid, nullptr, 0);
            }
        }
    } ender{pid};
    s.frame = WaitWindow(sjis + "]");
    ASSERT_NE(s.frame, 0ul) << "no frame with the Shift-JIS document; windows:\n"
                            << Shell(Display + "xwininfo -root -children 2>&1");
    s.Shot("started-shift-jis");

    // The macro list: upper.mac upper-cases the cursor's line (the third).
    s.Keys("Down Down");
    unsigned long list = s.Dialog("alt+o Down Down Down Down Return", U8(u8"マクロ一覧"));
    ASSERT_NE(list, 0ul) << "no macro list";
    s.Shot("macro-list");
    // Sorted: events.mac, stamp.mac, toeuc.mac, upper.mac.
    s.Keys("Home Down Down Down alt+m", list);
    ASSERT_TRUE(WaitGone(list)) << "the macro list stayed";
    s.Shot("macro-upper-cased-line-3");
    // Then toeuc.mac, and Save As under a new name: written in EUC-JP.
    list = s.Dialog("alt+o Down Down Down Down Return", U8(u8"マクロ一覧"));
    ASSERT_NE(list, 0ul) << "no macro list";
    s.Keys("Home Down Down alt+m", list);
    ASSERT_TRUE(WaitGone(list)) << "the macro list stayed";
    unsigned long saveAs = s.Dialog("alt+f a", U8(u8"名前を付けて保存"));
    ASSERT_NE(saveAs, 0ul) << "no Save As dialog";
    s.Type("saved.euc.txt", saveAs);
    s.Shot("save-as-dialog");
    s.Keys("Return", saveAs);
    ASSERT_TRUE(WaitGone(saveAs));
    EXPECT_NE(WaitName(s.frame, "saved.euc.txt]").find("saved.euc.txt]"), std::string::npos);
    s.Shot("saved-as-euc");
    {
        std::vector<std::string> upper = original;
        upper[2] = "ASCII TEXT 123";
        std::string wanted = Convert(Joined(upper), "CP932", "EUC-JP");
        ASSERT_FALSE(wanted.empty());
        EXPECT_TRUE(WaitFile(docs + "/saved.euc.txt", wanted) == wanted)
            << "saved as EUC-JP:\n" << Convert(ReadAll(docs + "/saved.euc.txt"), "EUC-JP", "UTF-8");
        EXPECT_EQ(ReadAll(docs + "/" + sjis), Joined(original)) << "the Shift-JIS file is left as it was";
    }

    // The JIS document through the Open dialog, its name typed.
    unsigned long open = s.Dialog("alt+f o", U8(u8"開く"));
    ASSERT_NE(open, 0ul) << "no Open dialog";
    s.Type(jis, open);
    s.Shot("open-dialog");
    s.Keys("Return", open);
    ASSERT_TRUE(WaitGone(open));
    ASSERT_NE(WaitName(s.frame, jis + "]").find(jis + "]"), std::string::npos) << "the JIS document did not open";
    s.Shot("opened-jis");
    // Replace with a wildcard: "t*t 1" takes "text 1" of the third line;
    // the confirmation is answered with "replace all".
    unsigned long replace = s.Dialog("alt+s r", U8(u8"文字列置換"));
    ASSERT_NE(replace, 0ul) << "no replace dialog";
    s.Type("t*t 1", replace);
    s.Keys("Tab", replace);
    s.Type("TEXT-1", replace);
    s.Shot("replace-dialog");
    s.Keys("Return", replace);
    unsigned long confirm = WaitWindow(U8(u8"置換確認"));
    ASSERT_NE(confirm, 0ul) << "no replace confirmation";
    s.Shot("replace-confirmation");
    s.Keys("a", confirm);
    ASSERT_TRUE(WaitGone(confirm));
    s.Shot("replaced");
    // A key macro, recorded through the menu: a row down, to its start,
    // "ab" typed and the document saved (Ctrl+K S).  Played once, it
    // saves again: the file then holds "ab" twice.
    std::vector<std::string> jisLines = original;
    jisLines[2] = "ASCII TEXT-123";
    jisLines[3] = "ab";
    s.Keys("alt+o r Down shift+Left a b ctrl+k s alt+o r");
    std::string wanted = Convert(Joined(jisLines), "CP932", "ISO-2022-JP");
    std::string saved = WaitFile(docs + "/" + jis, wanted);
    EXPECT_TRUE(saved == wanted) << "saved while recording:\n" << Convert(saved, "ISO-2022-JP", "UTF-8");
    s.Shot("key-macro-recorded");
    s.Keys("alt+o e");
    jisLines[4] = "ab" + jisLines[4];
    wanted = Convert(Joined(jisLines), "CP932", "ISO-2022-JP");
    saved = WaitFile(docs + "/" + jis, wanted);
    EXPECT_TRUE(saved == wanted) << "saved by the key macro:\n" << Convert(saved, "ISO-2022-JP", "UTF-8");
    s.Shot("key-macro-played");
    // Printed to the PDF printer, the file named in its question.
    unsigned long print = s.Dialog("alt+f p", U8(u8"印刷"));
    ASSERT_NE(print, 0ul) << "no print dialog";
    s.Shot("print-dialog");
    s.Keys("Return", print);
    unsigned long file = WaitWindow(U8(u8"ファイルへ出力"));
    ASSERT_NE(file, 0ul) << "no question for the PDF file's name";
    s.Type(s.root + "/printed.pdf", file);
    s.Shot("pdf-file-name");
    s.Keys("Return", file);
    ASSERT_TRUE(WaitGone(file));
    ASSERT_TRUE(WaitGone(print));
    {
        std::string text;
        for (int i = 0; i < 300 && text.find("TEXT-123") == std::string::npos; i++) {
            usleep(100000);
            text = Shell("pdftotext -enc UTF-8 '" + s.root + "/printed.pdf' - 2>/dev/null");
        }
        EXPECT_NE(text.find("ASCII TEXT-123"), std::string::npos) << text;
        EXPECT_NE(text.find(Convert(original[0], "CP932", "UTF-8")), std::string::npos) << text;
        EXPECT_NE(text.find("\nab\nab"), std::string::npos) << text;
    }
    s.Shot("printed");

    // The EUC-JP document through the Open dialog, its code chosen there
    // (with CR LF line ends its bytes pass for Shift-JIS too).
    open = s.Dialog("alt+f o", U8(u8"開く"));
    ASSERT_NE(open, 0ul) << "no Open dialog";
    s.Type(euc, open);
    s.Keys("alt+e Down Down", open);
    s.Shot("open-dialog-euc-chosen");
    s.Keys("Return", open);
    ASSERT_TRUE(WaitGone(open));
    ASSERT_NE(WaitName(s.frame, euc + "]").find(euc + "]"), std::string::npos) << "the EUC-JP document did not open";
    s.Shot("opened-euc");
    // F6 starts a selection, F7 cuts it, F8 copies it, F9 pastes: "ASCII "
    // cut from the third row and pasted at the start of the sixth, the rest
    // of the third row copied to the end of the sixth.
    s.Keys("Down Down F6 Right Right Right Right Right Right F7 Down Down Down F9");
    s.Keys("Up Up Up shift+Left F6 shift+Right F8 Down Down Down shift+Right F9");
    s.Shot("cut-copy-paste");
    // The first row copied to the X clipboard through the Edit menu's
    // clipboard popup (its eleventh item), read by another program.
    const std::string clipboardPopup = "alt+e Down Down Down Down Down Down Down Down Down Down Right";
    s.Keys("Up Up Up Up Up shift+Left F6 shift+Right " + clipboardPopup + " c");
    auto clipboard = [&] { return Shell(Display + "timeout 5 xclip -o -selection clipboard 2>/dev/null"); };
    const std::string first = Convert(original[0], "CP932", "UTF-8");
    std::string copied;
    for (int i = 0; i < 300 && (copied = clipboard()) != first; i++) usleep(100000);
    EXPECT_EQ(copied, first) << "the first row on the X clipboard";
    s.Shot("copied-to-x-clipboard");
    // Another program puts Japanese text there; pasted at the row's end.
    const std::string pasted = "貼り付け";
    const std::string pastedUtf8 = Convert(pasted, "CP932", "UTF-8");
    Shell("printf '%s' '" + pastedUtf8 + "' | " + Display + "timeout 120 xclip -selection clipboard >/dev/null 2>&1 &");
    for (int i = 0; i < 300 && clipboard() != pastedUtf8; i++) usleep(100000);
    s.Keys(clipboardPopup + " p");
    s.Shot("pasted-from-x-clipboard");

    // A setting: the title shows the document's name without its path.
    EXPECT_NE(NameOf(s.frame).find("/" + euc + "]"), std::string::npos) << NameOf(s.frame);
    unsigned long settings = s.Dialog("alt+o Return", U8(u8"共通設定"));
    ASSERT_NE(settings, 0ul) << "no settings dialog";
    s.Shot("settings-dialog");
    s.Keys("alt+p", settings);
    s.Shot("settings-title-path-off");
    s.Keys("Return", settings);
    ASSERT_TRUE(WaitGone(settings));
    EXPECT_NE(WaitName(s.frame, "[" + euc + "]").find("[" + euc + "]"), std::string::npos)
        << "the title still shows the path: " << NameOf(s.frame);
    s.Shot("setting-took-effect");

    // Closed: each changed document asks whether to save, answered Yes.
    s.Keys("alt+F4");
    int status = 0, questions = 0;
    bool ended = false;
    while (!ended && questions < 4) {
        for (int i = 0; i < 600 && !ended; i++) {
            ended = waitpid(pid, &status, WNOHANG) == pid;
            if (!ended && WaitWindow(U8(u8"保存"), 0)) break;
            usleep(100000);
        }
        if (ended) break;
        unsigned long question = WaitWindow(U8(u8"保存"), 1);
        if (!question) break;
        questions++;
        s.Shot("save-question");
        s.Keys("Return", question);
        WaitGone(question, 30);
    }
    if (!ended) ended = EndsWithin(pid, 30, &status);
    EXPECT_TRUE(ended) << "the editor did not end when closed";
    if (ended) ender.pid = -1;
    EXPECT_EQ(questions, 1) << "one question, for the EUC-JP document";
    EXPECT_TRUE(ended && WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    // The EUC-JP document: cut, copied and pasted, through both clipboards.
    std::vector<std::string> eucLines = original;
    eucLines[0] += pasted;
    eucLines[2] = "text 123";
    eucLines[5] = "ASCII " + original[5] + "text 123";
    wanted = Convert(Joined(eucLines), "CP932", "EUC-JP");
    saved = ReadAll(docs + "/" + euc);
    EXPECT_TRUE(saved == wanted) << "saved in EUC-JP:\n" << Convert(saved, "EUC-JP", "UTF-8");
    // The key macro is kept for the next run; the setting is written back.
    EXPECT_FALSE(ReadAll(program + "/VJWKEYM.VKM").empty()) << "no key macro kept";
    EXPECT_NE(ReadAll(program + "/VJW.INI").find("TitlePath=FALSE"), std::string::npos) << ReadAll(program + "/VJW.INI");
}

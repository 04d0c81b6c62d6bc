// The real program on the X display, clicked as a person clicks: a dialog
// opened from a button of another dialog closes once with Return, and the
// user's tool bar keeps its buttons, and their commands, while the
// function-key bar is shown and hidden.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/shell/xvfbprogram.h"

namespace {

// The editor on a private display with the key file given, editing
// memo.txt ("abc"); the display and folder are the fixture's.
class XvfbDialogs : public ::testing::Test {
protected:
    PrivateDisplay x;
    std::string dir;
    pid_t pid = -1;
    unsigned long frame = 0;
    std::string macro;   // run at the start (box.mac, sub main) when not empty

    bool Start(const std::string& keyFile, const std::vector<std::string>& options = {})
    {
        if (!std::getenv("DISPLAY") ||
            std::system("command -v xdotool >/dev/null 2>&1 && command -v Xvfb >/dev/null 2>&1 && "
                        "command -v import >/dev/null 2>&1") != 0)
            return false;
        if (!x.Start()) return false;
        Display = "DISPLAY=" + x.name + " ";
        char tmpl[] = "/tmp/vjxdlgXXXXXX";
        dir = mkdtemp(tmpl);
        WriteAll(dir + "/VJW.INI", "");
        WriteAll(dir + "/VJWKEY.INI", keyFile);
        WriteAll(dir + "/memo.txt", "abc\r\n");
        // The PDF printer writes out.pdf.
        WriteAll(dir + "/win.ini", "[windows]\r\ndevice=PDF,vjpdf," + dir + "/out.pdf\r\n");
        std::vector<std::string> arguments = options;
        if (!macro.empty()) {
            WriteAll(dir + "/box.mac", macro);
            arguments.push_back("-M" + dir + "/box.mac,main");
        }
        arguments.push_back(dir + "/memo.txt");
        pid = StartEditor(x, dir, "", arguments, {"VJ_WININI=" + dir + "/win.ini"});
        frame = VisibleWindowOtherThan(0);
        // The bars' enabled states settle on the first timer ticks.
        usleep(1500000);
        return frame != 0;
    }
    void TearDown() override
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        if (!dir.empty() && std::system(("rm -rf '" + dir + "'").c_str()) != 0) {}
    }
    void Keys(const std::string& keys, unsigned long to) { KeysTo(to, keys, 80); }
    static void ClickAt(int px, int py)
    {
        Shell(Display + "xdotool mousemove " + std::to_string(px) + " " + std::to_string(py) +
              " click 1 mousemove 1000 700 2>/dev/null");
    }
    // The mapped top-level windows whose name (UTF-8) holds the text.
    static std::vector<unsigned long> Shown(const std::string& part)
    {
        std::vector<unsigned long> out;
        std::string list = Shell(Display + "xwininfo -root -children 2>/dev/null");
        for (size_t at = 0; (at = list.find("\n     0x", at)) != std::string::npos;) {
            at += 6;
            size_t end = list.find('\n', at);
            std::string line = list.substr(at, end == std::string::npos ? std::string::npos : end - at);
            if (line.find(part) == std::string::npos) continue;
            unsigned long id = std::strtoul(line.c_str(), nullptr, 16);
            if (Shell(Display + "xwininfo -id " + std::to_string(id) + " 2>/dev/null").find("IsViewable") !=
                std::string::npos)
                out.push_back(id);
        }
        return out;
    }
    // The one shown window named so, within ten seconds; 0 when none.
    static unsigned long WaitShown(const std::string& part)
    {
        for (int i = 0; i < 100; i++) {
            std::vector<unsigned long> ids = Shown(part);
            if (!ids.empty()) return ids.front();
            usleep(100000);
        }
        return 0;
    }
    // Clicks the middle of a control of a dialog with a modal frame, given
    // as in its template, in dialog units (two pixels each in the program's
    // dialog font).
    static void ClickControl(unsigned long dialog, int x, int y, int cx, int cy)
    {
        std::string g = Shell(Display + "xdotool getwindowgeometry --shell " + std::to_string(dialog) + " 2>/dev/null");
        auto value = [&](const char* key) {
            size_t k = g.find(key);
            return k == std::string::npos ? 0 : std::atoi(g.c_str() + k + std::strlen(key));
        };
        const int border = 4, caption = 19;
        ClickAt(value("X=") + border + 2 * x + cx, value("Y=") + border + caption + 2 * y + cy);
    }
    // The window's picture as 8-bit RGB, with its width and height.
    std::string Picture(unsigned long window, int* width, int* height)
    {
        std::string g = Shell(Display + "xdotool getwindowgeometry --shell " + std::to_string(window) + " 2>/dev/null");
        auto value = [&](const char* key) {
            size_t k = g.find(key);
            return k == std::string::npos ? 0 : std::atoi(g.c_str() + k + std::strlen(key));
        };
        *width = value("WIDTH=");
        *height = value("HEIGHT=");
        const std::string file = dir + "/window.rgb";
        std::remove(file.c_str());
        Shell(Display + "import -window " + std::to_string(window) + " -depth 8 'rgb:" + file + "' 2>/dev/null");
        return ReadAll(file);
    }
    // A picture for a person to look at, in the build tree.
    void Shot(unsigned long window, const std::string& name)
    {
        Shell(Display + "import -window " + std::to_string(window) + " '" + VJ_BIN_DIR + "/" + name + ".png' 2>/dev/null");
    }
};

const std::string PrintTitle = "\xE5\x8D\xB0\xE5\x88\xB7 (";                                   // "印刷 ("
const std::string FontTitle = "\xE3\x83\x95\xE3\x82\xA9\xE3\x83\xB3\xE3\x83\x88\xE8\xA8\xAD\xE5\xAE\x9A";  // "フォント設定"
const std::string ShadingTitle = "\xE5\xBC\xB7\xE8\xAA\xBF\xE5\x8D\xB0\xE5\x88\xB7";                // "強調印刷"
const std::string HeaderTitle = "\xE3\x83\x98\xE3\x83\x83\xE3\x83\x80";                             // "ヘッダ"

}  // namespace

// The print dialog's "フォント(&F)..." and "強調(&A)..." and the header
// dialog's font button, each clicked with the mouse: the dialog it opens
// closes with Return and stays closed, and the dialog that opened it is
// the one shown again.
TEST_F(XvfbDialogs, ADialogOpenedByAClickClosesOnceWithReturn)
{
    if (!Start("")) GTEST_SKIP() << "no X display, Xvfb, xdotool or ImageMagick";
    Keys("alt+f p", frame);
    unsigned long print = WaitShown(PrintTitle);
    ASSERT_NE(print, 0ul) << "no print dialog";

    struct Case {
        const char* name;
        int x, y, cx, cy;   // the button in the print dialog's template
        const std::string& title;
    };
    for (const Case& c : {Case{"font", 6, 100, 58, 13, FontTitle}, Case{"shading", 240, 84, 64, 13, ShadingTitle}}) {
        ClickControl(print, c.x, c.y, c.cx, c.cy);
        unsigned long sub = WaitShown(c.title);
        ASSERT_NE(sub, 0ul) << c.name << ": no dialog";
        usleep(500000);
        EXPECT_EQ(Shown(c.title).size(), 1u) << c.name << ": opened more than once";
        Keys("Return", sub);
        usleep(1500000);
        EXPECT_TRUE(Shown(c.title).empty()) << c.name << ": a dialog is shown again after Return";
        EXPECT_EQ(WaitShown(PrintTitle), print);
    }

    // Two deep: the header dialog's own font button.
    ClickControl(print, 190, 134, 42, 13);
    unsigned long header = WaitShown(HeaderTitle);
    ASSERT_NE(header, 0ul) << "no header dialog";
    EXPECT_EQ(Shown(HeaderTitle).size(), 1u);
    ClickControl(header, 6, 168, 58, 13);
    unsigned long font = WaitShown(FontTitle);
    ASSERT_NE(font, 0ul) << "no font dialog from the header dialog";
    Keys("Return", font);
    usleep(1500000);
    EXPECT_TRUE(Shown(FontTitle).empty()) << "a font dialog is shown again after Return";
    EXPECT_EQ(WaitShown(HeaderTitle), header);
    Keys("Escape", header);
    usleep(1000000);
    EXPECT_TRUE(Shown(HeaderTitle).empty());
    Keys("Escape", print);
    usleep(1000000);
    EXPECT_TRUE(Shown(PrintTitle).empty());
}

// The user's tool bar "Fn" (ModePrintFunctionKey) and "Save" (FileSave):
// after the function-key bar is shown and hidden by "Fn", the bar looks as
// it did and "Save" saves the document.
TEST_F(XvfbDialogs, TheToolBarKeepsTheUsersButtonsWhenTheFunctionKeyBarIsToggled)
{
    if (!Start("[ToolBar]\r\n\"Fn\" ModePrintFunctionKey\r\n\"Save\" FileSave\r\n"))
        GTEST_SKIP() << "no X display, Xvfb, xdotool or ImageMagick";
    // The docked bar under the menu: "Fn" from x 10, "Save" from x 36, both
    // from y 45; the strip from "Save" on is compared ("Fn" shows its state).
    std::string g = Shell(Display + "xdotool getwindowgeometry --shell " + std::to_string(frame) + " 2>/dev/null");
    ASSERT_NE(g.find("X=0"), std::string::npos) << g;
    auto strip = [this] {
        const std::string file = dir + "/strip.rgb";
        Shell(Display + "import -window root -crop 600x22+36+44 -depth 8 'rgb:" + file + "' 2>/dev/null");
        return ReadAll(file);
    };
    // Typed into, so that "Save" is enabled throughout.
    Keys("x", frame);
    usleep(1500000);
    const std::string before = strip();
    ASSERT_EQ(before.size(), 600u * 22u * 3u);
    for (int turn = 0; turn < 2; ++turn) {
        ClickAt(21, 54);
        usleep(2000000);
        EXPECT_TRUE(strip() == before) << "the tool bar changed after toggle " << turn + 1;
    }
    ClickAt(55, 54);
    std::string saved;
    for (int i = 0; i < 50 && saved != "xabc\r\n"; i++) {
        usleep(100000);
        saved = ReadAll(dir + "/memo.txt");
    }
    EXPECT_EQ(saved, "xabc\r\n") << "the second button did not save";
    EXPECT_EQ(Shown("\xEF\xBC\xB6\xEF\xBC\xAA").size(), 1u) << "another window opened";   // "ＶＪ"
}

namespace {

// The height in points of the first word of out.pdf once it is printed
// (within 60 seconds); 0 when none is read.
double PrintedHeight(const std::string& pdf)
{
    for (int i = 0; i < 600; i++) {
        std::string html = Shell("pdftotext -bbox '" + pdf + "' - 2>/dev/null");
        size_t at = html.find("<word ");
        double x0, y0, x1, y1;
        if (at != std::string::npos &&
            std::sscanf(html.c_str() + at, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &x0, &y0, &x1,
                        &y1) == 4)
            return y1 - y0;
        usleep(100000);
    }
    return 0;
}

// The dark pixels (text and lines) of a picture in 8-bit RGB.
long Ink(const std::string& rgb)
{
    long n = 0;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        n += (unsigned char)rgb[i] < 100 && (unsigned char)rgb[i + 1] < 100 && (unsigned char)rgb[i + 2] < 100;
    return n;
}

}  // namespace

// The print font dialog of a fresh start (an empty VJW.INI) opened from the
// print dialog: OK without a change prints in the size the dialog opened on
// (10 points), and a size typed into its box ("1", "2") prints 1.2 times
// as high.  The printed PDF's words tell the size.
TEST_F(XvfbDialogs, PrintFontDialogKeepsItsSizeAndTakesATypedOne)
{
    if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) GTEST_SKIP() << "no pdftotext";
    if (!Start("")) GTEST_SKIP() << "no X display, Xvfb, xdotool or ImageMagick";
    const std::string pdf = dir + "/out.pdf";
    auto print = [&](const std::string& typed, const std::string& shot) {
        std::remove(pdf.c_str());
        Keys("alt+f p", frame);
        unsigned long dialog = WaitShown(PrintTitle);
        if (!dialog) return 0.0;
        if (typed != "-") {
            Keys("alt+f", dialog);
            unsigned long font = WaitShown(FontTitle);
            if (!font) return 0.0;
            if (!typed.empty()) Keys("alt+s " + typed, font);
            usleep(300000);
            Shot(font, shot);
            Keys("Return", font);
            for (int i = 0; i < 100 && !Shown(FontTitle).empty(); i++) usleep(100000);
            if (WaitShown(PrintTitle) != dialog) return 0.0;
        }
        // Return from a field: the focus may be on the font button.
        Keys("alt+w Return", dialog);
        return PrintedHeight(pdf);
    };
    const double plain = print("-", "");
    ASSERT_GT(plain, 0) << "nothing printed";
    const double unchanged = print("", "print-font-dialog");
    EXPECT_NEAR(unchanged / plain, 1.0, 0.1) << unchanged << " against " << plain;
    const double typed = print("1 2", "print-font-dialog-typed");
    EXPECT_NEAR(typed / plain, 1.2, 0.06) << typed << " against " << plain;
}

// A message box whose long line wraps shows every line whole: with the
// missing help file's text the box holds more ink than with the same text
// less its last two characters ("ん。"), which were cut off.
TEST_F(XvfbDialogs, AMessageBoxShowsTheEndOfAWrappedLine)
{
    // Half the private display's width (512 pixels) wraps the first line
    // just before its path's end; the line's blank counts at the first
    // measure.
    const std::string text = "ヘルプ ファイル /home/user/documents/manual/vj/hlp/VJWHELP2.HLP が見つかりません。";
    const std::string shorter = text.substr(0, text.size() - 4);
    macro = "sub main\r\n  dim a\r\n  a = msgbox(\"" + text + "\", 0, \"Box1\")\r\n  a = msgbox(\"" + shorter +
            "\", 0, \"Box2\")\r\nend sub\r\n";
    if (!Start("")) GTEST_SKIP() << "no X display, Xvfb, xdotool or ImageMagick";
    long ink[2] = {0, 0};
    for (int i = 0; i < 2; i++) {
        unsigned long box = WaitShown(i ? "Box2" : "Box1");
        ASSERT_NE(box, 0ul) << "no box " << i + 1;
        usleep(500000);
        int width = 0, height = 0;
        std::string picture = Picture(box, &width, &height);
        ASSERT_EQ(picture.size(), size_t(width) * size_t(height) * 3u);
        ink[i] = Ink(picture);
        Shot(box, i ? "message-box-shorter" : "message-box-wrapped");
        Keys("Return", box);
        for (int k = 0; k < 100 && !Shown(i ? "Box2" : "Box1").empty(); k++) usleep(100000);
    }
    EXPECT_GT(ink[0], ink[1]) << "the last characters of the wrapped line are not shown";
}

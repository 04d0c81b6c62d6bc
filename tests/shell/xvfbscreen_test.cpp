// What a person sees of the real program on the X display and what the
// keys a menu names do there: vertical writing drawn where the layout puts
// it and repainted whole when switched, the ruler's inverted cell following
// the caret, and the keys of the sample key file (F13 to F15, Ctrl+@ and
// Ctrl+_) reaching their commands on a US and on a Japanese layout.  The
// pictures are screenshots of the private display, read pixel by pixel.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/shell/xvfbprogram.h"

namespace {

constexpr unsigned WHITE = 0xFFFFFF;      // the text colour
constexpr unsigned BLUE = 0x0000FF;       // the window status line
constexpr unsigned INVERTED = 0x3F3F3F;   // the ruler's cell (its grey inverted)

// The editor on the private display with the sample macros and key file
// (with the extra key lines given), a mode file and one document in the
// current folder.
struct Editor {
    std::string root, docs, program;
    pid_t pid = -1;
    unsigned long frame = 0;

    bool Start(const std::string& name, const std::string& mode, const std::string& file, const std::string& text,
               const std::string& extraKeys = "")
    {
        const std::string bin = VJ_BIN_DIR, samples = std::string(VJ_TEST_DATA) + "/../../resources/sample";
        root = bin + "/../e2e-" + name;
        program = root + "/program";
        docs = root + "/docs";
        const std::string run = root + "/run";
        if (std::system(("rm -rf '" + root + "' && mkdir -p '" + program + "' '" + docs + "' && mkdir -m 700 '" +
                         run + "' && cp '" + bin + "/vjw' '" + program + "/' && ln -s '" + bin + "/'lib*.so '" +
                         program + "/' && cp '" + samples + "/macros/'* '" + program + "/'")
                            .c_str()) != 0)
            return false;
        if (!WriteAll(program + "/VJW.INI", "") || !WriteAll(program + "/VJWMODE.INI", mode) ||
            !WriteAll(docs + "/" + file, text))
            return false;
        if (!extraKeys.empty() && !WriteAll(program + "/VJWKEY.INI", ReadAll(program + "/VJWKEY.INI") + extraKeys))
            return false;
        pid = fork();
        if (pid < 0) return false;
        if (pid == 0) {
            if (chdir(docs.c_str()) != 0) _exit(126);
            setenv("VJ_BACKEND", "x11", 1);
            setenv("DISPLAY", Display.substr(8, Display.size() - 9).c_str(), 1);
            setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
            const std::string vjw = program + "/vjw";
            execl(vjw.c_str(), vjw.c_str(), file.c_str(), nullptr);
            _exit(127);
        }
        // The frame's title names the document once it is open.
        frame = WaitWindow(file + "]");
        // Let the first paint finish before a person looks.
        usleep(1500000);
        return frame != 0;
    }
    void Keys(const std::string& keys, unsigned long to = 0) { KeysTo(to ? to : frame, keys, 120); }
    void Type(const std::string& text) { TypeTo(frame, text, 80); }
    ~Editor()
    {
        if (pid > 0 && waitpid(pid, nullptr, WNOHANG) != pid) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

bool HaveTools()
{
    return std::getenv("DISPLAY") && std::system("command -v xdotool >/dev/null 2>&1 && command -v Xvfb >/dev/null "
                                                 "2>&1 && command -v import >/dev/null 2>&1 && command -v "
                                                 "setxkbmap >/dev/null 2>&1") == 0;
}

// The window status line: its blue band, which runs along the top of the
// text in horizontal writing and down its right edge in vertical writing.
Box StatusBand(const Picture& p) { return BoundsOf(p, BLUE, Box{0, 68, p.width, p.height - 40}); }

// White pixels of the text in each line across a band of the picture: along
// x (horizontal writing) or along y (vertical writing), from the origin.
std::vector<int> Profile(const Picture& p, Box band, bool alongY, int origin, int length)
{
    std::vector<int> out(size_t(length), 0);
    for (int k = 0; k < length; k++) {
        Box line = alongY ? Box{band.left, origin + k, band.right, origin + k + 1}
                          : Box{origin + k, band.top, origin + k + 1, band.bottom};
        out[size_t(k)] = Count(p, WHITE, line);
    }
    return out;
}

}  // namespace

// A document whose face begins with '@' is written in vertical columns from
// the right edge: its first row is the first column left of the status
// line, and each character lies where the horizontal picture, turned a
// quarter clockwise, has it.  Switching with ModeTateYoko (bound to a key
// of the user's) repaints the whole window each way.
TEST(XvfbScreen, VerticalWritingIsDrawnWhereTheLayoutPutsItAndSwitchesWhole)
{
    if (!HaveTools()) GTEST_SKIP() << "Xvfb, xdotool, import or setxkbmap missing";
    PrivateDisplay x;
    ASSERT_TRUE(x.Start()) << "Xvfb did not start";
    Display = "DISPLAY=" + x.name + " ";
    Editor e;
    // One line of letters that turn with the line, a second short one, and
    // the cursor parked on the second line's end so that the caret stays
    // off the first.
    ASSERT_TRUE(e.Start("vertical", "[MODE1]\r\nFile=*.txt\r\nFontname=@ＭＳ 明朝\r\nFontsize=20\r\n", "tate.txt",
                        "Wall Street 1234\r\nab\r\n", "SHIFT\t\tF11\t= ModeTateYoko\r\n"))
        << "no frame";
    e.Keys("Down Right Right");
    auto bandOnRight = [](const Picture& p) {
        Box b = StatusBand(p);
        return !b.Empty() && b.bottom - b.top > 3 * (b.right - b.left);
    };
    auto bandOnTop = [](const Picture& p) {
        Box b = StatusBand(p);
        return !b.Empty() && b.right - b.left > 3 * (b.bottom - b.top);
    };
    Picture v0 = ScreenUntil(bandOnRight);
    Box vb = StatusBand(v0);
    ASSERT_TRUE(bandOnRight(v0)) << "no status line down the right edge";
    e.Keys("shift+F11");
    Picture h = ScreenUntil(bandOnTop);
    Box hb = StatusBand(h);
    ASSERT_TRUE(bandOnTop(h)) << "the switch to horizontal writing shows no status line along the top";
    e.Keys("shift+F11");
    Picture v1 = ScreenUntil(bandOnRight);
    ASSERT_TRUE(bandOnRight(v1)) << "the switch back shows no status line down the right edge";

    // The same window: its left and top edges, and in vertical writing the
    // client width E at the band's right edge.
    const int left = hb.left, top = hb.top, extent = vb.right - left;
    const int header = hb.bottom - hb.top + 1;    // the band and its separator
    const int pitch = header - 1;                 // one text row (no line spacing)
    EXPECT_EQ(vb.top, top);
    EXPECT_NEAR(vb.right - vb.left, hb.bottom - hb.top, 1);

    // Horizontal: the first row's letters along x.  Vertical: the first
    // column left of the header, along y; layout (x, y) is (E - y, x).
    Box hRow{left, top + header, hb.right, top + header + pitch};
    Box vRow{left + extent - header - pitch, top, left + extent - header, vb.bottom};
    const int length = 300;
    std::vector<int> across = Profile(h, hRow, false, left, length);
    std::vector<int> down = Profile(v0, vRow, true, top, length);
    int inkH = 0, inkV = 0, apart = 0, firstH = -1, lastH = -1, firstV = -1, lastV = -1;
    for (int k = 0; k < length; k++) {
        inkH += across[size_t(k)];
        inkV += down[size_t(k)];
        apart += std::abs(across[size_t(k)] - down[size_t(k)]);
        if (across[size_t(k)]) lastH = k, firstH = firstH < 0 ? k : firstH;
        if (down[size_t(k)]) lastV = k, firstV = firstV < 0 ? k : firstV;
    }
    ASSERT_GT(inkH, 100) << "no text in the first horizontal row";
    EXPECT_GT(inkV, inkH * 3 / 4) << "the first vertical column holds too little text";
    EXPECT_LT(inkV, inkH * 5 / 4) << "the first vertical column holds too much";
    EXPECT_NEAR(firstV, firstH, 3) << "the column's text begins elsewhere than the row's";
    EXPECT_NEAR(lastV, lastH, 3) << "the column's text ends elsewhere than the row's";
    EXPECT_LT(apart, inkH / 3) << "the column's letters do not lie where the row's lie turned";
    // The horizontal picture keeps nothing of the vertical columns.
    Box columnsBelowRows{left + extent - header - 2 * pitch, top + header + 3 * pitch + 2, hb.right,
                         top + header + 3 * pitch + 200};
    EXPECT_EQ(Count(h, WHITE, columnsBelowRows), 0) << "the horizontal picture keeps the vertical columns";
    // Back in vertical writing, the window is the picture it first had.
    EXPECT_LT(Differing(v0, v1, Box{left, top, vb.right, vb.bottom}), 2 * pitch * pitch) << "switched back, the window is not repainted whole";
}

// The ruler's inverted cell stands over the caret's column: five presses of
// Right move it five cells, a line down keeps it, three Left take it back.
TEST(XvfbScreen, RulerCellFollowsTheCaret)
{
    if (!HaveTools()) GTEST_SKIP() << "Xvfb, xdotool, import or setxkbmap missing";
    PrivateDisplay x;
    ASSERT_TRUE(x.Start()) << "Xvfb did not start";
    Display = "DISPLAY=" + x.name + " ";
    Editor e;
    ASSERT_TRUE(e.Start("ruler", "[MODE1]\r\nFile=*.txt\r\nFontname=ＭＳ 明朝\r\nFontsize=20\r\nPrintRuler=TRUE\r\n",
                        "ruler.txt", "abc abc abc abc\r\nsecond line\r\n"))
        << "no frame";
    // The cell of the ruler band (the row under the status line) that is
    // inverted: its left edge and width.
    auto cell = [](const Picture& p) {
        Box band = StatusBand(p);
        Box ruler{band.left, band.bottom + 3, band.right, band.bottom + 4};
        return BoundsOf(p, INVERTED, ruler);
    };
    Picture start = ScreenUntil([&](const Picture& p) { return !cell(p).Empty(); });
    Box first = cell(start);
    ASSERT_FALSE(first.Empty()) << "no inverted cell on the ruler";
    const int cw = first.right - first.left;
    ASSERT_GT(cw, 4);
    struct Step { const char* keys; int column; } steps[] = {
        {"Right Right Right Right Right", 5}, {"Down", 5}, {"Left Left Left", 2}, {"Up Right", 3},
    };
    for (const Step& s : steps) {
        e.Keys(s.keys);
        const int wanted = first.left + s.column * cw;
        Picture p = ScreenUntil([&](const Picture& q) { return cell(q).left == wanted; });
        Box now = cell(p);
        EXPECT_EQ(now.left, wanted) << s.keys << ": the ruler marks column " << (now.left - first.left) / cw + 1;
        EXPECT_EQ(now.right - now.left, cw) << s.keys << ": more than one cell inverted";
    }
}

// The keys the menus name reach their commands: F14 and F15 (keysyms of
// their own), the keyboard's F13 key (named FK13, which the usual keymaps
// give the keysym XF86Tools), and Ctrl+@ and Ctrl+_ to record and play a
// key macro, pressed as a person does on a US board (Ctrl+Shift+2,
// Ctrl+Shift+-) and on a Japanese one (Ctrl+@, Ctrl+Shift+ろ).
TEST(XvfbScreen, KeysTheMenusShowReachTheirCommands)
{
    if (!HaveTools()) GTEST_SKIP() << "Xvfb, xdotool, import or setxkbmap missing";
    PrivateDisplay x;
    ASSERT_TRUE(x.Start()) << "Xvfb did not start";
    Display = "DISPLAY=" + x.name + " ";
    ASSERT_EQ(std::system((Display + "setxkbmap -layout us 2>/dev/null").c_str()), 0);
    // The keycode the keyboard description names FK13.
    std::string keymap = Shell(Display + "xkbcomp -xkb " + x.name + " - 2>/dev/null");
    size_t at = keymap.find("<FK13> = ");
    ASSERT_NE(at, std::string::npos) << "the keymap names no FK13";
    const int f13 = std::atoi(keymap.c_str() + at + 9);
    ASSERT_GT(f13, 8);

    Editor e;
    const std::string text = "int f()\r\n{\r\n}\r\nint g()\r\n{\r\n}\r\n";
    ASSERT_TRUE(e.Start("keys", "[MODE1]\r\nFile=*.c\r\nLanguage=1\r\n", "keys.c", text)) << "no frame";
    // F14 finds the next line that begins with '{', F15 the one before.
    e.Keys("F14");
    e.Type("A");
    e.Keys("ctrl+q c F15");
    e.Type("B");
    // A key macro recorded with Ctrl+@ and played with Ctrl+_, on a US board.
    e.Keys("ctrl+q r ctrl+shift+2");
    e.Type("xy");
    e.Keys("ctrl+shift+2 ctrl+shift+minus");
    // And on a Japanese board.
    ASSERT_EQ(std::system((Display + "setxkbmap -layout jp 2>/dev/null").c_str()), 0);
    usleep(500000);
    e.Keys("ctrl+at");
    e.Type("pq");
    e.Keys("ctrl+at ctrl+underscore");
    // The F13 key lists the functions, as Alt+F1 does.
    e.Keys(std::to_string(f13));
    unsigned long list = 0;
    for (int i = 0; i < 100 && !list; i++) {
        std::string windows = Shell(Display + "xwininfo -root -children 2>/dev/null");
        size_t found = windows.find("\xE9\x96\xA2\xE6\x95\xB0\xE4\xB8\x80\xE8\xA6\xA7");   // 関数一覧 in UTF-8
        if (found != std::string::npos) list = std::strtoul(windows.c_str() + windows.rfind("\n", found) + 1, nullptr, 16);
        else usleep(100000);
    }
    EXPECT_NE(list, 0ul) << "the F13 key did not list the functions";
    if (list) {
        e.Keys("Escape", list);
        usleep(500000);
    }
    e.Keys("ctrl+k s");
    const std::string wanted = "xyxypqpqint f()\r\nA{\r\n}\r\nint g()\r\nB{\r\n}\r\n";
    std::string saved;
    for (int i = 0; i < 100 && (saved = ReadAll(e.docs + "/keys.c")) != wanted; i++) usleep(100000);
    EXPECT_EQ(saved, wanted);
}

// The mouse wheel in vertical writing moves the columns as the window's
// horizontal scroll bar does: a notch down brings later columns to the
// right edge (as clicks on the bar's left arrow), a notch up takes them
// back.
TEST(XvfbScreen, WheelMovesTheColumnsOfVerticalWriting)
{
    if (!HaveTools()) GTEST_SKIP() << "Xvfb, xdotool, import or setxkbmap missing";
    PrivateDisplay x;
    ASSERT_TRUE(x.Start()) << "Xvfb did not start";
    Display = "DISPLAY=" + x.name + " ";
    Editor e;
    // Columns of different lengths, more than the window shows.
    std::string text;
    for (int i = 0; i < 80; i++) text += std::string(size_t(3 + i % 7), char('a' + i % 26)) + "\r\n";
    ASSERT_TRUE(e.Start("wheel", "[MODE1]\r\nFile=*.txt\r\nFontname=@ＭＳ 明朝\r\nFontsize=20\r\n", "wheel.txt", text))
        << "no frame";
    auto bandOnRight = [](const Picture& p) {
        Box b = StatusBand(p);
        return !b.Empty() && b.bottom - b.top > 3 * (b.right - b.left);
    };
    Picture before = ScreenUntil(bandOnRight);
    ASSERT_TRUE(bandOnRight(before)) << "no status line down the right edge";
    const Box band = StatusBand(before);
    // Column 0 ends at the white line down the band's left side; a column
    // is a row's height wide (the band's width and its line).
    int first = band.left - 1;
    while (first > band.left - 8 && Count(before, WHITE, Box{first, band.top, first + 1, band.bottom}) <
                                         (band.bottom - band.top) * 9 / 10)
        first--;
    const int pitch = band.right - band.left + 1;
    // The ink down column k (0 at the right edge).
    auto column = [&](const Picture& p, int k) {
        return Profile(p, Box{first - (k + 1) * pitch, band.top, first - k * pitch, band.bottom}, true, band.top,
                       band.bottom - band.top);
    };
    ASSERT_NE(column(before, 0), column(before, 3));
    const std::string middle = std::to_string((band.top + band.bottom) / 2);
    auto wheel = [&](int button) {
        Shell(Display + "xdotool mousemove " + std::to_string(first - 5 * pitch) + " " + middle + " click " +
              std::to_string(button) + " 2>/dev/null");
    };
    // How many columns the picture moved: the first k with the next four
    // columns where the k-th and after were; 0 for none.
    auto moved = [&](const Picture& p) {
        for (int k = 1; k <= 12; k++) {
            bool same = true;
            for (int j = 0; j < 4 && same; j++) same = column(p, j) == column(before, k + j);
            if (same) return k;
        }
        return 0;
    };
    wheel(5);
    Picture down = ScreenUntil([&](const Picture& p) { return moved(p) > 0; });
    EXPECT_GT(moved(down), 0) << "a notch down did not bring later columns to the right edge";
    wheel(4);
    Picture up = ScreenUntil([&](const Picture& p) { return column(p, 0) == column(before, 0); });
    EXPECT_EQ(column(up, 0), column(before, 0)) << "a notch up did not take them back";
}

// A minimised document window shows its icon and, under it, its title: the
// active one's on the caption colour, with the name's letters in it.
TEST(XvfbScreen, MinimisedDocumentShowsItsIconAndTitle)
{
    if (!HaveTools()) GTEST_SKIP() << "Xvfb, xdotool, import or setxkbmap missing";
    PrivateDisplay x;
    ASSERT_TRUE(x.Start()) << "Xvfb did not start";
    Display = "DISPLAY=" + x.name + " ";
    Editor e;
    ASSERT_TRUE(e.Start("icon", "", "memo.txt", "some text\r\n", "SHIFT\t\tF12\t= WindowMinimize\r\n")) << "no frame";
    const unsigned NAVY = 0x000080, BLACK = 0x000000;   // the active caption; the old black square
    std::string geometry = Shell(Display + "xdotool getwindowgeometry " + std::to_string(e.frame) + " 2>/dev/null");
    size_t at = geometry.find("Geometry: ");
    ASSERT_NE(at, std::string::npos) << geometry;
    const int width = std::atoi(geometry.c_str() + at + 10), height = std::atoi(geometry.c_str() + geometry.find('x', at) + 1);
    // The lower part of the frame's workspace, above its status bar, where icons stand.
    const Box workspace{0, height / 2, width, height - 30};
    e.Keys("shift+F12");
    auto titleBand = [&](const Picture& p) { return BoundsOf(p, NAVY, workspace); };
    Picture p = ScreenUntil([&](const Picture& q) {
        Box b = titleBand(q);
        return !b.Empty() && b.right - b.left > 20;
    });
    Box band = titleBand(p);
    ASSERT_FALSE(band.Empty()) << "no title under the icon";
    EXPECT_GT(Count(p, WHITE, band), 20) << "the title band holds no letters";
    EXPECT_LT(band.bottom - band.top, 40) << "the title is more than two lines";
    // The icon stands over the title, centred: ink, but not a black square.
    const int middle = (band.left + band.right) / 2;
    const Box icon{middle - 16, band.top - 36, middle + 16, band.top - 2};
    const int black = Count(p, BLACK, icon), white = Count(p, WHITE, icon);
    EXPECT_GT(black, 20) << "no icon over the title";
    EXPECT_LT(black, 32 * 34 / 2) << "the icon is a black square";
    EXPECT_GT(white, 100) << "the icon shows no sheet";
}

// Keys, characters and document windows in the running editor: Shift-JIS
// bytes joined across messages, key-macro playback, the own arrow-key
// repeat on the virtual clock, keys with only the frame focused, the menu
// key, and what document windows keep and free when they move and close.
#include "shellfixture.h"

#include <string>

#include "display/helpline.h"
#include "display/services.h"
#include "editing/keymacro.h"
#include "shell/cmdline.h"
#include "shell/docwin.h"
#include "shell/prefilter.h"
#include "textstore/history.h"
#include "textstore/loader.h"
#include "textstore/opendoc.h"
#include "textstore/rows.h"

using shelltest::Exists;
using shelltest::WriteFile;

namespace {

std::string RowText(Document* doc, int32_t row)
{
    RowInfo info{};
    if (GetRowInfo(doc, row, 1, &info, nullptr) <= 0 || !info.Text) return "";
    return std::string(info.Text, info.Length);
}

// Each arrow key and each scroll-bar step types a letter of its own, so
// that a test counts how often the dispatcher ran it.
const char KeyFile[] =
    "[Key]\r\nDOWN = \"v\"\r\nLEFT = \"<\"\r\n"
    "SCROLL DOWN = \"d\"\r\nSCROLL UP = \"u\"\r\nSCROLL RIGHT = \"r\"\r\nSCROLL LEFT = \"l\"\r\n";

class InputTest : public ShellTest {
protected:
    // Starts the editor on one file with the given [Mode] lines.
    Document* Open(const std::string& text, const std::string& mode = "")
    {
        WriteFile(Path("VJW.INI"), "[Mode]\r\n" + mode);
        WriteFile(Path("VJWKEY.INI"), KeyFile);
        WriteFile(Path("memo.txt"), text);
        EXPECT_EQ(Start({Path("memo.txt")}), INIT_RUN);
        return ActiveDocument();
    }

    void Char(HWND window, unsigned byte)
    {
        PostMessage(window, WM_CHAR, byte, 1);
        Pump();
    }
};

TEST_F(InputTest, LeadAndTrailBytesJoinIntoOneCharacter)
{
    Document* doc = Open("abc\r\n");
    ASSERT_NE(doc, nullptr);
    HWND w = ActiveDocumentWindow;
    // "あ" as two WM_CHAR messages.
    Char(w, 0x82);
    Char(w, 0xA0);
    EXPECT_EQ(RowText(doc, 0), "\x82\xA0" "abc");
    EXPECT_EQ(doc->CursorByte, 2);
    // A message for another window between the two bytes does not part them.
    Char(w, 0x82);
    PostMessage(FrameWindow, WM_NULL, 0, 0);
    Pump();
    Char(w, 0xA2);
    EXPECT_EQ(RowText(doc, 0), "\x82\xA0\x82\xA2" "abc");
    // The byte after a lead byte is taken by it whatever window it is for;
    // the pair is dropped when that is not the document window.
    Char(w, 0x82);
    Char(FrameWindow, 'x');
    Char(w, 'y');
    EXPECT_EQ(RowText(doc, 0), "\x82\xA0\x82\xA2y" "abc");
}

TEST_F(InputTest, KeyMacroPlaybackSwallowsInputAndEscStopsIt)
{
    Document* doc = Open("abc\r\n");
    ASSERT_NE(doc, nullptr);
    // The loop without its key-macro step: nothing is recorded to play.
    auto pump = [] {
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
            if (PrefilterMessage(&msg)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
    };
    KeyMacroPlaying = 1;
    plat::HeadlessType("xy");
    plat::HeadlessKey(VK_DOWN);
    pump();
    EXPECT_EQ(RowText(doc, 0), "abc");
    EXPECT_EQ(KeyMacroPlaying, 1);
    plat::HeadlessKey(VK_ESCAPE);
    pump();
    EXPECT_EQ(KeyMacroPlaying, 0);
    EXPECT_STREQ(GetStatusMessage(), "キーマクロを中止しました");
    Type("z");
    EXPECT_EQ(RowText(doc, 0), "zabc");
}

// How often Down ran: the letters it typed.
size_t Typed(Document* doc) { return RowText(doc, 0).find_first_not_of('v'); }

TEST_F(InputTest, HeldDownKeyRepeatsOnItsOwnTimings)
{
    Document* doc = Open("abc\r\n", "HighMoveV=TRUE\r\n");
    ASSERT_NE(doc, nullptr);
    ResetCursorKeyRepeat();
    plat::HeadlessAdvance(1000);
    uint32_t t0 = plat::HeadlessNow();
    plat::HeadlessKeyDown(VK_DOWN);
    Pump();
    EXPECT_EQ(Typed(doc), 1u);  // the key-down itself
    // The keyboard repeats before the delay: one row, as any key-down.
    plat::HeadlessAdvance(100);
    plat::HeadlessKeyDown(VK_DOWN);
    Pump();
    EXPECT_EQ(Typed(doc), 2u);
    // While the repeat waits, the clock runs a millisecond per wait; the
    // keyboard's own repeats meanwhile are dropped; the key is let go
    // 157 ms into the repeat.
    bool queued = false;
    plat::HeadlessSetModalCallback([&] {
        plat::HeadlessAdvance(1);
        uint32_t t = plat::HeadlessNow() - t0;
        if (t >= 350 && !queued) {
            queued = true;
            plat::HeadlessKeyDown(VK_DOWN);
        }
        if (t >= 457 && (GetAsyncKeyState(VK_DOWN) & 0x8000)) plat::HeadlessKeyUp(VK_DOWN);
    });
    plat::HeadlessAdvance(200);
    plat::HeadlessKeyDown(VK_DOWN);
    Pump();
    plat::HeadlessSetModalCallback(nullptr);
    // 300 ms: the key-down and the first step at once, then one step at
    // 15, 30, ... 150 ms.
    EXPECT_EQ(Typed(doc), 3u + 1 + 10);
    EXPECT_GE(plat::HeadlessNow() - t0, 457u);
    // Released: the next key-down is a single move again.
    plat::HeadlessKey(VK_DOWN);
    Pump();
    EXPECT_EQ(Typed(doc), 15u);
}

TEST_F(InputTest, EnterRestoresAnIconicDocumentWindow)
{
    Document* doc = Open("abc\r\n", "ChildMax=FALSE\r\n");
    ASSERT_NE(doc, nullptr);
    HWND w = ActiveDocumentWindow;
    ShowWindow(w, SW_MINIMIZE);
    Pump();
    ASSERT_TRUE(IsIconic(w));
    ASSERT_EQ(ActiveDocumentWindow, w);
    int32_t rows = doc->RowCount;
    plat::HeadlessKey(VK_RETURN);
    Pump();
    EXPECT_FALSE(IsIconic(w));
    // The key only restored the window.
    EXPECT_EQ(doc->RowCount, rows);
    EXPECT_EQ(RowText(doc, 0), "abc");
}

TEST_F(InputTest, WithOnlyTheFrameFocusedCtrlLetterIsItsControlCode)
{
    Open("abc\r\n");
    SendMessage(ActiveDocumentWindow, WM_CLOSE, 0, 0);
    Pump();
    ASSERT_EQ(ActiveDocumentWindow, 0);
    ASSERT_TRUE(GetFocus() == FrameWindow || GetFocus() == MdiClientWindow);
    // Ctrl+K begins a two-stroke key: the dispatcher got code 11 once, and
    // no WM_CHAR came after it to end the prefix.
    plat::HeadlessKey('K', plat::ModCtrl);
    Pump();
    EXPECT_TRUE(IsKeyPrefixPending());
    plat::HeadlessKey(VK_ESCAPE);
    Pump();
    EXPECT_FALSE(IsKeyPrefixPending());
    plat::HeadlessKey('A', plat::ModCtrl);
    Pump();
    EXPECT_EQ(LastInput.Kind, 1);
    EXPECT_EQ(LastInput.FirstChar, 'A');  // Ctrl+A's binding
}

TEST_F(InputTest, IgnoreMenuKeyKeepsAltFromOpeningTheMenuBar)
{
    for (bool ignore : {false, true}) {
        SCOPED_TRACE(ignore);
        Open("abc\r\n", ignore ? "IgnoreMenuKey=TRUE\r\n" : "");
        int menus = 0;
        plat::HeadlessSetModalCallback([&] {
            menus++;
            plat::HeadlessKey(VK_ESCAPE);
        });
        plat::HeadlessKey(VK_MENU);
        Pump();
        plat::HeadlessSetModalCallback(nullptr);
        EXPECT_EQ(menus > 0, !ignore);
        Shutdown(false);
    }
}

TEST_F(InputTest, ClosingOneOfTwoWindowsKeepsTheDocument)
{
    for (bool closeSecond : {true, false}) {
        SCOPED_TRACE(closeSecond);
        Document* doc = Open("abc\r\n");
        ASSERT_NE(doc, nullptr);
        Type("x");
        int slot = DocumentSlot(doc);
        HWND first = doc->Window;
        ASSERT_EQ(OpenDocument(nullptr, OPEN_SECOND_WINDOW, slot), OPENDOC_DONE);
        Pump();
        HWND second = ActiveDocumentWindow;
        ASSERT_NE(second, first);
        EXPECT_EQ(Caption(second).substr(Caption(second).size() - 2), ":2");
        EXPECT_EQ(Caption(first).substr(Caption(first).size() - 2), ":1");
        int16_t undo = doc->UndoCount;
        HWND closing = closeSecond ? second : first, staying = closeSecond ? first : second;
        SendMessage(closing, WM_CLOSE, 0, 0);
        Pump();
        EXPECT_FALSE(IsWindow(closing));
        EXPECT_TRUE(captions.empty());  // no save question for one of two windows
        ASSERT_EQ(DocumentFromWindow(staying), doc);
        EXPECT_EQ(doc->Window, staying);
        EXPECT_EQ(doc->SecondWindow, 0);
        EXPECT_EQ(doc->SecondView, nullptr);
        EXPECT_EQ(RowText(doc, 0), "xabc");
        EXPECT_EQ(doc->UndoCount, undo);
        EXPECT_NE(doc->FileHandle, -1);
        EXPECT_EQ(strcasecmp(Caption(staying).c_str(), Path("memo.txt").c_str()), 0) << Caption(staying);
        answer = [](const std::string&) { plat::HeadlessKey('N'); };
        Shutdown();
        answer = nullptr;
        captions.clear();
    }
}

TEST_F(InputTest, ClosingAnEmptyFileAsksBeforeDeletingIt)
{
    struct Case {
        bool option;
        unsigned key;
        bool deleteFails;
        bool asked, deleted;
    };
    for (Case c : {Case{true, VK_RETURN, false, true, true}, Case{true, 'N', false, true, false},
                   Case{true, VK_RETURN, true, true, false}, Case{false, VK_RETURN, false, false, false}}) {
        SCOPED_TRACE(testing::Message() << c.key << " " << c.deleteFails);
        Open("", c.option ? "Delete0ByteFile=TRUE\r\n" : "");
        if (c.deleteFails) plat::InjectFileFault({plat::FaultOp::Delete, "", 1, 5, 2});
        captions.clear();
        answer = [&](const std::string&) { plat::HeadlessKey(c.key); };
        SendMessage(ActiveDocumentWindow, WM_CLOSE, 0, 0);
        Pump();
        answer = nullptr;
        EXPECT_EQ(!captions.empty(), c.asked);
        if (c.asked) {
            EXPECT_NE(captions[0].find("ファイルの削除"), std::string::npos) << captions[0];
        }
        EXPECT_EQ(Exists(Path("memo.txt")), !c.deleted);
        // The closed document's undo array and width cache went with it.
        EXPECT_EQ(DocumentTable[0].Window, 0);
        EXPECT_EQ(DocumentTable[0].UndoGroups, nullptr);
        EXPECT_EQ(DocumentTable[0].WidthCache, nullptr);
        if (c.deleted) {
            EXPECT_NE(std::string(GetStatusMessage()).find("削除しました"), std::string::npos);
        }
        // A failed deletion is told in a second box; the window closes all the same.
        EXPECT_EQ(captions.size(), c.deleteFails ? 2u : c.asked ? 1u : 0u);
        plat::ClearFileFaults();
        // A new untitled document has no file to ask about.
        captions.clear();
        ASSERT_EQ(OpenDocument(UNTITLED_PATH, OPEN_FILE, -1), OPENDOC_DONE);
        SendMessage(ActiveDocumentWindow, WM_CLOSE, 0, 0);
        Pump();
        EXPECT_TRUE(captions.empty());
        Shutdown();
    }
}

TEST_F(InputTest, ClickOnInactiveWindowOnlyActivatesIt)
{
    struct Case {
        bool ignore;
        int hit;
        LRESULT result;
    };
    for (Case c : {Case{true, HTCLIENT, MA_ACTIVATEANDEAT}, Case{true, HTVSCROLL, MA_ACTIVATEANDEAT},
                   Case{true, HTCAPTION, MA_ACTIVATE}, Case{false, HTCLIENT, MA_ACTIVATE}}) {
        SCOPED_TRACE(c.hit);
        Open("abc\r\n", c.ignore ? "" : "IgnoreClickNotActive=FALSE\r\n");
        HWND w = ActiveDocumentWindow;
        SetActivateClickFlag(1);
        EXPECT_EQ(SendMessage(w, WM_MOUSEACTIVATE, WPARAM(FrameWindow), MAKELPARAM(c.hit, WM_LBUTTONDOWN)),
                  c.result);
        // The flag serves one click.
        if (c.result == MA_ACTIVATEANDEAT) {
            EXPECT_EQ(SendMessage(w, WM_MOUSEACTIVATE, WPARAM(FrameWindow), MAKELPARAM(c.hit, WM_LBUTTONDOWN)),
                      MA_ACTIVATE);
        }
        Shutdown();
    }
}

TEST_F(InputTest, VerticalWritingSwapsTheScrollBars)
{
    // The scroll-bar key the step became: lines run down ("d") in
    // horizontal writing and across in vertical writing.
    struct Case {
        uint8_t tate;
        UINT message;
        int code;
        const char* step;
    };
    for (Case c : {Case{0, WM_VSCROLL, SB_LINEDOWN, "d"}, Case{0, WM_HSCROLL, SB_LINEDOWN, "r"},
                   Case{1, WM_VSCROLL, SB_LINEDOWN, "r"}, Case{1, WM_HSCROLL, SB_LINEUP, "d"}}) {
        SCOPED_TRACE(testing::Message() << int(c.tate) << " " << c.message);
        Document* doc = Open("abc\r\n");
        ASSERT_NE(doc, nullptr);
        doc->TateYoko = c.tate;
        SendMessage(ActiveDocumentWindow, c.message, c.code, 0);
        Pump();
        EXPECT_EQ(RowText(doc, 0), std::string(c.step) + "abc");
        Shutdown();
    }
}

TEST_F(InputTest, DraggedThumbScrollsToItsPosition)
{
    // The thumb position comes in the low word of lParam; in vertical
    // writing the horizontal bar runs from the right.
    struct Case {
        uint8_t tate;
        UINT message;
        int position, share;
    };
    std::string text;
    for (int i = 0; i < 400; i++) text += "line " + std::to_string(i) + "\r\n";
    for (Case c : {Case{0, WM_VSCROLL, 250, 250}, Case{1, WM_HSCROLL, 250, 750}}) {
        SCOPED_TRACE(int(c.tate));
        Document* doc = Open(text);
        ASSERT_NE(doc, nullptr);
        ASSERT_TRUE(doc->FullyLoaded);
        doc->TateYoko = c.tate;
        int32_t span = doc->RowCount - doc->ScreenHeight;
        ASSERT_GT(span, 100);
        SendMessage(ActiveDocumentWindow, c.message, SB_THUMBTRACK, MAKELPARAM(c.position, 0));
        Pump();
        EXPECT_EQ(doc->TopRow, int32_t(int64_t(c.share) * span / 1000));
        Shutdown();
    }
}

TEST_F(InputTest, WindowMovedWhileIconicOrZoomedKeepsItsPlace)
{
    for (int show : {SW_MINIMIZE, SW_MAXIMIZE}) {
        SCOPED_TRACE(show);
        Document* doc = Open("abc\r\n", "ChildMax=FALSE\r\n");
        ASSERT_NE(doc, nullptr);
        HWND w = ActiveDocumentWindow;
        ASSERT_FALSE(IsZoomed(w));
        MoveWindow(w, 30, 40, 300, 200, TRUE);
        Pump();
        EXPECT_EQ(doc->WindowRect.Left, 30);
        EXPECT_EQ(doc->WindowRect.Top, 40);
        // The outer size, which a window is created with again.
        EXPECT_EQ(doc->WindowRect.Width, 300);
        EXPECT_EQ(doc->WindowRect.Height, 200);
        ShowWindow(w, show);
        Pump();
        MoveWindow(w, 5, 6, 100, 80, TRUE);
        Pump();
        EXPECT_EQ(doc->WindowRect.Left, 30);
        EXPECT_EQ(doc->WindowRect.Top, 40);
        EXPECT_EQ(doc->WindowRect.Width, 300);
        EXPECT_EQ(doc->WindowRect.Height, 200);
        EXPECT_EQ(doc->Iconic, show == SW_MINIMIZE ? 1 : 0);
        Shutdown();
    }
}

}  // namespace

namespace {

TEST_F(InputTest, VerboseStartLogsTheTypingKeys)
{
    std::snprintf(ProgramDirectory, sizeof ProgramDirectory, "%s", dir.c_str());
    VerboseStart = 1;
    BuildTypingKeyTable();
    VerboseStart = 0;
    std::string log = shelltest::ReadFile(Path("VJWERROR.LOG"));
    // Keys 32-126, sixteen to an entry: letters and digits type.
    std::vector<std::string> lines;
    for (size_t at = 0; (at = log.find("\r\n", at)) != std::string::npos; at += 2) {
        size_t start = log.rfind("\n", at - 1);
        lines.push_back(log.substr(start == std::string::npos ? 0 : start + 1, at - start - 1));
    }
    std::vector<std::string> marks;
    for (const std::string& l : lines)
        if (!l.empty() && (l[0] == '0' || l[0] == '1') && l.find(' ') == 1) marks.push_back(l);
    ASSERT_EQ(marks.size(), 6u) << log;
    EXPECT_EQ(marks[1].substr(2 * (0x30 - 48), 20), "1 1 1 1 1 1 1 1 1 1 ");  // '0'-'9'
    EXPECT_EQ(marks[2].substr(2 * (0x41 - 64), 2), "1 ");                       // 'A'
    EXPECT_EQ(marks[5].size(), 2u * 15);                                         // 112-126
}

}  // namespace

namespace {

TEST_F(InputTest, WindowsDoNotPaintWhileTheLoaderAsks)
{
    std::string big;
    for (int i = 0; i < 8000; i++) big += "a line of text that fills the first part " + std::to_string(i) + "\r\n";
    Document* doc = Open(big);
    ASSERT_NE(doc, nullptr);
    ASSERT_FALSE(doc->FullyLoaded);
    // The file goes away; the rows the window shows next lie beyond what
    // was read, so a paint under the question would read and ask again.
    if (doc->FileHandle != -1) _lclose(HFILE(doc->FileHandle));
    doc->FileHandle = -1;
    unlink(Path("memo.txt").c_str());
    doc->TopRow = doc->RowCount - 2;
    captions.clear();
    answer = [](const std::string&) {
        InvalidateRect(ActiveDocumentWindow, nullptr, FALSE);
        plat::HeadlessKey('N');
    };
    InvalidateRect(ActiveDocumentWindow, nullptr, FALSE);
    LoadUpToRow(doc, -1);
    answer = nullptr;
    Pump();
    EXPECT_EQ(captions.size(), 1u);
    EXPECT_TRUE(doc->FullyLoaded);
}

}  // namespace

namespace {

TEST_F(InputTest, MenuSelectionAtADocumentWindowShowsTheCommandHelp)
{
    Open("abc\r\n");
    HMENU file = GetSubMenu(GetMenu(FrameWindow), 0);
    ASSERT_NE(file, HMENU(0));
    SendMessage(ActiveDocumentWindow, WM_MENUSELECT, IDM_FileOpen, MAKELPARAM(0, file));
    EXPECT_EQ(HighlightedCommandId, IDM_FileOpen);
    SendMessage(ActiveDocumentWindow, WM_MENUSELECT, 0, MAKELPARAM(0xFFFF, 0));
    EXPECT_EQ(HighlightedCommandId, 0);
}

}  // namespace

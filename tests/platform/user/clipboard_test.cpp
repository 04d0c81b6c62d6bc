// The clipboard, files dropped from the desktop, IME requests and reports,
// WinHelp and the string calls.
#include <cstring>
#include <fstream>

#include "platform/user/wmlog.h"

using namespace wmtest;

namespace {

// Gives each test a visible frame window and an empty message log. The messages of the window's
// creation are pumped and cleared, so the counts that tests take with Entries cover only what they
// cause themselves.
struct ShellTest : Fixture {
    HWND frame = 0;
    void SetUp() override {
        Fixture::SetUp();
        frame = CreateWindow("LogWindow", "s", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, 0, 0, 0, nullptr);
        Pump();
        Clear();
    }
    // The size includes the ending NUL, as CF_TEXT requires. The block is unlocked before it is
    // returned, and the caller passes the handle on or frees it.
    static HGLOBAL Text(const char* s) {
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, DWORD(std::strlen(s) + 1));
        std::strcpy(static_cast<char*>(GlobalLock(h)), s);
        GlobalUnlock(h);
        return h;
    }
    // A handle that cannot be locked reads as an empty string, so a missing format fails the
    // comparison instead of crashing the test. The handle is not freed, since clipboard data stays
    // the clipboard's.
    static std::string Read(HANDLE h) {
        const char* p = static_cast<const char*>(GlobalLock(h));
        std::string s = p ? p : "";
        GlobalUnlock(h);
        return s;
    }
};

TEST_F(ShellTest, TextGoesOutAndComesBackWithTheOwnerTold) {
    ASSERT_TRUE(OpenClipboard(frame));
    EXPECT_FALSE(OpenClipboard(frame));   // already open
    // Emptying also makes the window that opened the clipboard its owner, which the
    // GetClipboardOwner check below relies on.
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_TRUE(SetClipboardData(CF_TEXT, Text("漢字\r\nabc")));
    EXPECT_TRUE(CloseClipboard());
    EXPECT_EQ(plat::HeadlessClipboardText(), "漢字\r\nabc");
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_EQ(CountClipboardFormats(), 1);
    EXPECT_EQ(GetClipboardOwner(), frame);
    ASSERT_TRUE(OpenClipboard(frame));
    EXPECT_EQ(Read(GetClipboardData(CF_TEXT)), "漢字\r\nabc");
    CloseClipboard();
    // Another program copies: its text replaces ours, and we are told.
    plat::HeadlessSetClipboardText("outside");
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    // The count runs from the start of the test, so frame's own EmptyClipboard must not have sent
    // it this message either.
    EXPECT_EQ(Entries(WM_DESTROYCLIPBOARD).size(), 1u);
    ASSERT_TRUE(OpenClipboard(0));
    EXPECT_EQ(Read(GetClipboardData(CF_TEXT)), "outside");
    EXPECT_EQ(GetClipboardData(CF_DIB), 0);
    CloseClipboard();
    EXPECT_EQ(GetClipboardData(CF_TEXT), 0);   // not open
}

// Delivers promised text on demand. It sets the data without opening the clipboard, as a
// WM_RENDERFORMAT handler must. The result goes through r, and true marks the message as answered.
bool Render(HWND, UINT msg, WPARAM wParam, LPARAM, LRESULT* r) {
    if (msg != WM_RENDERFORMAT || wParam != CF_TEXT)
        return false;
    SetClipboardData(CF_TEXT, ShellTest::Text("later"));
    *r = 0;
    return true;
}

TEST_F(ShellTest, PromisedTextIsRenderedWhenItLeavesTheProgram) {
    TestAnswer() = Render;
    ASSERT_TRUE(OpenClipboard(frame));
    EmptyClipboard();
    // A null handle promises the format without supplying data; the owner is asked for it later by
    // WM_RENDERFORMAT.
    SetClipboardData(CF_TEXT, 0);
    CloseClipboard();
    // Checked before the text is read, so the promise must have been kept by the time
    // CloseClipboard returned.
    EXPECT_EQ(Entries(WM_RENDERFORMAT).size(), 1u);
    EXPECT_EQ(plat::HeadlessClipboardText(), "later");
}

TEST_F(ShellTest, DroppedFilesReachTheWindowThatAcceptsThem) {
    HWND child = CreateWindow("LogWindow", "", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, frame, 0, 0, nullptr);
    DragAcceptFiles(frame, TRUE);
    // The child has not asked for files, so the drop must climb to its parent. The point 5,6 is
    // the child's; with the child at 10,10 it becomes 15,16 in frame.
    plat::HeadlessDropFiles(child, {"/tmp/a.txt", "/tmp/漢字.txt"}, 5, 6);
    Pump();
    auto drops = Entries(WM_DROPFILES);
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0].hwnd, frame);
    HDROP h = HDROP(drops[0].wParam);
    // Index 0xFFFF asks for the number of files, and a null buffer with a real index asks for the
    // length of that name without its NUL.
    EXPECT_EQ(DragQueryFile(h, 0xFFFF, nullptr, 0), 2u);
    EXPECT_EQ(DragQueryFile(h, 1, nullptr, 0), std::strlen("/tmp/漢字.txt"));
    char name[256];
    EXPECT_EQ(DragQueryFile(h, 0, name, sizeof name), 10u);
    EXPECT_STREQ(name, "/tmp/a.txt");
    // A name that does not fit is not cut short.
    char small[6];
    EXPECT_EQ(DragQueryFile(h, 0, small, sizeof small), 0u);
    EXPECT_STREQ(small, "");
    POINT p;
    EXPECT_TRUE(DragQueryPoint(h, &p));
    EXPECT_EQ(p.x, 15);
    EXPECT_EQ(p.y, 16);
    DragFinish(h);
    // DragFinish releases the drop, so the old handle now answers with no files.
    EXPECT_EQ(DragQueryFile(h, 0xFFFF, nullptr, 0), 0u);
    DragAcceptFiles(frame, FALSE);
    plat::HeadlessDropFiles(child, {"/tmp/b"});
    Pump();
    EXPECT_EQ(Entries(WM_DROPFILES).size(), 1u);
}

// A name the desktop gives that cannot be a name here is not handed out;
// finishing the drop names it in a message.
TEST_F(ShellTest, RefusedDroppedNamesAreReportedWhenTheDropIsDone) {
    DragAcceptFiles(frame, TRUE);
    // The four bytes from F0 are one UTF-8 character without a Shift-JIS form; the message shows
    // it as a single question mark.
    plat::HeadlessDropFiles(frame, {"/tmp/ok.txt", "\x01/tmp/\xF0\x9F\x98\x80.txt"});
    Pump();
    auto drops = Entries(WM_DROPFILES);
    ASSERT_EQ(drops.size(), 1u);
    HDROP h = HDROP(drops[0].wParam);
    EXPECT_EQ(DragQueryFile(h, 0xFFFF, nullptr, 0), 1u);
    std::string shown;
    // Must be set before DragFinish, which shows the message box and waits for it. The callback
    // gathers the titles of the box's child windows, where the text stands, and then closes it
    // with Return.
    plat::HeadlessSetModalCallback([&] {
        HWND box = GetActiveWindow();
        for (const plat::HeadlessWindow& w : plat::HeadlessListWindows())
            if (w.parent == box) shown += w.title + "\n";
        plat::HeadlessKey(VK_RETURN);
    });
    DragFinish(h);
    // The callback refers to the local string shown, so it is removed before that goes out of
    // scope.
    plat::HeadlessSetModalCallback(nullptr);
    EXPECT_NE(shown.find("/tmp/?.txt"), std::string::npos) << shown;
    DragAcceptFiles(frame, FALSE);
}

// Answers 1 for one particular string and 0 for others, so a single test sees both a string taken
// as a report and one that falls back to characters.
bool TakeIme(HWND, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* r) {
    if (msg != WM_IME_REPORT || wParam != IR_STRING)
        return false;
    *r = ShellTest::Read(HGLOBAL(lParam)) == "変換" ? 1 : 0;
    return true;
}

TEST_F(ShellTest, ImeStringsComeAsReportsOrAsCharacters) {
    SetFocus(frame);
    TestAnswer() = TakeIme;
    plat::HeadlessImeString("変換");
    plat::HeadlessImeString("他");
    Pump();
    std::vector<WPARAM> reports;
    for (const Entry& e : Entries(WM_IME_REPORT))
        reports.push_back(e.wParam);
    // Both strings bring the full start, string and end sequence, whether or not the program takes
    // them.
    std::vector<WPARAM> want = {IR_STRINGSTART, IR_STRING, IR_STRINGEND, IR_STRINGSTART, IR_STRING, IR_STRINGEND};
    EXPECT_EQ(reports, want);
    // The string not taken arrives as its two bytes.
    auto chars = Entries(WM_CHAR);
    ASSERT_EQ(chars.size(), 2u);
    EXPECT_EQ(chars[0].wParam, WPARAM((unsigned char)"他"[0]));
}

// One global block carries every request: the function code and its argument are written under
// lock, the block is unlocked, and its handle is sent. Values set by one request are read back as
// the result of a later one.
TEST_F(ShellTest, ImeRequestsKeepTheirState) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE | GMEM_ZEROINIT, sizeof(IMESTRUCT));
    auto* ime = static_cast<IMESTRUCT*>(GlobalLock(h));
    ime->fnc = IME_SETOPEN;
    ime->wParam = 1;
    GlobalUnlock(h);
    SendIMEMessageEx(frame, LPARAM(h));
    ime = static_cast<IMESTRUCT*>(GlobalLock(h));
    ime->fnc = IME_GETOPEN;
    GlobalUnlock(h);
    EXPECT_EQ(SendIMEMessageEx(frame, LPARAM(h)), 1);
    ime = static_cast<IMESTRUCT*>(GlobalLock(h));
    ime->fnc = IME_SETCONVERSIONMODE;
    ime->wParam = IME_MODE_HIRAGANA | IME_MODE_DBCSCHAR;
    GlobalUnlock(h);
    SendIMEMessageEx(frame, LPARAM(h));
    ime = static_cast<IMESTRUCT*>(GlobalLock(h));
    ime->fnc = IME_GETCONVERSIONMODE;
    GlobalUnlock(h);
    EXPECT_EQ(SendIMEMessageEx(frame, LPARAM(h)), IME_MODE_HIRAGANA | IME_MODE_DBCSCHAR);
    GlobalFree(h);
    EXPECT_TRUE(WINNLSEnableIME(0, FALSE));
    EXPECT_FALSE(WINNLSGetEnableStatus(0));
    // Enabled again so that the disabled state does not last beyond this test.
    WINNLSEnableIME(0, TRUE);
}

TEST_F(ShellTest, WinHelpFindsTheFileOrFails) {
    std::string path = std::string(::testing::TempDir()) + "vjtest.hlp";
    std::ofstream(path) << "help";
    EXPECT_TRUE(WinHelp(frame, path.c_str(), HELP_CONTEXT, 213));
    EXPECT_EQ(plat::HeadlessLastHelp().file, path);
    EXPECT_EQ(plat::HeadlessLastHelp().command, UINT(HELP_CONTEXT));
    EXPECT_EQ(plat::HeadlessLastHelp().data, 213u);
    plat::HeadlessSetModalCallback([] {});   // a message box is answered by nothing: it closes
    EXPECT_FALSE(WinHelp(frame, "/nonexistent/VJW.HLP", HELP_CONTENTS, 0));
    // HELP_QUIT succeeds with the same missing file that HELP_CONTENTS fails on, so quitting does
    // not depend on finding it.
    EXPECT_TRUE(WinHelp(frame, "/nonexistent/VJW.HLP", HELP_QUIT, 0));
    std::remove(path.c_str());
}

TEST_F(ShellTest, StringCallsKnowDoubleByteCharacters) {
    const char* s = "a漢b";
    EXPECT_EQ(AnsiNext(s), s + 1);
    // The string is four bytes: a at 0, the kanji at 1 and 2, b at 3. Stepping from 1 must
    // therefore land on 3.
    EXPECT_EQ(AnsiNext(s + 1), s + 3);
    // AnsiPrev takes the start of the string because a trail byte cannot be told from a single
    // byte by looking backwards.
    EXPECT_EQ(AnsiPrev(s, s + 3), s + 1);
    char buf[16];
    // Byte 0x61 alone is the letter a; raising it to 0x41 would turn the pair into another
    // character. The literal is split because the hex escape would otherwise take in the c.
    std::strcpy(buf, "ab\x83\x61" "c");   // the trail byte 0x61 is not a letter here
    AnsiUpper(buf);
    EXPECT_STREQ(buf, "AB\x83\x61" "C");
    char out[64];
    wsprintf(out, "%d|%5d|%-3d|%04x|%X|%lu", -12, 42, 7, 0xab, 0xBEEF, 70000L);
    EXPECT_STREQ(out, "-12|   42|7  |00ab|BEEF|70000");
    wsprintf(out, "%s=%.2s %c%%", "key", "value", 'z');
    EXPECT_STREQ(out, "key=va z%");
    auto viaList = [](char* to, const char* f, ...) {
        va_list ap;
        va_start(ap, f);
        int n = wvsprintf(to, f, ap);
        va_end(ap);
        return n;
    };
    // The result counts bytes, not characters: 2 for the kanji, 1 for the hyphen and 6 for the
    // digits make 9.
    EXPECT_EQ(viaList(out, "%s-%ld", "行", 123456L), 9);
    EXPECT_STREQ(out, "行-123456");
    std::string big(2000, 'x');
    char large[1100];
    // Output stops at 1023 characters plus the NUL, 1024 bytes in all, which is why 1100 bytes are
    // enough for a 2000-character argument.
    EXPECT_EQ(wsprintf(large, "%s", big.c_str()), 1023);
}

bool RefuseIme(HWND, UINT msg, WPARAM wParam, LPARAM, LRESULT* r) {
    if (msg != WM_IME_REPORT || wParam != IR_STRING)
        return false;
    *r = 0;
    return true;
}

// The end report must wait until the fallback characters are delivered, or a program would see the
// string end before its text.
TEST_F(ShellTest, TheEndOfAStringNotTakenComesBehindItsCharacters) {
    SetFocus(frame);
    TestAnswer() = RefuseIme;
    Clear();
    plat::HeadlessImeString("かな");
    Pump();
    std::vector<UINT> order;
    for (const Entry& e : Log())
        if (e.msg == WM_CHAR || (e.msg == WM_IME_REPORT && e.wParam == IR_STRINGEND))
            order.push_back(e.msg);
    // Two double-byte characters arrive as four WM_CHAR messages, one for each byte. The start and
    // string reports are left out by the filter above.
    std::vector<UINT> want = {WM_CHAR, WM_CHAR, WM_CHAR, WM_CHAR, WM_IME_REPORT};
    EXPECT_EQ(order, want);
    TestAnswer() = nullptr;
}

}  // namespace

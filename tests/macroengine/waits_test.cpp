// The abort poll, doevents, key waits and queries, _sleep, the switches and
// the profiles of macros, with input made on the headless backend as a
// person makes it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>

#include "tests/macroengine/testhost.h"

namespace {

namespace fs = std::filesystem;

std::string Box(int line, int code) {
    return "[ＶＪ：マクロエラー] t.mac " + std::to_string(line) + "行\n" + RuntimeErrorText(code) + "\n";
}

TEST(MacroWaits, RightClickAsksAndCtrlBreakStops) {
    testhost::OwnerWindow owner;
    const struct {
        const char* setup;  // a first line of sub main
        int answer;         // the button of the question, 0 when none must come
        std::string out;
    } cases[] = {
        {"", IDNO, "end\n"},
        {"", IDYES, ""},
        {"stopmacro 0", 0, "end\n"},
        {"stopdispatchevent 1", 0, "end\n"},
    };
    for (const auto& c : cases) {
        std::string asked;
        plat::HeadlessSetModalCallback([&] {
            for (const auto& w : plat::HeadlessListWindows()) {
                if (w.title == "ＶＪ：マクロの中止" && asked.empty()) {
                    asked = w.title;
                    PostMessage(w.hwnd, WM_COMMAND, c.answer ? c.answer : IDNO, 0);
                    return;
                }
            }
        });
        plat::HeadlessClick(owner.hwnd, 10, 10, 2);
        std::string source = std::string("dim i\nsub main\n") + c.setup + "\nfor i = 1 to 400\nnext\nprint \"end\"\nend sub\n";
        EXPECT_EQ(testhost::RunSource(source), c.out) << c.setup;
        EXPECT_EQ(!asked.empty(), c.answer != 0) << c.setup;
    }
    // Ctrl+Break stops with error 43, also with the question switched off.
    for (const char* setup : {"", "stopmacro 0"}) {
        plat::HeadlessKey(VK_CANCEL, plat::ModCtrl);
        std::string source = std::string("dim i\nsub main\n") + setup + "\nfor i = 1 to 400\nnext\nprint \"end\"\nend sub\n";
        std::string out = testhost::RunSource(source);
        EXPECT_EQ(out.find("end"), std::string::npos) << setup;
        EXPECT_NE(out.find(RuntimeErrorText(43)), std::string::npos) << setup;
    }
}

// Messages that are not input still reach their windows during the poll.
TEST(MacroWaits, PollAndDoeventsDispatchOtherMessages) {
    testhost::OwnerWindow owner;
    static int seen;
    seen = 0;
    WNDCLASS wc{};
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_USER + 7) seen++;
        return DefWindowProc(h, m, w, l);
    };
    wc.lpszClassName = "MacroTestCounter";
    RegisterClass(&wc);
    HWND counter = CreateWindow("MacroTestCounter", "", 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
    for (const char* setup : {"", "stopmacro 0", "doevents"}) {
        seen = 0;
        PostMessage(counter, WM_USER + 7, 0, 0);
        PostMessage(counter, WM_USER + 7, 0, 0);
        std::string source = std::string("dim i\nsub main\nstopdispatchevent ") + (setup[0] == 'd' ? "1\n" : "0\n") +
                             setup + "\nfor i = 1 to 400\nnext\nend sub\n";
        EXPECT_EQ(testhost::RunSource(source), "") << setup;
        EXPECT_EQ(seen, 2) << setup;
    }
    DestroyWindow(counter);
}

TEST(MacroWaits, KeyWaitsOnInjectedInput) {
    testhost::OwnerWindow owner;
    SetFocus(owner.hwnd);
    const struct {
        const char* call;
        std::function<void()> input;
        const char* out;
    } cases[] = {
        {"inputkey", [&] { plat::HeadlessClick(owner.hwnd, 5, 5, 2); }, " 2\n"},
        {"inputkey()", [&] { plat::HeadlessClick(owner.hwnd, 5, 5, 1); }, " 1\n"},
        {"inputkey", [] { plat::HeadlessKey(VK_RETURN); }, " 13\n"},
        {"inputkey", [] { plat::HeadlessKey('A', plat::ModShift); }, " 65\n"},
        {"inputchar", [] { plat::HeadlessKey('A'); }, " 97\n"},
        {"inputchar", [] { plat::HeadlessKey('A', plat::ModShift); }, " 65\n"},
        {"inputchar", [] { plat::HeadlessKey(VK_DOWN); }, " 31\n"},
        {"inputchar", [&] { plat::HeadlessClick(owner.hwnd, 5, 5, 1); plat::HeadlessKey(VK_LEFT); }, " 28\n"},
        {"anykeypressed", [] { plat::HeadlessKey(VK_F2); }, " 113\n"},
        {"anykeypressed()", [] {}, "0\n"},
    };
    // The waits drop what was typed before them: the input comes while they
    // wait (anykeypressed takes what is pending).
    for (const auto& c : cases) {
        bool given = false;
        auto give = [&] {
            if (!given) c.input();
            given = true;
        };
        if (std::string(c.call).find("any") == 0) give();
        plat::HeadlessSetModalCallback(give);
        EXPECT_EQ(testhost::RunSource(std::string("sub main\nprint str$(") + c.call + ")\nend sub\n"), c.out)
            << c.call;
    }
    plat::HeadlessSetModalCallback([] { plat::HeadlessKey(VK_CANCEL, plat::ModCtrl); });
    EXPECT_EQ(testhost::RunSource("sub main\nprint str$(inputkey)\nend sub\n"), Box(2, 43));

}

// Keys typed before an event macro (a Ctrl+End pressed while a file was
// still being read) outlive it in their order, Ctrl still held for End; a
// macro the user runs drops them, and so does an event macro that took one.
TEST(MacroWaits, KeysTypedBeforeAnEventMacroOutliveIt) {
    testhost::OwnerWindow owner;
    SetFocus(owner.hwnd);
    const struct {
        const char* line;
        int16_t noPoll;
        bool kept;
    } cases[] = {
        {"print \"x\"", 1, true},
        {"print \"x\"", 0, false},
        {"print str$(anykeypressed)", 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.line) + (c.noPoll ? " in an event macro" : ""));
        plat::HeadlessKey(VK_END, plat::ModCtrl);
        testhost::RunSource(std::string("sub main\n") + c.line + "\nend sub\n", "main", c.noPoll);
        std::vector<WPARAM> downs;
        MSG msg;
        while (PeekMessage(&msg, 0, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
            if (msg.message != WM_KEYDOWN) continue;
            downs.push_back(msg.wParam);
            if (msg.wParam == VK_END) EXPECT_LT(GetKeyState(VK_CONTROL), 0) << "Ctrl let go before End";
        }
        const std::vector<WPARAM> typed = {VK_CONTROL, VK_END};
        EXPECT_EQ(downs, c.kept ? typed : std::vector<WPARAM>());
    }
}

TEST(MacroWaits, KeyStateQueries) {
    testhost::OwnerWindow owner;
    SetFocus(owner.hwnd);
    plat::HeadlessKey('Q');
    EXPECT_EQ(testhost::RunSource("sub main\nprint str$(iskeypressed(&H51)) & str$(iskeypressed(&H51))\n"
                                  "print str$(iskeydown(&H51))\nend sub\n"),
              "-10\n0\n");
    plat::HeadlessKey('Q');
    EXPECT_EQ(testhost::RunSource("sub main\nprint str$(iskeypressed(0)) & str$(iskeypressed(&H51))\nend sub\n"),
              "00\n");
    plat::HeadlessKeyDown(VK_SHIFT);
    EXPECT_EQ(testhost::RunSource("sub main\ndoevents\nprint str$(iskeydown(16))\nend sub\n"), "-1\n");
    plat::HeadlessKeyUp(VK_SHIFT);
}

TEST(MacroWaits, SleepWaitsWithoutMessages) {
    testhost::OwnerWindow owner;
    uint32_t before = GetTickCount();
    EXPECT_EQ(testhost::RunSource("sub main\nprint str$(_sleep(500))\nprint str$(_sleep(200000)) & "
                                  "str$(_sleep(-1))\nend sub\n"),
              "0\n00\n");
    EXPECT_EQ(GetTickCount() - before, 500u);
}

TEST(MacroWaits, Profiles) {
    fs::path ini = testhost::Scratch() / "prof.ini";
    fs::remove(ini);
    std::string f = ini.string();
    EXPECT_EQ(testhost::RunSource("sub main\nwriteprofile \"S\", \"a\", \"one\", \"" + f +
                                  "\"\nwriteprofile \"S\", \"b\", \"two\", \"" + f +
                                  "\"\nwriteprofile \"S\", \"a\", \"\", \"" + f + "\"\n"
                                  "print getprofile$(\"S\", \"b\", \"" + f + "\") & \"|\" & getprofile$(\"S\", \"a\", \"" +
                                  f + "\") & \"|\" & getprofile$(\"T\", \"x\", \"" + f + "\") & \"|\"\nend sub\n"),
              "two|||\n");
    // Without a file: VMACPROF.INI beside the engine's module.  That file
    // is one for every test process of the build, which ctest runs side by
    // side: the run that writes it holds a lock.
    {
        int lock = open(VJ_BIN_DIR "/VMACPROF.INI.lock", O_CREAT | O_RDWR, 0644);
        ASSERT_GE(lock, 0);
        flock(lock, LOCK_EX);
        EXPECT_EQ(testhost::RunSource("sub main\nwriteprofile \"VJTest\", \"k\", \"v\"\n"
                                      "print getprofile$(\"VJTest\", \"k\")\nwriteprofile \"VJTest\", \"k\", \"\"\n"
                                      "print getprofile$(\"VJTest\", \"k\") & \"|\"\nend sub\n"),
                  "v\n|\n");
        close(lock);
    }
    const struct {
        const char* statement;
        int code;
    } errors[] = {
        {"writeprofile \"\", \"k\", \"v\"", 16},
        {"writeprofile \"s\", \"\", \"v\"", 16},
        {"writeprofile \"s\", \"k\"", 14},
        {"writeprofile \"s\", 1, \"v\"", 9},
    };
    for (const auto& e : errors)
        EXPECT_EQ(testhost::RunSource(std::string("sub main\n") + e.statement + "\nend sub\n"), Box(2, e.code))
            << e.statement;
}

}  // namespace

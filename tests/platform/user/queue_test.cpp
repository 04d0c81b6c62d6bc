// The message queue: the order of its sources, filters, quit, timers on the
// virtual clock, key messages with their lParam bits and characters from
// TranslateMessage, and hooks.
#include "platform/user/wmlog.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "plat/kernel.h"

using namespace wmtest;

namespace {

// Feeds keys, posted messages, timers and hooks into the queue and checks what comes out, in which
// order and with which parameters. Input comes from the headless backend and time from its virtual
// clock, so nothing depends on real waiting except the tests that start other processes. Tests
// read the queue in two ways: Retrieve lists the messages taken one by one, while Pump runs the
// queue dry and the log then shows what the windows received. Key tests set the focus to the frame
// first, because key messages go to the focus window.
struct QueueTest : Fixture {
    HWND frame = 0;
    void SetUp() override {
        Fixture::SetUp();
        frame = CreateWindow("LogWindow", "q", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 150, 0, 0, 0, nullptr);
        Pump();
        Clear();
    }
    // Takes at most n messages and stops early when the queue is empty. Mouse moves are left out
    // of the list but still use up one of the n. Dispatching is needed because a WM_PAINT stays
    // pending until its window has painted. TranslateMessage isn't called, so keys give no WM_CHAR
    // here.
    std::vector<UINT> Retrieve(int n) {
        std::vector<UINT> out;
        MSG m;
        while (n-- > 0 && PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
            if (m.message != WM_MOUSEMOVE)
                out.push_back(m.message);
            DispatchMessage(&m);
        }
        return out;
    }
};

TEST_F(QueueTest, SourcesComeInTheOriginalOrder) {
    // The sources are filled in roughly the reverse of the order expected, so arrival order can't
    // produce the right answer. The clock moves 20 ms past a 10 ms timer to make it due.
    SetTimer(frame, 1, 10, nullptr);
    plat::HeadlessAdvance(20);
    InvalidateRect(frame, nullptr, TRUE);
    plat::HeadlessKeyDown('A');
    PostMessage(frame, WM_USER + 1, 0, 0);
    PostMessage(frame, WM_USER + 2, 0, 0);
    // Posted messages in their order, then input, then painting, then timers.
    std::vector<UINT> want = {WM_USER + 1, WM_USER + 2, WM_KEYDOWN, WM_PAINT, WM_TIMER};
    EXPECT_EQ(Retrieve(5), want);
}

TEST_F(QueueTest, QuitComesAfterPostedMessagesAndEndsGetMessage) {
    // The quit is requested first, yet the message posted after it must still be delivered.
    PostQuitMessage(3);
    PostMessage(frame, WM_USER, 0, 0);
    MSG m;
    ASSERT_TRUE(GetMessage(&m, 0, 0, 0));
    EXPECT_EQ(m.message, UINT(WM_USER));
    // GetMessage returns zero for WM_QUIT but fills in the message all the same, with the exit
    // code in wParam.
    EXPECT_FALSE(GetMessage(&m, 0, 0, 0));
    EXPECT_EQ(m.message, UINT(WM_QUIT));
    EXPECT_EQ(m.wParam, 3u);
}

TEST_F(QueueTest, PeekFiltersByRangeAndWindowAndCanLeaveMessages) {
    HWND child = CreateWindow("LogWindow", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, frame, 0, 0, nullptr);
    Pump();
    PostMessage(frame, WM_USER, 0, 0);
    PostMessage(child, WM_USER + 5, 0, 0);
    MSG m;
    // The range filter skips the frame's older message, and PM_NOREMOVE leaves the child's in
    // place for the next call.
    EXPECT_TRUE(PeekMessage(&m, 0, WM_USER + 5, WM_USER + 5, PM_NOREMOVE | PM_NOYIELD));
    EXPECT_EQ(m.hwnd, child);
    EXPECT_TRUE(PeekMessage(&m, child, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, UINT(WM_USER + 5));
    // The child's message was removed just before, and the frame's must not pass a filter for the
    // child.
    EXPECT_FALSE(PeekMessage(&m, child, 0, 0, PM_REMOVE));
    EXPECT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, UINT(WM_USER));
}

TEST_F(QueueTest, KeysWaitWhileAFilterLooksForOtherMessages) {
    plat::HeadlessKey('B');
    PostMessage(frame, WM_USER, 0, 0);
    MSG m;
    // Looks past the posted message to the key without removing it. The retrieval that follows
    // still gives the posted message first, then the key's press and release.
    EXPECT_TRUE(PeekMessage(&m, 0, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE));
    EXPECT_EQ(m.message, UINT(WM_KEYDOWN));
    EXPECT_EQ(Retrieve(3), (std::vector<UINT>{WM_USER, WM_KEYDOWN, WM_KEYUP}));
}

TEST_F(QueueTest, TimersFollowTheVirtualClockAndDoNotPileUp) {
    SetTimer(frame, 7, 100, nullptr);
    EXPECT_TRUE(Retrieve(10).empty());
    // One millisecond short of the 100 ms period nothing may come; the next millisecond makes the
    // timer due.
    plat::HeadlessAdvance(99);
    EXPECT_TRUE(Retrieve(10).empty());
    plat::HeadlessAdvance(1);
    EXPECT_EQ(Retrieve(10), std::vector<UINT>{WM_TIMER});
    // From 100 to 450 ms three periods end, at 200, 300 and 400, but a due timer is a state and
    // not a stored message, so one WM_TIMER comes.
    plat::HeadlessAdvance(350);
    EXPECT_EQ(Retrieve(10), std::vector<UINT>{WM_TIMER});
    plat::HeadlessAdvance(100);
    auto timers = Entries(WM_TIMER);
    EXPECT_EQ(Retrieve(10), std::vector<UINT>{WM_TIMER});
    EXPECT_TRUE(KillTimer(frame, 7));
    // The first call removed the timer, so the second finds none and fails.
    EXPECT_FALSE(KillTimer(frame, 7));
    plat::HeadlessAdvance(1000);
    EXPECT_TRUE(Retrieve(10).empty());
    EXPECT_EQ(Entries(WM_TIMER).back().wParam, 7u);
}

// A timer procedure gets no user pointer, so it counts in a static, which the test resets before
// use.
static int callbackCount = 0;
static void TimerCallback(HWND, UINT msg, UINT, DWORD) {
    if (msg == WM_TIMER)
        ++callbackCount;
}

TEST_F(QueueTest, CallbackTimersCallTheirProcedure) {
    callbackCount = 0;
    // Without a window the given id is ignored and a new one is returned; KillTimer needs that
    // one. Dispatching the WM_TIMER calls the procedure.
    UINT id = SetTimer(0, 0, 50, TimerCallback);
    EXPECT_NE(id, 0u);
    plat::HeadlessAdvance(50);
    Pump();
    EXPECT_EQ(callbackCount, 1);
    KillTimer(0, id);
}

TEST_F(QueueTest, KeyMessagesCarryTheOriginalLParamBits) {
    SetFocus(frame);
    Clear();
    plat::HeadlessKeyDown(VK_DELETE);
    plat::HeadlessKeyDown(VK_DELETE);   // held: a repeat
    plat::HeadlessKeyUp(VK_DELETE);
    // Alt is pressed and released around the key, so this one call gives four key messages.
    plat::HeadlessKey('X', plat::ModAlt);
    Pump();
    // The expected lParam values add up from their bits: 0x41530001 is repeat count 1, scan code
    // 0x53, 0x01000000 for extended and 0x40000000 for a key that was already down. In 0xE02D0001
    // the top digit is 0x8 + 0x4 + 0x2: up, previously down, Alt held.
    struct Want {
        UINT msg;
        WPARAM vk;
        uint32_t lParam;
    };
    // repeat 1, scan code, extended (bit 24), Alt (29), previous state (30), up (31)
    std::vector<Want> want = {
        {WM_KEYDOWN, VK_DELETE, 0x01530001}, {WM_KEYDOWN, VK_DELETE, 0x41530001}, {WM_KEYUP, VK_DELETE, 0xC1530001},
        {WM_SYSKEYDOWN, VK_MENU, 0x20380001}, {WM_SYSKEYDOWN, 'X', 0x202D0001}, {WM_SYSKEYUP, 'X', 0xE02D0001},
        {WM_SYSKEYUP, VK_MENU, 0xE0380001},
    };
    std::vector<Entry> keys;
    // WM_CHAR lies inside the range from WM_KEYDOWN to WM_SYSKEYUP, so the characters made along
    // the way have to be left out.
    for (const Entry& e : Log())
        if (e.msg >= WM_KEYDOWN && e.msg <= WM_SYSKEYUP && e.msg != WM_CHAR && e.msg != WM_SYSCHAR)
            keys.push_back(e);
    // Must stop the test on a mismatch, since the loop indexes both lists by the same i.
    ASSERT_EQ(keys.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(keys[i].msg, want[i].msg) << i;
        EXPECT_EQ(keys[i].wParam, want[i].vk) << i;
        EXPECT_EQ(uint32_t(keys[i].lParam), want[i].lParam) << i;
    }
    EXPECT_EQ(Entries(WM_SYSCHAR).size(), 1u);
}

TEST_F(QueueTest, TranslateMessageMakesCharactersOfTheLayout) {
    SetFocus(frame);
    Clear();
    plat::HeadlessType("aB2@\"");
    // Ctrl with a letter gives the control character, 'C' - 0x40 = 0x03, and Return gives a
    // carriage return.
    plat::HeadlessKey('C', plat::ModCtrl);
    plat::HeadlessKey(VK_RETURN);
    Pump();
    std::string chars;
    for (const Entry& e : Entries(WM_CHAR))
        chars.push_back(char(e.wParam));
    EXPECT_EQ(chars, std::string("aB2@\"\x03\r"));
}

TEST_F(QueueTest, KanaLockTypesHalfWidthKatakana) {
    SetFocus(frame);
    // The first press turns the lock on and the second turns it off. All five keys are queued
    // before any is retrieved, so the lock has to follow the order of the keys and not its final
    // state.
    plat::HeadlessKey(VK_KANA);
    plat::HeadlessKey('A');
    plat::HeadlessKey('Z', plat::ModShift);
    plat::HeadlessKey(VK_KANA);
    plat::HeadlessKey('A');
    // Empties the log, not the queue; the keys are still waiting for the pump.
    Clear();
    Pump();
    std::string chars;
    for (const Entry& e : Entries(WM_CHAR))
        chars.push_back(char(e.wParam));
    // The literal is split because 'a' is a hex digit and would otherwise be read as part of the
    // \xAF escape.
    EXPECT_EQ(chars, "\xC1\xAF" "a");
    // The low byte is the key and the high byte the state it needs: 0x800 for the kana lock, and
    // 0x900 for the lock together with Shift (0x100).
    EXPECT_EQ(VkKeyScan(0xC1), 0x800u | 'A');
    EXPECT_EQ(VkKeyScan(0xAF), 0x900u | 'Z');
}

TEST_F(QueueTest, DoubleByteCharacterComesAsTwoCharsLeadByteFirst) {
    SetFocus(frame);
    Clear();
    plat::HeadlessType("漢");
    Pump();
    auto chars = Entries(WM_CHAR);
    ASSERT_EQ(chars.size(), 2u);
    // Read as unsigned, since bytes above 0x7F in a signed char would be sign-extended and never
    // equal the wParam.
    const unsigned char* k = reinterpret_cast<const unsigned char*>("漢");
    EXPECT_EQ(chars[0].wParam, WPARAM(k[0]));
    EXPECT_EQ(chars[1].wParam, WPARAM(k[1]));
    EXPECT_TRUE(IsDBCSLeadByte(BYTE(chars[0].wParam)));
}

TEST_F(QueueTest, KeyStateFollowsRetrievedMessagesWithToggles) {
    SetFocus(frame);
    plat::HeadlessKeyDown(VK_SHIFT);
    // GetKeyState changes when the key message is retrieved, GetAsyncKeyState as soon as the key
    // goes down. Both mark a held key by the top bit, which makes the result negative.
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);   // not yet retrieved
    EXPECT_LT(GetAsyncKeyState(VK_SHIFT), 0);
    Pump();
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    EXPECT_TRUE(GetKeyState(VK_SHIFT) & 0x8000);
    plat::HeadlessKeyUp(VK_SHIFT);
    // A full press flips the toggle in bit 0, so one press gives 1 and the next gives 0 again.
    plat::HeadlessKey(VK_CAPITAL);
    Pump();
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1);
    plat::HeadlessKey(VK_CAPITAL);
    Pump();
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 0);
}

// A combination typed whole while the program was busy (its release
// already taken in when the key is retrieved) finds its modifiers held; a
// key message posted afterwards finds the state of now.
TEST_F(QueueTest, KeysFindTheModifiersHeldWhenTheyCame) {
    SetFocus(frame);
    const struct {
        unsigned mods;
        int held, free;   // a modifier the key must find down, and one up
    } cases[] = {{plat::ModCtrl, VK_CONTROL, VK_SHIFT}, {plat::ModShift, VK_SHIFT, VK_CONTROL},
                 {plat::ModCtrl | plat::ModAlt, VK_MENU, VK_SHIFT}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mods);
        plat::HeadlessKey(VK_END, c.mods);
        MSG m;
        // No message matches this filter; the call is made for its side effect, so that the
        // release is known before the key is retrieved.
        EXPECT_FALSE(PeekMessage(&m, 0, WM_USER + 1, WM_USER + 1, PM_NOREMOVE));   // takes every event in
        int seen = 0;
        while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
            // Accepts both forms, as a key pressed with Alt can arrive as a system key.
            if ((m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) && m.wParam == VK_END) {
                seen++;
                EXPECT_LT(GetKeyState(c.held), 0);
                EXPECT_GE(GetKeyState(c.free), 0);
            }
        }
        EXPECT_EQ(seen, 1);
        // The loop has retrieved the modifier's release as well, so the state is up again.
        EXPECT_GE(GetKeyState(c.held), 0) << "released after the key";
        // A posted message has no key event behind it, so it must not bring back the modifiers of
        // the earlier VK_END.
        PostMessage(frame, WM_KEYDOWN, VK_END, 1);
        ASSERT_TRUE(PeekMessage(&m, 0, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
        EXPECT_GE(GetKeyState(c.held), 0) << "a posted key";
    }
}

TEST_F(QueueTest, KeyNamesAndMapping) {
    char name[32];
    // The name is looked up by scan code, which belongs in bits 16 to 23 as in a key message's
    // lParam, hence the shift.
    EXPECT_GT(GetKeyNameText(LONG(MapVirtualKey('A', 0)) << 16, name, sizeof name), 0);
    EXPECT_STREQ(name, "A");
    // Bit 24, the extended flag, is the sole difference between the two calls; it tells Delete
    // from the keypad key with the same scan code 0x53.
    GetKeyNameText(0x01530000, name, sizeof name);
    EXPECT_STREQ(name, "Delete");
    GetKeyNameText(0x00530000, name, sizeof name);
    EXPECT_STREQ(name, "Num Del");
    EXPECT_EQ(MapVirtualKey(0x1E, 1), UINT('A'));
    // The high byte 1 means Shift, so '!' is Shift with the 1 key.
    EXPECT_EQ(VkKeyScan('!'), 0x100u | '1');
    EXPECT_EQ(VkKeyScan('a'), UINT('A'));
}

TEST_F(QueueTest, RegisteredMessagesAreSharedByName) {
    UINT a = RegisterWindowMessage("commdlg_help");
    EXPECT_GE(a, 0xC000u);
    // Names are compared without regard to case, so both spellings must give the same number.
    EXPECT_EQ(RegisterWindowMessage("COMMDLG_HELP"), a);
    EXPECT_NE(RegisterWindowMessage("other"), a);
    EXPECT_FALSE(InSendMessage());
}

// The hook procedure has no user pointer, so it reaches the test's vector through this one. The
// vector is a local, so the pointer must be null again before the test returns.
static std::vector<UINT>* filtered = nullptr;
static LRESULT Filter(int code, WPARAM, LPARAM lParam) {
    if (code >= 0 && filtered)
        filtered->push_back(reinterpret_cast<MSG*>(lParam)->message);
    // Zero means the message isn't handled, which is why CallMsgFilter returns false in the test.
    return 0;
}

TEST_F(QueueTest, MessageFilterHookSeesWhatCallMsgFilterGets) {
    std::vector<UINT> seen;
    filtered = &seen;
    HHOOK h = SetWindowsHookEx(WH_MSGFILTER, Filter, 0, GetCurrentTask());
    ASSERT_TRUE(h);
    MSG m = {frame, WM_USER, 0, 0, 0, {0, 0}};
    EXPECT_FALSE(CallMsgFilter(&m, MSGF_DIALOGBOX));
    EXPECT_EQ(seen, std::vector<UINT>{WM_USER});
    EXPECT_TRUE(UnhookWindowsHookEx(h));
    EXPECT_FALSE(UnhookWindowsHookEx(h));
    // With the hook gone the message must not be recorded, so the count stays at 1.
    CallMsgFilter(&m, MSGF_DIALOGBOX);
    EXPECT_EQ(seen.size(), 1u);
    filtered = nullptr;
}

TEST_F(QueueTest, KeyboardHookCanSwallowKeysAndUnknownHooksAreRefused) {
    // Static because the lambda has to pass the handle on but may not capture anything if it is to
    // convert to a plain function pointer.
    static HHOOK kb = 0;
    kb = SetWindowsHookEx(WH_KEYBOARD, [](int code, WPARAM vk, LPARAM lParam) -> LRESULT {
        // A nonzero result drops the key before a window sees it, so no WM_CHAR follows. The check
        // is for 'Q' because virtual key codes of letters are the capitals.
        if (code >= 0 && vk == 'Q')
            return 1;
        return CallNextHookEx(kb, code, vk, lParam);
    }, 0, GetCurrentTask());
    ASSERT_TRUE(kb);
    SetFocus(frame);
    Clear();
    plat::HeadlessType("qw");
    Pump();
    std::string chars;
    for (const Entry& e : Entries(WM_CHAR))
        chars.push_back(char(e.wParam));
    EXPECT_EQ(chars, "w");
    UnhookWindowsHookEx(kb);
    EXPECT_EQ(SetWindowsHookEx(WH_CBT, Filter, 0, 0), 0);
}

// A journal that plays "hi" as key events and removes itself.
static HHOOK journal = 0;
// Index of the event being played. HC_GETNEXT reads it without moving it, as the same event may be
// asked for more than once; only HC_SKIP goes on.
static size_t journalAt = 0;
static const UINT journalKeys[] = {'H', 'H', 'I', 'I'};
static LRESULT Journal(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_GETNEXT) {
        auto* ev = reinterpret_cast<EVENTMSG*>(lParam);
        ev->message = (journalAt % 2 == 0) ? WM_KEYDOWN : WM_KEYUP;
        // The low byte holds the virtual key and the next byte its scan code.
        ev->paramL = journalKeys[journalAt] | (MapVirtualKey(journalKeys[journalAt], 0) << 8);
        ev->paramH = 1;
        ev->time = GetTickCount();
        return 0;
    }
    if (code == HC_SKIP) {
        // The hook is removed as soon as the last event is done; another HC_GETNEXT would read
        // past the end of the four keys.
        if (++journalAt == 4) {
            UnhookWindowsHookEx(journal);
            journal = 0;
        }
        return 0;
    }
    return CallNextHookEx(journal, code, wParam, lParam);
}

TEST_F(QueueTest, JournalPlaybackFeedsTheInputQueue) {
    SetFocus(frame);
    Clear();
    // Has to be reset before the hook is set, because playback may ask for the first event at
    // once.
    journalAt = 0;
    journal = SetWindowsHookEx(WH_JOURNALPLAYBACK, Journal, 0, 0);
    ASSERT_TRUE(journal);
    Pump();
    std::string chars;
    for (const Entry& e : Entries(WM_CHAR))
        chars.push_back(char(e.wParam));
    EXPECT_EQ(chars, "hi");
    EXPECT_EQ(journal, 0);
}

}  // namespace

namespace {

// The notification callback gets no window, so the test leaves the target here before registering.
HWND noticeWindow;

// Turns the end of a task into a posted message that a GetMessage loop can see. The low byte of
// data is the exit code, 5 in the test below.
BOOL PostEnd(WORD id, DWORD data) {
    if (id == NFY_EXITTASK) PostMessage(noticeWindow, WM_USER + 7, 0, LPARAM(data & 0xFF));
    return FALSE;
}

// A program that waits in GetMessage hears of the end of a program it started.
TEST_F(QueueTest, GetMessageDeliversTheEndOfAStartedProgram) {
    noticeWindow = frame;
    ASSERT_TRUE(NotifyRegister(0, PostEnd, NF_NORMAL));
    // Results below 32 are error codes, so the test stops here if the program didn't start.
    ASSERT_GE(WinExec("/bin/sh -c \"exit 5\"", 1), 32u);
    MSG m;
    bool heard = false;
    // GetMessage blocks without a time limit, so the loop goes on until the notice or a quit
    // arrives.
    while (!heard && GetMessage(&m, 0, 0, 0)) {
        if (m.message == WM_USER + 7) {
            heard = true;
            EXPECT_EQ(m.lParam, 5);
        }
        DispatchMessage(&m);
    }
    EXPECT_TRUE(heard);
    NotifyUnRegister(0);
}

}  // namespace

namespace {

// Write end of the pipe, set in the forked child alone.
int endSessionPipe = -1;

// Reports through the pipe at once, since the process is about to be ended by the signal and its
// log would be lost. 'T' stands for a nonzero wParam, a session that really ends.
bool ReportEndSession(HWND, UINT msg, WPARAM wParam, LPARAM, LRESULT* r) {
    if (msg != WM_ENDSESSION)
        return false;
    char c = wParam ? 'T' : 'F';
    if (write(endSessionPipe, &c, 1) != 1) {}
    *r = 0;
    return true;
}

// SIGTERM and SIGHUP end the program as the end of the session did: the
// windows hear WM_ENDSESSION at the loop's next look, then the program ends
// as the signal ends it.  Run in a child process, which the signal ends.
TEST_F(QueueTest, EndSignalEndsTheSessionThenTheProgram) {
    for (int sig : {SIGTERM, SIGHUP}) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        // The child inherits the fixture's frame, which is the window that hears WM_ENDSESSION.
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            endSessionPipe = fds[1];
            TestAnswer() = ReportEndSession;
            plat::EndSessionOnSignals();
            raise(sig);
            // Nothing happens until the loop looks.
            if (write(fds[1], "-", 1) != 1) {}
            MSG m;
            PeekMessage(&m, 0, 0, 0, PM_REMOVE);
            // Reached only if the signal didn't end the process; the exit then fails the
            // WIFSIGNALED check. _exit keeps the child from running the rest of the test program.
            _exit(0);
        }
        // The parent has to close its own write end, or read would never see the end of the pipe
        // and the loop below would hang.
        close(fds[1]);
        std::string heard;
        char c;
        while (read(fds[0], &c, 1) == 1)
            heard += c;
        close(fds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The dash is written after raise and before the queue is looked at, so "-T" proves that
        // the windows heard of the end at the look and not inside the signal.
        EXPECT_EQ(heard, "-T") << sig;
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << sig << " status " << status;
    }
}

}  // namespace

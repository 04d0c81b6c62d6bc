// The program's message queue: posted messages, the quit flag, input (from
// input.cpp), WM_PAINT and WM_TIMER, yielded in that order, as the original
// platform does; sending, dispatching, timers on the layer's clock, hooks,
// and the waiting that modal loops share.
//
// The program is one task with one queue.  SendMessage calls the window
// procedure directly.  WM_PAINT and WM_TIMER are never stored: they are made
// when nothing else is waiting, from the update areas and the timers.
#include "user/wm.h"

#include <algorithm>
#include <deque>
#include <strings.h>
#include <unistd.h>

#include "backend/backend.h"
#include "plat/clock.h"
#include "plat/kernel.h"
#include "plat/remote.h"

namespace plat::wm {
// input.cpp
bool TakeInputMessage(MSG* msg, HWND filter, UINT first, UINT last, bool remove);
void NoteRetrieved(const MSG& msg);
bool RawInputPending();
}  // namespace plat::wm

namespace plat::wm {
namespace {

struct Timer {
    HWND hwnd;
    UINT id;
    UINT elapse;
    TIMERPROC proc;
    uint32_t due;
};

struct Hook {
    HHOOK handle;
    int type;
    HOOKPROC proc;
    bool removed;
};

struct Queue {
    std::deque<MSG> posted;
    bool quit = false;
    int quitCode = 0;
    std::vector<Timer> timers;
    uint32_t firstDue = 0;         // the earliest due time of the timers, when known
    bool firstDueKnown = false;
    UINT nextSystemTimer = 0x7000;
    std::vector<Hook> hooks;
    HHOOK nextHook = 0x6000;
    int hookDepth = 0;
    MSG last = {};
    int modalDepth = 0;
    std::vector<std::string> registered;
};

Queue& Q() {
    static Queue q;
    return q;
}

bool InRange(UINT m, UINT first, UINT last) {
    if (!first && !last)
        return true;
    return m >= first && m <= last;
}

bool WindowMatches(HWND msgWnd, HWND filter) {
    if (!filter)
        return true;
    return msgWnd == filter || IsChild(filter, msgWnd);
}

bool TakePosted(MSG* msg, HWND filter, UINT first, UINT last, bool remove) {
    auto& p = Q().posted;
    for (auto it = p.begin(); it != p.end(); ++it) {
        if (!WindowMatches(it->hwnd, filter) || !InRange(it->message, first, last))
            continue;
        *msg = *it;
        if (remove)
            p.erase(it);
        return true;
    }
    return false;
}

void TimersChanged() { Q().firstDueKnown = false; }

bool TakeTimer(MSG* msg, HWND filter, UINT first, UINT last, bool remove) {
    Queue& q = Q();
    if (q.timers.empty() || !InRange(WM_TIMER, first, last))
        return false;
    uint32_t now = Now();
    // None due: nothing to look through.
    if (!q.firstDueKnown) {
        q.firstDue = q.timers[0].due;
        for (const Timer& t : q.timers)
            if (int32_t(t.due - q.firstDue) < 0)
                q.firstDue = t.due;
        q.firstDueKnown = true;
    }
    if (int32_t(now - q.firstDue) < 0)
        return false;
    Timer* best = nullptr;
    for (Timer& t : Q().timers) {
        if (int32_t(now - t.due) < 0)
            continue;
        if (t.hwnd && !WindowMatches(t.hwnd, filter))
            continue;
        if (!t.hwnd && filter)
            continue;
        if (!best || int32_t(t.due - best->due) < 0)
            best = &t;
    }
    if (!best)
        return false;
    *msg = MSG{best->hwnd, WM_TIMER, best->id, LPARAM(best->proc), now, {0, 0}};
    if (remove) {
        // One message however many periods passed, as timers do not pile up.
        while (int32_t(now - best->due) >= 0)
            best->due += std::max<UINT>(best->elapse, 1);
        TimersChanged();
    }
    return true;
}

int TimerTimeout() {
    uint32_t now = Now();
    int best = -1;
    for (Timer& t : Q().timers) {
        int d = int32_t(t.due - now);
        if (d < 0) d = 0;
        if (best < 0 || d < best)
            best = d;
    }
    return best;
}

}  // namespace

uint32_t Now() {
    Backend* b = CurrentBackend();
    return b && b->now ? b->now() : ClockNow();
}

int ModalDepth() { return Q().modalDepth; }
void ModalEnter() { ++Q().modalDepth; }
void ModalLeave() {
    if (Q().modalDepth > 0)
        --Q().modalDepth;
}

void RemoveMessagesFor(HWND hwnd) {
    auto& p = Q().posted;
    p.erase(std::remove_if(p.begin(), p.end(), [hwnd](const MSG& m) { return m.hwnd == hwnd; }), p.end());
}

void KillTimersOf(HWND hwnd) {
    auto& t = Q().timers;
    t.erase(std::remove_if(t.begin(), t.end(), [hwnd](const Timer& x) { return x.hwnd == hwnd; }), t.end());
    TimersChanged();
}

void ResetQueue() {
    Queue& q = Q();
    q.posted.clear();
    q.quit = false;
    q.timers.clear();
    TimersChanged();
    q.hooks.clear();
    q.modalDepth = 0;
}

// One pass over the sources in their order; remove or only look.
static bool PeekOnce(MSG* msg, HWND filter, UINT first, UINT last, bool remove) {
    Queue& q = Q();
    if (TakePosted(msg, filter, first, last, remove))
        return true;
    if (q.quit && InRange(WM_QUIT, first, last)) {
        *msg = MSG{0, WM_QUIT, WPARAM(q.quitCode), 0, Now(), {0, 0}};
        if (remove)
            q.quit = false;
        return true;
    }
    if (TakeInputMessage(msg, filter, first, last, remove))
        return true;
    if (InRange(WM_PAINT, first, last)) {
        HWND h;
        if (FindPaintWindow(filter, &h)) {
            *msg = MSG{h, WM_PAINT, 0, 0, Now(), {0, 0}};
            return true;
        }
    }
    return TakeTimer(msg, filter, first, last, remove);
}

static bool IsKey(UINT m) { return m == WM_KEYDOWN || m == WM_KEYUP || m == WM_SYSKEYDOWN || m == WM_SYSKEYUP; }

// A signal asked the program to end: every top-level window hears that the
// session ends, as when Windows itself ended, and the program ends.
static void EndSessionIfSignalled() {
    int sig = plat::TakeEndSignal();
    if (!sig)
        return;
    std::vector<HWND> tops = DesktopWindow()->children;
    for (HWND h : tops)
        if (Get(h))
            SendMessage(h, WM_ENDSESSION, TRUE, 0);
    plat::EndBySignal(sig);
}

static bool Peek(MSG* msg, HWND filter, UINT first, UINT last, bool remove) {
    EndSessionIfSignalled();
    CaretTick();
    for (;;) {
        if (!PeekOnce(msg, filter, first, last, remove))
            return false;
        if (!IsKey(msg->message) || !HasHook(WH_KEYBOARD))
            break;
        // A keyboard hook may swallow the key.
        bool called;
        LRESULT r = CallHooks(WH_KEYBOARD, remove ? HC_ACTION : HC_NOREMOVE, msg->wParam, msg->lParam, &called);
        if (!r)
            break;
        if (!remove) {
            MSG drop;
            PeekOnce(&drop, filter, first, last, true);
        }
    }
    if (remove && HasHook(WH_GETMESSAGE)) {
        bool called;
        CallHooks(WH_GETMESSAGE, HC_ACTION, 0, LPARAM(msg), &called);
    }
    POINT p;
    CursorPos(&p);
    if (msg->message != WM_PAINT && msg->message != WM_TIMER && msg->message != WM_QUIT &&
        !(msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST) &&
        !(msg->message >= WM_MOUSEFIRST && msg->message <= WM_MOUSELAST) &&
        !(msg->message >= WM_NCMOUSEMOVE && msg->message <= WM_NCMBUTTONDBLCLK))
        msg->pt = p;
    if (remove) {
        Q().last = *msg;
        NoteRetrieved(*msg);
    }
    return true;
}

// Waits for something to arrive.  False when nothing ever will (the
// headless backend ran out of input).
static bool Wait() {
    PresentAll();
    if (plat::PollTaskExits())
        return true;
    if (plat::PollRemote())
        return true;
    Backend* b = CurrentBackend();
    int timeout = TimerTimeout();
    // The end of a started program, and a request of another program, are
    // seen only by looking for them.
    if ((plat::TasksRunning() || plat::RemoteListening()) && (timeout < 0 || timeout > 100))
        timeout = 100;
    uint32_t caret = CaretNextTick();
    if (caret) {
        int d = int32_t(caret - Now());
        if (d < 0) d = 0;
        if (timeout < 0 || d < timeout)
            timeout = d;
    }
    bool got = b->waitEvents(timeout == 0 ? 1 : timeout);
    if (!got && b == HeadlessBackend() && plat::TasksRunning()) {
        // A started program runs in real time even on the virtual clock.
        usleep(10000);
        return true;
    }
    if (!got && b == HeadlessBackend()) {
        // The test's callback may have posted or sent something instead.
        MSG m;
        return PeekOnce(&m, 0, 0, 0, false);
    }
    return true;
}

bool ModalGetMessage(MSG* msg, bool* cancelled) {
    if (cancelled)
        *cancelled = false;
    for (;;) {
        if (Peek(msg, 0, 0, 0, true)) {
            if (msg->message == WM_QUIT) {
                PostQuitMessage(int(msg->wParam));
                return false;
            }
            return true;
        }
        if (!Wait()) {
            if (cancelled)
                *cancelled = true;
            return false;
        }
    }
}

LRESULT CallHooks(int type, int code, WPARAM wParam, LPARAM lParam, bool* called) {
    Queue& q = Q();
    if (called)
        *called = false;
    for (size_t i = q.hooks.size(); i-- > 0;) {
        if (q.hooks[i].type != type || q.hooks[i].removed)
            continue;
        if (called)
            *called = true;
        HOOKPROC proc = q.hooks[i].proc;
        ++q.hookDepth;
        LRESULT r = proc(code, wParam, lParam);
        --q.hookDepth;
        if (!q.hookDepth)
            q.hooks.erase(std::remove_if(q.hooks.begin(), q.hooks.end(), [](const Hook& h) { return h.removed; }),
                          q.hooks.end());
        return r;
    }
    return 0;
}

bool HasHook(int type) {
    for (const Hook& h : Q().hooks)
        if (h.type == type && !h.removed)
            return true;
    return false;
}

}  // namespace plat::wm

using namespace plat::wm;

// ---------------------------------------------------------------- sending

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (hwnd == HWND_BROADCAST) {
        std::vector<HWND> tops = DesktopWindow()->children;
        for (HWND h : tops)
            if (Get(h))
                SendMessage(h, msg, wParam, lParam);
        return 0;
    }
    Window* w = Get(hwnd);
    if (!w || !w->proc)
        return 0;
    return w->proc(hwnd, msg, wParam, lParam);
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (hwnd == HWND_BROADCAST) {
        for (HWND h : DesktopWindow()->children)
            PostMessage(h, msg, wParam, lParam);
        return TRUE;
    }
    if (hwnd && !Get(hwnd))
        return FALSE;
    auto& p = Q().posted;
    if (p.size() >= 8192)
        return FALSE;    // a full queue refuses, as the original's fixed queue did
    POINT pt;
    CursorPos(&pt);
    p.push_back(MSG{hwnd, msg, wParam, lParam, Now(), pt});
    return TRUE;
}

BOOL PostAppMessage(HTASK, UINT msg, WPARAM wParam, LPARAM lParam) { return PostMessage(0, msg, wParam, lParam); }

void PostQuitMessage(int exitCode) {
    Q().quit = true;
    Q().quitCode = exitCode;
}

BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT flags) {
    // Input turned into messages during a look may have posted more.
    const bool hadInput = RawInputPending();
    if (!msg)
        return FALSE;
    // A long run that only peeks (a macro's abort poll) still answers
    // other programs, when it asked to.
    plat::PollRemoteFromPeek();
    if (Peek(msg, hwnd, first, last, flags & PM_REMOVE))
        return TRUE;
    // Nothing waiting: let the backend hand over what it has, then look
    // again if anything may have come.
    PresentAll();
    const bool ended = plat::PollTaskExits() > 0;
    if (!plat::CurrentBackend()->waitEvents(0) && !ended && !hadInput)
        return FALSE;
    return Peek(msg, hwnd, first, last, flags & PM_REMOVE) ? TRUE : FALSE;
}

BOOL GetMessage(LPMSG msg, HWND hwnd, UINT first, UINT last) {
    if (!msg)
        return FALSE;
    for (;;) {
        if (Peek(msg, hwnd, first, last, true))
            return msg->message != WM_QUIT;
        if (!Wait()) {
            // No input will come: the program's loop ends as if told to quit.
            *msg = MSG{0, WM_QUIT, 0, 0, Now(), {0, 0}};
            Q().quit = false;
            return FALSE;
        }
    }
}

BOOL WaitMessage() {
    MSG m;
    if (Peek(&m, 0, 0, 0, false))
        return TRUE;
    Wait();
    return TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
    if (!msg)
        return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        TIMERPROC proc = TIMERPROC(msg->lParam);
        proc(msg->hwnd, WM_TIMER, UINT(msg->wParam), Now());
        return 0;
    }
    Window* w = Get(msg->hwnd);
    if (!w)
        return 0;
    if (msg->message == WM_PAINT) {
        if (PaintedAsIcon(w))
            return 0;
        // The frame is drawn first, whether or not the window calls BeginPaint.
        if (w->frameNeeded) {
            w->frameNeeded = false;
            SendMessage(msg->hwnd, WM_NCPAINT, 1, 0);
            if (!Get(msg->hwnd))
                return 0;
        }
        LRESULT r = SendMessage(msg->hwnd, WM_PAINT, 0, 0);
        if (Window* after = Get(msg->hwnd))
            after->internalPaint = false;
        return r;
    }
    return SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

UINT RegisterWindowMessage(LPCSTR name) {
    if (!name || !*name)
        return 0;
    auto& r = Q().registered;
    for (size_t i = 0; i < r.size(); ++i)
        if (strcasecmp(r[i].c_str(), name) == 0)
            return UINT(WM_REGISTERED_FIRST + i);
    if (r.size() >= 0x3FFF)
        return 0;
    r.push_back(name);
    return UINT(WM_REGISTERED_FIRST + r.size() - 1);
}

BOOL InSendMessage() { return FALSE; }
void ReplyMessage(LRESULT) {}
LONG GetMessageTime() { return LONG(Q().last.time); }
DWORD GetMessagePos() { return DWORD(MAKELONG(Q().last.pt.x, Q().last.pt.y)); }
LPARAM GetMessageExtraInfo() { return 0; }

DWORD GetQueueStatus(UINT flags) {
    DWORD status = 0;
    MSG m;
    if (!Q().posted.empty()) status |= QS_POSTMESSAGE;
    // Looking converts raw input into messages, which takes the key state
    // with it: only what was asked for is looked at.
    if ((flags & QS_KEY) && (RawInputPending() || TakeInputMessage(&m, 0, WM_KEYFIRST, WM_KEYLAST, false)))
        status |= QS_KEY;
    if ((flags & (QS_MOUSEBUTTON | QS_MOUSEMOVE)) && TakeInputMessage(&m, 0, WM_MOUSEFIRST, WM_MOUSELAST, false))
        status |= QS_MOUSEBUTTON;
    HWND h;
    if (FindPaintWindow(0, &h)) status |= QS_PAINT;
    if (TakeTimer(&m, 0, 0, 0, false)) status |= QS_TIMER;
    return (status & flags) << 16 | (status & flags);
}

BOOL GetInputState() {
    MSG m;
    return RawInputPending() || TakeInputMessage(&m, 0, WM_KEYFIRST, WM_KEYLAST, false) ||
           TakeInputMessage(&m, 0, WM_MOUSEFIRST + 1, WM_MOUSELAST, false);
}

BOOL ExitWindows(DWORD, UINT) {
    // Ask every top-level window, then tell them the outcome.
    std::vector<HWND> tops = DesktopWindow()->children;
    bool ok = true;
    for (HWND h : tops)
        if (Get(h) && !SendMessage(h, WM_QUERYENDSESSION, 0, 0)) {
            ok = false;
            break;
        }
    for (HWND h : tops)
        if (Get(h))
            SendMessage(h, WM_ENDSESSION, ok, 0);
    return FALSE;
}

// ---------------------------------------------------------------- timers

UINT SetTimer(HWND hwnd, UINT id, UINT elapse, TIMERPROC proc) {
    if (hwnd && !Get(hwnd))
        return 0;
    Queue& q = Q();
    if (elapse == 0)
        elapse = 1;
    if (!hwnd) {
        id = ++q.nextSystemTimer;
        if (q.nextSystemTimer > 0x7FFF)
            q.nextSystemTimer = 0x7000;
    }
    uint32_t due = Now() + elapse;
    TimersChanged();
    for (Timer& t : q.timers)
        if (t.hwnd == hwnd && t.id == id && hwnd) {
            t.elapse = elapse;
            t.proc = proc;
            t.due = due;
            return id ? id : 1;
        }
    if (q.timers.size() >= 32 * 16)
        return 0;
    q.timers.push_back(Timer{hwnd, id, elapse, proc, due});
    return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT id) {
    auto& t = Q().timers;
    auto it = std::find_if(t.begin(), t.end(), [&](const Timer& x) { return x.hwnd == hwnd && x.id == id; });
    if (it == t.end())
        return FALSE;
    t.erase(it);
    TimersChanged();
    return TRUE;
}

// ---------------------------------------------------------------- hooks

HHOOK SetWindowsHookEx(int type, HOOKPROC proc, HINSTANCE, HTASK) {
    if (!proc)
        return 0;
    // The hooks this layer calls; others are refused rather than never called.
    if (type != WH_MSGFILTER && type != WH_SYSMSGFILTER && type != WH_JOURNALPLAYBACK && type != WH_KEYBOARD &&
        type != WH_GETMESSAGE)
        return 0;
    Queue& q = Q();
    HHOOK h = q.nextHook++;
    if (q.nextHook >= 0x6F00)
        q.nextHook = 0x6000;
    q.hooks.push_back(Hook{h, type, proc, false});
    return h;
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
    Queue& q = Q();
    for (Hook& h : q.hooks)
        if (h.handle == hook && !h.removed) {
            h.removed = true;
            if (!q.hookDepth)
                q.hooks.erase(std::remove_if(q.hooks.begin(), q.hooks.end(), [](const Hook& x) { return x.removed; }),
                              q.hooks.end());
            return TRUE;
        }
    return FALSE;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) {
    Queue& q = Q();
    // The hooks after this one in the chain (newer hooks come first).
    size_t i = q.hooks.size();
    int type = 0;
    bool found = false;
    while (i-- > 0)
        if (q.hooks[i].handle == hook) {
            type = q.hooks[i].type;
            found = true;
            break;
        }
    if (!found)
        return 0;
    while (i-- > 0) {
        if (q.hooks[i].type != type || q.hooks[i].removed)
            continue;
        ++q.hookDepth;
        LRESULT r = q.hooks[i].proc(code, wParam, lParam);
        --q.hookDepth;
        return r;
    }
    return 0;
}

BOOL CallMsgFilter(LPMSG msg, int code) {
    if (!msg)
        return FALSE;
    bool called;
    LRESULT r = CallHooks(WH_SYSMSGFILTER, code, 0, LPARAM(msg), &called);
    if (called && r)
        return TRUE;
    r = CallHooks(WH_MSGFILTER, code, 0, LPARAM(msg), &called);
    return called && r ? TRUE : FALSE;
}

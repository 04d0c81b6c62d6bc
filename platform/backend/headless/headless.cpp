// The headless backend: surfaces in memory, a virtual clock that only tests
// move, input injected as a person makes it, and a callback that runs
// whenever the layer waits for input, so a test can answer what is up.
#include "plat/headless.h"

#include <cstring>

#include "backend/backend.h"
#include "gdi/surface.h"
#include "plat/clock.h"
#include "plat/desktop.h"
#include "plat/drawlog.h"
#include "plat/unicode.h"
#include "user/wm.h"

namespace plat {
namespace {

// Stands in for a screen, a person and a clock so that tests run without a display. Injected keys
// and mouse actions become InputEvents that go through Post to the core's queue. When the core
// waits for input, WaitEvents runs the test's callback, which can inject more or move the clock.
// The state is global, so a test starts with HeadlessUse, which selects this backend and clears
// what came before.
uint32_t clockMs = 0;
std::function<void()> modalCallback;
// Set while the callback runs, so a wait started from inside it returns at once and does not call
// it again.
bool inCallback = false;
std::string clipboardText;
// Tells an empty text on the clipboard from no text at all.
bool clipboardHas = false;
int clipboardReplaced = 0;
// Counts posted events. Only differences matter, so it is not reset between tests.
unsigned long injected = 0;

uint32_t VirtualNow() { return clockMs; }

bool Open() { return true; }
void Close() {}
void CreateTopLevel(HWND, RECT, bool, const char*) {}
void DestroyTopLevel(HWND) {}
void PlaceTopLevel(HWND, RECT) {}
void ShowTopLevel(HWND, bool, bool) {}
void SetTitle(HWND, const char*) {}
// The latest presents, for tests that ask; bounded for runs that never do.
std::vector<HeadlessPresent> presents;
void Present(HWND hwnd, Surface*, RECT dirty) {
    // Dropping the older half in one go keeps the cost low: at 4096 entries the newest 2048 stay.
    if (presents.size() >= 4096)
        presents.erase(presents.begin(), presents.begin() + 2048);
    presents.push_back({hwnd, dirty});
}

// A poll (timeout 0) finds nothing: injected input is already in the queue.
// A real wait runs the test's callback, which plays the person.
bool WaitEvents(int timeoutMs) {
    if (timeoutMs == 0 || !modalCallback || inCallback)
        return false;
    unsigned long before = injected;
    uint32_t clockBefore = clockMs;
    inCallback = true;
    // A copy is called, so the callback may install another one while it is running.
    std::function<void()> cb = modalCallback;
    cb();
    inCallback = false;
    // Moving the clock counts as news too, since a timer may have come due; otherwise the wait
    // reports that nothing came.
    return injected != before || clockMs != clockBefore;
}

uint32_t Now() { return clockMs; }

bool SetClipboard(const std::string& sjis) {
    clipboardText = sjis;
    clipboardHas = true;
    clipboardReplaced = 0;
    return true;
}

int ClipboardReplaced() { return clipboardReplaced; }

bool GetClipboard(std::string* sjis) {
    // The caller's string is left untouched when there is no text.
    if (!clipboardHas)
        return false;
    *sjis = clipboardText;
    return true;
}

void SetCursorShape(int) {}
void Beep(unsigned) {}

std::vector<ForeignWindow> foreignWindows;
uint32_t activeForeign;
std::vector<std::pair<unsigned, bool>> foreignKeys;

void ForeignList(std::vector<ForeignWindow>* out) { *out = foreignWindows; }
bool ActivateForeign(uint32_t id) {
    activeForeign = id;
    return true;
}
bool SendForeignKey(unsigned vk, bool down) {
    foreignKeys.push_back({vk, down});
    return true;
}

// The values are matched to the fields of Backend by position, so a new field there needs its
// place here. The null entries are raising a window, the input method and the keyboard layout; the
// last falls back to the 106-key board.
Backend headless = {
    "headless", Open, Close, CreateTopLevel, DestroyTopLevel, PlaceTopLevel, ShowTopLevel, SetTitle, Present,
    WaitEvents, Now, SetClipboard, GetClipboard, SetCursorShape, Beep, ForeignList, ActivateForeign, SendForeignKey,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, ClipboardReplaced, nullptr, nullptr,
};

void Post(const InputEvent& e) {
    ++injected;
    PostInputEvent(e);
}

InputEvent Key(InputEvent::Kind kind, unsigned vk) {
    InputEvent e{};
    e.kind = kind;
    e.virtualKey = vk;
    // Keys go to the window that is active when the event is made.
    e.window = GetActiveWindow();
    return e;
}

// Releases run in the opposite order to presses, so the keys nest as they do when a person holds
// them.
void Mods(unsigned mods, bool down) {
    auto k = down ? InputEvent::KeyDown : InputEvent::KeyUp;
    if (down) {
        if (mods & ModShift) Post(Key(k, VK_SHIFT));
        if (mods & ModCtrl) Post(Key(k, VK_CONTROL));
        if (mods & ModAlt) Post(Key(k, VK_MENU));
    } else {
        if (mods & ModAlt) Post(Key(k, VK_MENU));
        if (mods & ModCtrl) Post(Key(k, VK_CONTROL));
        if (mods & ModShift) Post(Key(k, VK_SHIFT));
    }
}

InputEvent Mouse(InputEvent::Kind kind, HWND hwnd, int x, int y, unsigned button) {
    POINT p = {x, y};
    // Tests give client coordinates, but events carry screen ones: 10, 5 in a window whose client
    // area starts at 100, 200 becomes 110, 205.
    ClientToScreen(hwnd, &p);
    InputEvent e{};
    e.kind = kind;
    e.window = hwnd;
    e.x = p.x;
    e.y = p.y;
    e.button = button;
    return e;
}

}  // namespace

Backend* HeadlessBackend() { return &headless; }

void HeadlessUse() {
    SelectBackend(&headless);
    // The layer reads the virtual clock from here on, and advances it through the same function
    // the tests use.
    SetClockSource(VirtualNow);
    SetClockAdvance(HeadlessAdvance);
    // Whatever a previous test left goes away first.
    for (HWND h : wm::DesktopWindow()->children)
        DestroyWindow(h);
    std::vector<HWND> rest = wm::DesktopWindow()->children;
    for (HWND h : rest)
        DestroyWindow(h);
    // Comes after the windows are gone, so messages from their destruction do not reach the next
    // test.
    wm::ResetQueue();
    wm::ResetInput();
    wm::ResetPaint();
    clockMs = 0;
    modalCallback = nullptr;
    clipboardHas = false;
    clipboardText.clear();
    clipboardReplaced = 0;
    presents.clear();
    foreignWindows.clear();
    activeForeign = 0;
    foreignKeys.clear();
}

void HeadlessSetForeignWindows(const std::vector<ForeignWindow>& windows) { foreignWindows = windows; }
uint32_t HeadlessActiveForeignWindow() { return activeForeign; }
std::vector<std::pair<unsigned, bool>> HeadlessForeignKeys() { return foreignKeys; }

std::vector<HeadlessPresent> HeadlessTakePresents() {
    std::vector<HeadlessPresent> out;
    // The swap hands over the list and leaves it empty, so each present is reported once.
    out.swap(presents);
    return out;
}

uint32_t HeadlessNow() { return clockMs; }
void HeadlessAdvance(uint32_t ms) { clockMs += ms; }

void HeadlessKeyDown(unsigned vk) { Post(Key(InputEvent::KeyDown, vk)); }
void HeadlessKeyUp(unsigned vk) { Post(Key(InputEvent::KeyUp, vk)); }

void HeadlessKey(unsigned vk, unsigned mods) {
    Mods(mods, true);
    Post(Key(InputEvent::KeyDown, vk));
    Post(Key(InputEvent::KeyUp, vk));
    Mods(mods, false);
}

// Types the text as keystrokes where the keyboard has a key for the character and as Char events
// elsewhere. Null types nothing.
void HeadlessType(const char* sjis) {
    if (!sjis)
        return;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(sjis); *p; ++p) {
        // A double-byte character goes out as one event with both bytes: 82 A0 is a single Char. A
        // lead byte at the very end has no partner and is handled as a single byte.
        if (IsDBCSLeadByte(*p) && p[1]) {
            InputEvent e = Key(InputEvent::Char, 0);
            e.text = std::string(reinterpret_cast<const char*>(p), 2);
            Post(e);
            // Skips the trail byte; the loop's own step then moves to the next character.
            ++p;
            continue;
        }
        UINT scan = VkKeyScan(*p);
        if (scan == 0xFFFF || (scan & 0x800)) {
            // Kana, and characters no key gives, arrive as typed characters.
            InputEvent e = Key(InputEvent::Char, 0);
            e.text = std::string(1, char(*p));
            Post(e);
            continue;
        }
        // The high byte holds the shift state, bit 0 for Shift and bit 1 for Ctrl. An 'A' scans as
        // 0x141: key 0x41 with Shift.
        unsigned mods = ((scan >> 8) & 1 ? unsigned(ModShift) : 0u) | ((scan >> 8) & 2 ? unsigned(ModCtrl) : 0u);
        HeadlessKey(scan & 0xFF, mods);
    }
}

void HeadlessMouseMove(HWND hwnd, int x, int y, unsigned mods) {
    Mods(mods, true);
    Post(Mouse(InputEvent::MouseMove, hwnd, x, y, 0));
    Mods(mods, false);
}

// The pointer is moved to the spot before the press, as a real mouse would be. The modifiers are
// let go again while the button is still down; HeadlessDrag holds them to the end.
void HeadlessButtonDown(HWND hwnd, int x, int y, unsigned button, unsigned mods) {
    Mods(mods, true);
    Post(Mouse(InputEvent::MouseMove, hwnd, x, y, 0));
    Post(Mouse(InputEvent::ButtonDown, hwnd, x, y, button));
    Mods(mods, false);
}

void HeadlessButtonUp(HWND hwnd, int x, int y, unsigned button, unsigned mods) {
    Mods(mods, true);
    Post(Mouse(InputEvent::MouseMove, hwnd, x, y, 0));
    Post(Mouse(InputEvent::ButtonUp, hwnd, x, y, button));
    Mods(mods, false);
}

void HeadlessClick(HWND hwnd, int x, int y, unsigned button, unsigned mods) {
    Mods(mods, true);
    Post(Mouse(InputEvent::MouseMove, hwnd, x, y, 0));
    Post(Mouse(InputEvent::ButtonDown, hwnd, x, y, button));
    Post(Mouse(InputEvent::ButtonUp, hwnd, x, y, button));
    Mods(mods, false);
}

void HeadlessDoubleClick(HWND hwnd, int x, int y, unsigned button, unsigned mods) {
    Mods(mods, true);
    Post(Mouse(InputEvent::MouseMove, hwnd, x, y, 0));
    // Both clicks land on the same point, and nothing here moves the virtual clock between them.
    for (int i = 0; i < 2; ++i) {
        Post(Mouse(InputEvent::ButtonDown, hwnd, x, y, button));
        Post(Mouse(InputEvent::ButtonUp, hwnd, x, y, button));
    }
    Mods(mods, false);
}

void HeadlessDrag(HWND hwnd, int x0, int y0, int x1, int y1, unsigned button, unsigned mods) {
    Mods(mods, true);
    Post(Mouse(InputEvent::MouseMove, hwnd, x0, y0, 0));
    Post(Mouse(InputEvent::ButtonDown, hwnd, x0, y0, button));
    constexpr int Steps = 4;
    // Multiplying before dividing keeps the steps even and makes the last one exact: from 10 to 50
    // the moves go to 20, 30, 40 and 50.
    for (int i = 1; i <= Steps; ++i)
        Post(Mouse(InputEvent::MouseMove, hwnd, x0 + (x1 - x0) * i / Steps, y0 + (y1 - y0) * i / Steps, 0));
    Post(Mouse(InputEvent::ButtonUp, hwnd, x1, y1, button));
    Mods(mods, false);
}

void HeadlessDropFiles(HWND hwnd, const std::vector<std::string>& paths, int x, int y) {
    InputEvent e = Mouse(InputEvent::DropFiles, hwnd, x, y, 0);
    for (const std::string& p : paths) {
        e.text += p;
        // Each path is closed by a NUL, the last one included: "a" and "b" give "a\0b\0".
        e.text.push_back('\0');
    }
    Post(e);
}

void HeadlessImeString(const char* sjis) {
    InputEvent e = Key(InputEvent::ImeString, 0);
    e.text = sjis ? sjis : "";
    Post(e);
}

void HeadlessCloseRequest(HWND hwnd) {
    InputEvent e{};
    // Only asks for closing through the queue, so the window's own handling decides what happens.
    e.kind = InputEvent::Close;
    e.window = hwnd;
    Post(e);
}

// An empty function turns waits back into plain polls that find nothing.
void HeadlessSetModalCallback(std::function<void()> callback) { modalCallback = std::move(callback); }

int HeadlessModalDepth() { return wm::ModalDepth(); }

std::vector<HeadlessWindow> HeadlessListWindows() {
    std::vector<HeadlessWindow> out;
    for (HWND h : wm::AllWindows()) {
        wm::Window* w = wm::Get(h);
        if (!w)
            continue;
        HeadlessWindow info;
        info.hwnd = h;
        // The parent is reported for child windows only; other windows show 0 here.
        info.parent = (w->style & WS_CHILD) ? w->parent : 0;
        info.className = w->cls->name;
        info.title = w->text;
        info.rect = wm::ScreenWindowRect(w);
        info.visible = wm::IsVisibleChain(w);
        out.push_back(info);
    }
    return out;
}

// Writes the window's part of its top-level window's surface, so a child can be pictured alone.
// False when there is no such window, path or surface, or when the window lies wholly outside the
// surface.
bool HeadlessWritePng(HWND hwnd, const char* path) {
    wm::Window* w = wm::Get(hwnd);
    if (!w || !path)
        return false;
    wm::Window* top = wm::TopLevelOf(w);
    if (!top || !top->surface || !top->surface->pixels)
        return false;
    // Brings the surface up to date before it is copied.
    wm::PresentAll();
    RECT r = wm::ScreenWindowRect(w);
    POINT t = wm::WindowOrigin(top);
    // Screen coordinates become positions in the surface, whose origin is the top-level window's
    // corner.
    OffsetRect(&r, -t.x, -t.y);
    RECT bounds = {0, 0, top->surface->width, top->surface->height};
    RECT part;
    if (!IntersectRect(&part, &r, &bounds))
        return false;
    Surface copy;
    copy.width = part.right - part.left;
    copy.height = part.bottom - part.top;
    std::vector<uint32_t> pixels(size_t(copy.width) * size_t(copy.height));
    // Copied row by row because the two widths differ: rows in the copy are packed, while those of
    // the source are a full surface width apart.
    for (int y = 0; y < copy.height; ++y)
        std::memcpy(&pixels[size_t(y) * size_t(copy.width)],
                    &top->surface->pixels[size_t(part.top + y) * size_t(top->surface->width) + size_t(part.left)],
                    size_t(copy.width) * sizeof(uint32_t));
    // The copy only points into the vector, which must live until WritePng has returned.
    copy.pixels = pixels.data();
    return WritePng(&copy, path);
}

std::string HeadlessClipboardText() { return clipboardHas ? clipboardText : std::string(); }

void HeadlessSetClipboardText(const std::string& sjis) {
    clipboardText = sjis;
    clipboardHas = true;
    clipboardReplaced = 0;
}

void HeadlessSetClipboardUtf8(const std::string& utf8) {
    std::string crlf;
    for (char ch : utf8) {
        // Clipboard text uses CR LF line ends, so "a\nb" becomes "a\r\nb" before conversion.
        if (ch == '\n') crlf += '\r';
        crlf += ch;
    }
    // Keeps the number of characters that had no Shift-JIS counterpart, for ClipboardReplaced to
    // report.
    clipboardReplaced = Utf8ToSjisReplacing(crlf, &clipboardText);
    clipboardHas = true;
}

bool HeadlessCaret(HWND* owner, RECT* rect, int* hideCount, bool* drawn) {
    HWND o = 0;
    bool d = false;
    RECT r = {};
    // Results are gathered in locals first, so a caller may pass null for whatever it does not
    // need.
    int count = wm::CaretHideCount(&o, &d, &r);
    if (owner) *owner = o;
    if (rect) *rect = r;
    if (hideCount) *hideCount = count;
    if (drawn) *drawn = d;
    return o != 0;
}

}  // namespace plat

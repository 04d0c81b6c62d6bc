// The headless backend as tests drive it: a virtual clock, input made as a
// person makes it, a callback for modal loops, the list of windows and PNG
// dumps.  Input goes into the layer's input queue exactly as a display's
// events would, so it is seen by the next GetMessage/PeekMessage.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#include "win/types.h"

namespace plat {

// Chooses and opens the headless backend; resets its clock to 0 and drops
// pending injected input.  Safe to call again between tests.
void HeadlessUse();

// The virtual clock, in milliseconds.  Advancing it lets timers fire and
// the caret blink at the next message retrieval.
uint32_t HeadlessNow();
void HeadlessAdvance(uint32_t ms);

// Modifier keys held around an injected key or click.
enum HeadlessMods : unsigned { ModNone = 0, ModShift = 1, ModCtrl = 2, ModAlt = 4 };

void HeadlessKeyDown(unsigned virtualKey);
void HeadlessKeyUp(unsigned virtualKey);
// Presses and releases a key with the modifiers held (each modifier goes
// down before the key and up after it).
void HeadlessKey(unsigned virtualKey, unsigned mods = ModNone);
// Types Shift-JIS text: each character as its key (letters, digits and
// punctuation by their keys with Shift as needed; other characters, double-
// byte ones included, arrive as typed characters).
void HeadlessType(const char* sjis);

// Mouse, at client coordinates of hwnd.  button: 1 left, 2 right, 3 middle.
void HeadlessMouseMove(HWND hwnd, int x, int y, unsigned mods = ModNone);
void HeadlessButtonDown(HWND hwnd, int x, int y, unsigned button = 1, unsigned mods = ModNone);
void HeadlessButtonUp(HWND hwnd, int x, int y, unsigned button = 1, unsigned mods = ModNone);
void HeadlessClick(HWND hwnd, int x, int y, unsigned button = 1, unsigned mods = ModNone);
void HeadlessDoubleClick(HWND hwnd, int x, int y, unsigned button = 1, unsigned mods = ModNone);
void HeadlessDrag(HWND hwnd, int x0, int y0, int x1, int y1, unsigned button = 1,
                  unsigned mods = ModNone);

// Files dropped from the desktop at client coordinates of hwnd.
void HeadlessDropFiles(HWND hwnd, const std::vector<std::string>& paths, int x = 0, int y = 0);
// A string the input method finished (Shift-JIS), to the focus window.
void HeadlessImeString(const char* sjis);
// Where the program last put the input method's conversion window: the
// point it gave (client pixels of the window it named) and the MCW_ style.
POINT HeadlessImeConversionPoint(UINT* style);
// The desktop asks the top-level window to close.
void HeadlessCloseRequest(HWND hwnd);

// Called whenever a modal loop (dialog, message box, menu, TrackPopupMenu)
// waits for input and none is pending.  It should inject input; when it
// injects none, the loop is cancelled (as by Esc) so a test cannot hang.
void HeadlessSetModalCallback(std::function<void()> callback);

// Whether a modal loop of the layer is running now, and its nesting depth.
int HeadlessModalDepth();

struct HeadlessWindow {
    HWND hwnd;
    HWND parent;
    std::string className;
    std::string title;     // Shift-JIS
    RECT rect;             // screen coordinates
    bool visible;          // the window and all its parents are visible
};
std::vector<HeadlessWindow> HeadlessListWindows();

// Writes what the window shows (its part of its top-level surface) as PNG.
bool HeadlessWritePng(HWND hwnd, const char* path);

// What the layer handed the screen since the last call, oldest first: the
// top-level window and the rectangle of its surface put on the screen.
struct HeadlessPresent {
    HWND window;
    RECT rect;
};
std::vector<HeadlessPresent> HeadlessTakePresents();

// The caret: its owner (false when there is none), its rectangle in the
// owner's client coordinates, its hide count and whether it shows now.
bool HeadlessCaret(HWND* owner, RECT* rect, int* hideCount, bool* drawn);

// Text the backend's clipboard end holds (Shift-JIS).
std::string HeadlessClipboardText();
void HeadlessSetClipboardText(const std::string& sjis);
// Text another program put there in UTF-8, taken in as the X11 backend
// takes it (a character without a Shift-JIS counterpart becomes 〓).
void HeadlessSetClipboardUtf8(const std::string& utf8);

// The files sndPlaySound was asked to play, in order, with their flags.
struct HeadlessSound {
    std::string file;
    unsigned flags = 0;
};
std::vector<HeadlessSound> HeadlessSounds();

// The last help request made through WinHelp: file, command and data.
struct HeadlessHelpRequest {
    std::string file;
    unsigned command = 0;
    uint32_t data = 0;  // the context number
    std::string key;    // the keyword of HELP_PARTIALKEY
    std::string target; // the page and anchor opened for a help file of our own
};
HeadlessHelpRequest HeadlessLastHelp();

}  // namespace plat

// Shared by the modules of the X11 backend: the display connection, the X
// windows of the layer's top-level windows, and the translation of keys.
#pragma once

// The layer's headers come before X's: X defines Expose and the like as
// macros, which would rename the layer's event kinds.
#include <map>
#include <string>
#include "backend/backend.h"
#include "backend/x11/x11test.h"
#include "plat/desktop.h"

namespace plat::x11 {
constexpr InputEvent::Kind ExposeEvent = InputEvent::Expose;
}

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

namespace plat::x11 {

// A picture of a window's size in memory shared with the X server (MIT-SHM):
// the changed part of a surface is copied into it and put from there, so the
// pixels do not travel through the connection.
struct SharedImage {
    XShmSegmentInfo* segment = nullptr;   // where the image points: kept in one place
    XImage* image = nullptr;
};

struct TopLevel {
    Window window = 0;
    RECT rect = {0, 0, 0, 0};   // where the layer placed it, screen coordinates
    bool framed = false;
    bool mapped = false;
    // The request that last moved or sized it: events older than it report
    // a size the layer has already left.
    unsigned long placeSerial = 0;
    SharedImage shared;
};

struct Display_ {
    ::Display* display = nullptr;
    int screen = 0;
    Visual* visual = nullptr;
    int depth = 0;
    GC gc = nullptr;
    Window helper = 0;            // owns the selection, receives conversions
    Atom protocols = 0, deleteWindow = 0, clipboard = 0, utf8 = 0, targets = 0, text = 0,
         netWmName = 0, property = 0, motifHints = 0, incr = 0;
    Cursor cursor = 0;
    // Cursors of the cursor font, made once each: making one loads the
    // cursor theme.  The shown one may be one of these.
    std::map<unsigned, Cursor> fontCursors;
    bool shm = false;             // the server takes shared-memory pictures
    int errors = 0;               // X errors seen (counted, otherwise ignored)
    std::map<HWND, TopLevel> windows;
};

Display_& X();
HWND WindowOf(Window w);

// keys.cpp: an X key event as the virtual key of the original platform
// and the Shift-JIS text it types (empty when it types nothing).
void TranslateKey(XKeyEvent* event, unsigned* virtualKey, bool* extended, std::string* sjis);

// keys.cpp: the keysym of a virtual key (0 when none).
KeySym KeysymOfVirtualKey(unsigned virtualKey);
// keys.cpp: VkKeyScan by the server's keyboard layout; the character a
// virtual key types with or without Shift (-1: none of ASCII); the key code
// of a virtual key (0 when none).
unsigned KeyScanOfLayout(unsigned char ch);
int KeyCharOfLayout(unsigned virtualKey, bool shift);
unsigned KeycodeOfVirtualKey(unsigned virtualKey);

// desktop.cpp: other programs' windows and keys for them.
void ForeignWindowsOf(std::vector<ForeignWindow>* out);
bool ActivateForeign(uint32_t id);
bool SendForeignKeyEvent(unsigned virtualKey, bool down);

// ime.cpp: the X input method.  One input context per framed top-level
// window; keys pass ImeFilter before anything else; a key event without a
// key code is what the method committed (ImeCommitted gives its text).
void ImeWindowCreated(HWND hwnd, Window window, bool framed);
void ImeWindowDestroyed(HWND hwnd);
void ImeFocus(HWND hwnd, bool in);
bool ImeFilter(XEvent* event);
bool ImeCommitted(XKeyEvent* key, std::string* sjis);
void ImeClose();
void ImeSetSpot(HWND topLevel, bool set, int x, int y, const RECT* area, int lineHeight);
int ImeSetOpen(HWND topLevel, bool open);
int ImeGetOpen(HWND topLevel);
void ImeEnable(bool enabled);
bool ImeRegisterWord();
bool ImeSpotOf(HWND topLevel, int* x, int* y);
bool ImeActive();

// dnd.cpp: files dropped from other programs (XDND).
void DndInit(::Display* d);
void DndMarkAware(Window w);
// True when the event was part of a drop (a DropFiles event may follow).
bool DndHandle(XEvent& e, HWND hwnd);

// clipboard.cpp
bool SetClipboardText(const std::string& sjis);
bool GetClipboardText(std::string* sjis);
// Characters of the text GetClipboardText gave last that became 〓.
int ClipboardReplaced();
void AnswerSelectionRequest(XSelectionRequestEvent* request);
void SelectionCleared();
bool ServeTransfer(XPropertyEvent* event);   // a piece of a large text was taken

}  // namespace plat::x11

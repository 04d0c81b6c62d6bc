// What the X11 backend offers its tests beyond the backend record: the
// picture on the X screen, and where its input events go.  No X11 types
// appear here.
#pragma once

#include <functional>
#include <string>
#include "../backend.h"
#include "../../gdi/surface.h"

namespace plat {

// Reads what the X server shows of a top-level window into a new surface
// of the window's size; null when the window is not on the screen.
Surface* X11CaptureWindow(HWND hwnd);

// Whether presents go through memory shared with the server (MIT-SHM); it
// is on after open when the server offers it.  Turned off, the pictures
// travel through the connection; turning it on where the server has no
// shared memory falls back at the next present.
bool X11SharedMemory();
void X11SetSharedMemory(bool on);

// While set, input events go to this function instead of the layer's
// input queue (tests of the backend alone).
void X11SetEventSink(std::function<void(const InputEvent&)> sink);

// Sends the X server a key press and release of the key with this keysym
// to the window, or a click at window coordinates, as the server would
// deliver them.
bool X11SendKey(HWND hwnd, unsigned long keysym, unsigned modifiers);
bool X11SendClick(HWND hwnd, int x, int y, unsigned button);

// Another client of the display owns the CLIPBOARD selection with this
// text until the next call (or X11ClipboardPeerStop), which it gives for
// the one target named (UTF-8 for UTF8_STRING) and refuses for others.
bool X11ClipboardPeerStart(const char* utf8, const char* target = "UTF8_STRING");
// What another client reads from the CLIPBOARD selection (UTF-8, or what
// the owner gives for another target); false when it gets nothing.
bool X11ClipboardPeerRead(std::string* utf8, const char* target = "UTF8_STRING");
void X11ClipboardPeerStop();

// The input method: whether one is open, and the spot its input context of
// the window holds (the window's own pixels, as the program set it).
bool X11ImeActive();
bool X11ImeSpot(HWND hwnd, int* x, int* y);

}  // namespace plat

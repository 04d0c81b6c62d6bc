// Other programs' top-level windows on the display, as the window manager
// lists them: found by title, activated, and typed into.  Macros reach them
// through appactivate and sendkey; the headless backend fakes a few for
// tests and records what would go out.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace plat {

struct ForeignWindow {
    uint32_t id;        // the display's window id (never one of the layer's)
    std::string title;  // Shift-JIS
};

// From the top of the stacking order down; empty without a window manager.
std::vector<ForeignWindow> ForeignWindows();
// Asks the window manager to activate the window.
bool ActivateForeignWindow(uint32_t id);
// Presses (down) or releases a key into whatever window has the keyboard,
// through the display's input extension (XTEST).
bool SendForeignKey(unsigned virtualKey, bool down);

// Headless: the windows ForeignWindows answers, the last one activated, and
// the keys sent (virtual key, down).
void HeadlessSetForeignWindows(const std::vector<ForeignWindow>& windows);
uint32_t HeadlessActiveForeignWindow();
std::vector<std::pair<unsigned, bool>> HeadlessForeignKeys();

}  // namespace plat

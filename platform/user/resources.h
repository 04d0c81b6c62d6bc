// Inside the platform: raw look-up of resource entries for the dialog
// manager, menus, icons, cursors and bitmaps.
#pragma once

#include <cstdint>
#include <vector>

#include "plat/restable.h"
#include "win.h"
#include "win/resource.h"

namespace plat {

const ResourceEntry* ResourceEntryOf(HRSRC resource);
const ResourceEntry* FindResourceEntry(HINSTANCE instance, LPCSTR name, WORD type);
// Resources of one type in the table of a module's own (no fall-back to
// the program's): their number, and the index-th in table order.
int CountModuleResources(HINSTANCE instance, WORD type);
const ResourceEntry* ModuleResourceAt(HINSTANCE instance, WORD type, int index);

// Files read for ExtractIcon (help.cpp): whether the name is found, and the
// whole file (its size; 0 when larger than limit; -1 when it cannot be read).
bool FileExistsForIcons(const char* name);
int ReadFileForIcons(const char* name, long limit, std::vector<uint8_t>* bytes);

// A cursor of a module's .cur resources (type 1), 0 when there is none;
// kept as an icon with its hot spot, shared like icons of resources.
HCURSOR LoadResourceCursor(HINSTANCE instance, LPCSTR name);
// The picture of such a cursor: colour pixels (0xRRGGBB) and a mask
// (non-zero: transparent), top row first; false for any other handle.
struct CursorPicture {
    int Width, Height, HotX, HotY;
    const uint32_t* Colour;
    const uint8_t* Mask;
};
bool GetCursorPicture(HCURSOR cursor, CursorPicture* out);
// The shape a backend is asked for while ShowCursor's count is below 0.
inline constexpr int HIDDEN_CURSOR_SHAPE = -1;

}  // namespace plat

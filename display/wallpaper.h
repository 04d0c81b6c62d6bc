// The wallpaper of the MDI client and the loader of bitmap files.
#pragma once

#include <cstdint>

#include "win.h"

// Largest picture side and bits the loader takes.
inline constexpr LONG MAX_DIB_SIDE = 16384;
inline constexpr uint64_t MAX_DIB_BYTES = 64u << 20;

// Subclasses the MDI client for the wallpaper; 0 on failure.
int SubclassMdiClient(HINSTANCE instance, HWND client);
LRESULT CALLBACK EXMDICLIENTPROC(HWND client, UINT message, WPARAM wParam, LPARAM lParam);

// Reads the info header and colour table at the file's position (after a
// file header when there is one); a block of both, 0 for a file this loader
// refuses.  The file is left at the bits.
HGLOBAL ReadDibHeader(HFILE file);
// A packed DIB (header, colour table, bits) of a bitmap file; 0 on failure.
HGLOBAL LoadDibFile(const char* path);
HPALETTE CreateDibPalette(HGLOBAL dib);
HBITMAP DibToBitmap(HGLOBAL dib, HPALETTE palette);
// 1 when a bitmap (and its palette) was made.
int LoadWallpaper(const char* path, HBITMAP* bitmap, HPALETTE* palette);

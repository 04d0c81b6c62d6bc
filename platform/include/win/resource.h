// Resources of a module: dialog templates, menus, string tables, icons,
// cursors and bitmaps, written as scripts in resources/ and compiled into the
// module's data by rcgen.  Found by number or by name (names ignore case).
#pragma once

#include "win/types.h"

#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)

// A resource handle is also what LoadResource gives: the data stays in the
// module's image, so LoadResource and FreeResource do no work.
HRSRC FindResource(HINSTANCE instance, LPCSTR name, LPCSTR type);
HGLOBAL LoadResource(HINSTANCE instance, HRSRC resource);
const void* LockResource(HGLOBAL resource);
BOOL UnlockResource(HGLOBAL resource);
BOOL FreeResource(HGLOBAL resource);
DWORD SizeofResource(HINSTANCE instance, HRSRC resource);

// Copies string id into buffer (at most size - 1 bytes, never splitting a
// double-byte character) and returns its length; 0 when there is no such string.
int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int size);

// Icons of a module's resources, or the system icons (IDI_*) with instance 0.
// Icons of resources are shared: DestroyIcon leaves them.
HICON LoadIcon(HINSTANCE instance, LPCSTR name);
BOOL DestroyIcon(HICON icon);
// A new icon of the same pixels, the caller's to destroy.
HICON CopyIcon(HINSTANCE instance, HICON icon);
// A bitmap resource as a device-dependent bitmap of the screen.
HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name);

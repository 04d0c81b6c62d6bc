// Files dropped from the desktop, and opening a document with the desktop's
// program for it.
#pragma once

#include "win/types.h"

void DragAcceptFiles(HWND hwnd, BOOL accept);
// index 0xFFFF: the number of files; buffer 0: the length of the name.
UINT DragQueryFile(HDROP drop, UINT index, LPSTR buffer, UINT size);
BOOL DragQueryPoint(HDROP drop, LPPOINT point);
void DragFinish(HDROP drop);

// Returns a value above 32 on success, as the original platform did.  The
// file may be written with '\' separators.
HINSTANCE ShellExecute(HWND hwnd, LPCSTR operation, LPCSTR file, LPCSTR parameters,
                       LPCSTR directory, int showCmd);

// The icon of the given index in a program or icon file; index -1 gives the
// number of icons.  0: none.
HICON ExtractIcon(HINSTANCE instance, LPCSTR file, UINT index);

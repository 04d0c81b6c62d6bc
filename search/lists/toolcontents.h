// What the resident list shows in its types 1 to 4, the context menu, and
// the services the other parts of the editor ask of it.
#pragma once

#include <cstdint>

#include "win.h"

// The list box's notification (1 selection, 2 open, 5 focus lost) and the
// refresh reasons, handed to the handler of the current type.
void ToolListNotify(HWND list, int id, int code);
void ToolListRefresh(HWND list, int reason);
// With a path: the file list's directory mask (made canonical, refreshed);
// the mask buffer in both cases (@ToolListFile$).
char* SetToolListFileDir(const char* path);
// 1 when the file exists or is not tested, 0 when it is missing.
int IsRecentFileMissing(const char* path);
// Selects the other list's entry at the active document's cursor; 0 when
// the list belongs to another document.
int SyncOtherListSelection(HWND list, const int32_t* table, int pageSwitch);
// The Delete key in the recently edited list.
void RecentListDeleteKey(HWND list);
// Backspace in the file list: the parent directory.
void FileListParentDirectory();
void FileListMenuCommand(HWND list, unsigned id);
// A macro command (1000..7000) with the selected item as its arguments.
void RunToolListMacroCommand(HWND list, unsigned id);

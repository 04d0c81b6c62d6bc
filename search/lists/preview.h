// The file preview of the resident list (a modeless dialog, hidden rather
// than destroyed) and the small services of the resident list: handing a
// file to the shell, the excluded extensions, the list hook macro and the
// file information line.
#pragma once

#include "win.h"

// The preview dialog, 0 while none exists.
HWND FilePreviewWindow();
// Previews a path; null, AutoPreView off, or the same path again hides it.
void UpdatePreviewWindow(const char* path);
// Previews a path made canonical with AutoPreView on for the call; null or
// an invalid path hides the preview (@PreviewDialog).
void PreviewPath(const char* path);
// "%8ld yy/mm/dd hh:mm:ss RHSA" of a file into out (at least 40 bytes);
// empty when the file is not found.
void FormatFileInfo(const char* path, char* out);
// Asks the desktop to open the file; the shell's result.
HINSTANCE ShellOpenFile(const char* path, const char* parameters);
// 1 when the path's extension is listed in ExcludeExt.
int IsExcludedExtension(const char* path);
// The list hook macro, else the shell for an excluded extension; nonzero
// when the path was handled (the caller then does not open it).
int RunListHook(const char* path);

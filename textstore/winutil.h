// Small routines shared by the document windows, the dialogs and the file
// code: captions, edit-window margins, string lists, INI values, directory
// changes, the 8.3 name matcher, quoted strings, escapes for INI strings.
#pragma once

#include <cstdint>

#include "textstore/document.h"
#include "win.h"

// A caption holds a path and ":1" or ":2".
inline constexpr int CAPTION_TEXT_SIZE = PATH_BUFFER_SIZE + 3;
inline constexpr int PRINTF_BUFFER_SIZE = 1024;
// Sent to the MDI client: wParam 0x1234 loads the bitmap file named in
// lParam as the wallpaper and answers the bitmap.
inline constexpr UINT WM_WALLPAPER = WM_USER + 3000;
inline constexpr WPARAM WALLPAPER_LOAD = 0x1234;
inline constexpr WPARAM WALLPAPER_PALETTE = 0x1235;  // realise the wallpaper's palette

char* FormatDocumentCaption(const Document* doc, char* out, int kind);  // out: CAPTION_TEXT_SIZE
void SetDocumentCaption(HWND window, Document* doc);
int ForceDeleteFile(const char* path);
void ComboAddStrings(HWND combo, char* const* list, int n);
void StringListPushFront(char** list, int n, const char* text, int caseSensitive);
const char* FormatUnsigned(uint16_t value);
const char* TrueFalseText(int flag);
char* GetCurrentDir(char* buffer, int size);
int SetCurrentDir(const char* path);
int ResetCurrentDir();
int EnableDlgItem(HWND dialog, int id, int enable);
void SetDlgItemPrintf(HWND dialog, int id, const char* format, ...) __attribute__((format(printf, 3, 4)));
void SetWindowTextPrintf(HWND window, const char* format, ...) __attribute__((format(printf, 2, 3)));
void FreePrintfBuffer();
// Appends to a string held in a buffer of size bytes; the count added.
int AppendPrintf(char* string, int size, const char* format, ...) __attribute__((format(printf, 3, 4)));
UINT GetPathDriveType(const char* path);
void SubclassImeOffEdit(HWND listBox);
// out holds at least size bytes; nothing is written past them and no
// character is split.
void EscapeTabsBackslashes(char* out, int size, const char* in);
void UnescapeTabsBackslashes(char* out, int size, const char* in);
void AddTrailingSlash(char* directory);  // a PATH_BUFFER_SIZE buffer
void StripTrailingSlash(char* directory);
void GetKeyName(UINT virtualKey, char* buffer, int size);
char* StrCopyN(char* out, const char* in, int n);
char* StrCopyNDbcs(char* out, const char* in, int n);
char* TakeQuotedString(char** cursor);
void LabelCancelAsClose(HWND dialog);
// Loads the WallPaper setting into the MDI client; the bitmap it answers.
HBITMAP LoadMdiWallpaper();
int MatchFileName83(const char* file, const char* namePattern, const char* extPattern);
unsigned CanonicalizePath(char* path);
int GetNewFocusId(HWND dialog, HWND* rememberedFocus);
int TextTopOffset(const Document* doc);
int MarkStripWidth(const Document* doc);
int MarkStripGap(const Document* doc);
int LeftGutterWidth(const Document* doc);
int LineNumberWidth(const Document* doc);
void ShowAndEnable(HWND window, int showCommand);
int HasExtension(const char* path, const char* extension);

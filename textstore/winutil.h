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

// The state of a "VJExListBox" list.  The list shows the dialog's own
// entries and mark bytes; the dialog copies the state in before the first
// paint and out when it needs the result.
struct ListBoxState {
    int16_t MaxMarked;    // -1: single choice; else the most entries marked at once
    uint8_t* Marks;       // one byte per entry, non-zero = marked (the dialog's)
    int16_t Count;
    char** Items;         // Count texts (the dialog's)
    int16_t Columns;      // entries per row
    int16_t Rows;         // visible rows; -1: from the window height at the first paint
    int16_t Current;
    int16_t Top;          // first visible entry, a multiple of Columns
    int16_t MatchColumn;  // byte offset where type-ahead compares
    int16_t Margin;       // pixels between the edge and the grid
    int16_t ColumnWidth;  // bytes shown per column
    int16_t TypedEnd;     // MatchColumn + the bytes typed so far
    char Typed[20];
};

// Sent to a list: lock answers the address of its state, unlock releases it.
inline constexpr UINT WM_LISTBOX_LOCK_STATE = 1125;
inline constexpr UINT WM_LISTBOX_UNLOCK_STATE = 1124;

// Copy a whole state into / out of a list; 0 when the list has none.
int SetListBoxState(HWND list, const ListBoxState* state);
int GetListBoxState(HWND list, ListBoxState* state);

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

// Message boxes, the program's own message dialog (dialog 262) and the
// "ExStatic" read-only text class it shows its text in.
#pragma once

#include <cstddef>
#include <cstdint>

#include "win.h"

// Message box styles and answers of the system's box.
#ifndef MB_OK
#define MB_OK 0x0000
#define MB_OKCANCEL 0x0001
#define MB_YESNOCANCEL 0x0003
#define MB_YESNO 0x0004
#define MB_ICONHAND 0x0010
#define MB_ICONQUESTION 0x0020
#define MB_ICONEXCLAMATION 0x0030
#define MB_ICONINFORMATION 0x0040
#define MB_SYSTEMMODAL 0x1000
#endif
#ifndef IDOK
#define IDOK 1
#define IDCANCEL 2
#define IDYES 6
#define IDNO 7
#endif

enum : uint16_t {
    MD_OK = 0x01,
    MD_CANCEL = 0x02,
    MD_YES = 0x04,
    MD_NO = 0x08,
    MD_HELP = 0x10,
    MD_ESCAPE = 0x20,
    MD_ICON = 0x40,
};

inline constexpr int IDC_HELP_BUTTON = 7501;
inline constexpr int MESSAGE_DIALOG = 262;
inline constexpr int IDC_MESSAGE_ICON = 26200;
inline constexpr int IDC_MESSAGE_TEXT = 26201;
inline constexpr int IDC_MESSAGE_PLACE = 26202;
inline constexpr UINT WM_EXSTATIC_FOCUS = 1025;

// "ＶＪ : title"; a null title counts as empty.  Returns out.
char* FormatBoxCaption(const char* title, char* out, size_t size);

int ShowMessageBox(HWND owner, const char* text, const char* title, UINT style);
int MessageBoxPrintf(const char* title, UINT style, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
int MessageBoxPrintfOwner(HWND owner, const char* title, UINT style, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
int MessageDialogPrintf(const char* title, uint16_t flags, uint16_t help, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
int MessageDialogPrintfOwner(HWND owner, const char* title, uint16_t flags, uint16_t help,
                             const char* format, ...) __attribute__((format(printf, 5, 6)));
int ShowMessageDialog(HWND owner, const char* text, const char* title, uint16_t flags, uint16_t help);
int RunMessageDialog(HWND owner, const char* text, const char* caption, uint16_t flags, uint16_t help);

// The system box with a caption as given (no product prefix).
int SystemMessageBox(HWND owner, const char* text, const char* caption, UINT style);

// The buttons a message dialog shows, in their order Yes, No, OK, Cancel,
// Help; flags without a button flag show OK.  A dialog given only a help
// context also gets OK, so that it can be closed.
int MessageDialogButtons(uint16_t flags, int ids[5]);
// Left edges of the shown buttons: start at the placeholder's left + one
// unit, move right by 19, 13 or 6 units for one, two or three buttons;
// each button advances by 13 units when narrower, else by its width + 5.
void MessageDialogLayout(int count, int unit, int placeholderLeft, const int widths[], int xs[]);
// Whether the command id ends the dialog under these flags.
bool MessageDialogEnds(uint16_t flags, int id);

int RegisterExStaticClass(int onlyFetch);


// Inside the platform: what the dialog manager and the standard controls
// share (notifications, colours, fonts, Shift-JIS steps, the 3-D look).
#pragma once

#include <string>
#include "win.h"

namespace plat::dlg {

// Shift-JIS lead byte (code page 932).
inline bool IsLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
// Start of the character before offset pos of s (pos > 0).
size_t PrevChar(const std::string& s, size_t pos);
// Offset after the character at pos (pos < size).
size_t NextChar(const std::string& s, size_t pos);
// Moves pos back to the start of the character it falls in.
size_t CharStart(const std::string& s, size_t pos);
// Case-insensitive comparison of Shift-JIS text: ASCII letters fold, double-
// byte characters compare whole.  n limits the bytes of a compared (prefix).
int CompareText(const char* a, const char* b, size_t n = (size_t)-1);

// WM_COMMAND to the control's parent (or the window set as its notify target).
void Notify(HWND control, int code);
HWND NotifyTarget(HWND control);
void SetNotifyTarget(HWND control, HWND target);
void ForgetNotifyTarget(HWND control);

// WM_CTLCOLOR to the parent; without an answer the default colours of the
// kind are set on dc and the default brush returned.
HBRUSH ControlColor(HWND control, HDC dc, int kind);
HBRUSH DefaultControlColor(HDC dc, int kind);

// The font a control was given with WM_SETFONT (kept per control); the
// system font when none.
HFONT ControlFont(HWND control);
void SetControlFont(HWND control, HFONT font);

// WM_PAINT of a control: BeginPaint, paint, EndPaint.
void PaintWith(HWND control, void (*paint)(HWND, HDC));
// WM_SETFONT (kept, redrawn when lParam asks) and WM_GETFONT of a control;
// false for other messages.
bool FontMessage(HWND control, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
// Registers a control class of the layer: global, with double clicks.
void RegisterControl(const char* name, WNDPROC proc, LPCSTR cursor, UINT moreStyle = 0);

// Drawing of the era's look.
void DrawBevel(HDC dc, RECT r, bool pressed);     // raised or pressed button face edges
void DrawSunken(HDC dc, RECT r);                  // sunken field edge
void FillSolid(HDC dc, const RECT& r, COLORREF color);
void DrawFocus(HDC dc, RECT r);

// The mnemonic of a text ('&' followed by a character; "&&" is a literal
// '&'): its lower-cased byte, or 0.
unsigned char Mnemonic(const char* text);

// Runs a dialog of a template modally (filter: the MSGF_ code its loop
// gives message-filter hooks); the result of EndDialog, -1 when it fails.
int RunTemplateModal(HINSTANCE instance, const void* data, size_t size, HWND owner, DLGPROC proc, LPARAM param, int filter);

// The class registrations of the controls, run by the window manager when
// it builds its class table.
void RegisterButtonClass();
void RegisterStaticClass();
void RegisterEditClass();
void RegisterListBoxClass();
void RegisterComboBoxClass();
void RegisterDialogClass();

// Whether a file name matches a pattern list ("*.C;*.H"): '*' and '?' as
// DOS has them ("*.*" also matches names without a dot), ASCII case ignored.
bool MatchSpec(const char* patterns, const char* name);

// The combo box's list box (class "ComboLBox") selects without notifying
// the combo until the choice ends; these are its private hooks.
int ListBoxItemAt(HWND list, POINT client);
void ListBoxSetComboOwner(HWND list, HWND combo);
// The combo whose list it is, 0 for any other window.
HWND ListBoxComboOwner(HWND list);
// The notification a combo's list sends its combo when a mouse choice ends.
constexpr int ComboListChosen = 0x0100;

}  // namespace plat::dlg

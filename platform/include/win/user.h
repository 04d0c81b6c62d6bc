// The window manager's calls: classes and windows, the message queue,
// painting, input, caret, timers, scroll bars, hooks, MDI, menus and the
// clipboard.  Values of constants are those of the original platform.
#pragma once

#include <cstdarg>
#include "win/types.h"
#include "win/messages.h"

// ---------------------------------------------------------------- styles
#define WS_OVERLAPPED 0x00000000L
// The top bit of the style word. CREATESTRUCT keeps the style as a LONG, where this bit is the
// sign, so test it with & rather than by comparing sizes.
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
// Both bits of WS_BORDER | WS_DLGFRAME (0x00800000 | 0x00400000). A plain & is also non-zero for a
// window that has just a border; to detect a caption, compare (style & WS_CAPTION) == WS_CAPTION.
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
// The same bit as WS_GROUP, as WS_MAXIMIZEBOX is the same as WS_TABSTOP. Controls in a dialog read
// them as group and tab stop, windows with a caption as the two boxes, so the bit means nothing
// without knowing the kind of window.
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_TILED WS_OVERLAPPED
#define WS_ICONIC WS_MINIMIZE
#define WS_SIZEBOX WS_THICKFRAME
// Comes to 0x00CF0000. WS_OVERLAPPED is 0 and adds nothing, so an overlapped window is recognised
// by the absence of WS_POPUP and WS_CHILD, not by a bit of its own.
#define WS_OVERLAPPEDWINDOW (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)
#define WS_CHILDWINDOW WS_CHILD
#define WS_TILEDWINDOW WS_OVERLAPPEDWINDOW

// Extended styles are a separate word from the WS_ styles: they go in by the exStyle argument of
// CreateWindowEx and are read back with GWL_EXSTYLE. Mixed into the normal style, their low bits
// would be taken for something else.
#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_NOPARENTNOTIFY 0x00000004L
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_ACCEPTFILES 0x00000010L
#define WS_EX_TRANSPARENT 0x00000020L

// Class styles belong in WNDCLASS.style, not in a window's style. This one repaints the whole
// client area when the height changes, CS_HREDRAW when the width does; without them a resize
// invalidates just the newly exposed part.
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_KEYCVTWINDOW 0x0004
#define CS_DBLCLKS 0x0008
// This and the next two choose which device context the window's GetDC and BeginPaint give out. An
// own context keeps its selected objects and mapping between calls, while a common one starts
// again from defaults.
#define CS_OWNDC 0x0020
#define CS_CLASSDC 0x0040
#define CS_PARENTDC 0x0080
#define CS_NOKEYCVT 0x0100
#define CS_NOCLOSE 0x0200
#define CS_SAVEBITS 0x0800
#define CS_BYTEALIGNCLIENT 0x1000
#define CS_BYTEALIGNWINDOW 0x2000
#define CS_GLOBALCLASS 0x4000

// With an int wider than 16 bits this is +32768, not -32768. A coordinate that has passed through
// a 16-bit signed value comes back as -32768 and no longer compares equal to it.
#define CW_USEDEFAULT ((int)0x8000)

// ---------------------------------------------------------------- records
struct WNDCLASS {
    UINT style;
    WNDPROC lpfnWndProc;
    // Extra bytes kept once per class; cbWndExtra asks for bytes in each window. Offsets from 0 up
    // in the class and window word and long calls address these areas, so both sizes must cover
    // the highest offset plus the width of the value stored there.
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    // Either a real brush or a COLOR_ index plus one, cast to HBRUSH. The one is added because
    // COLOR_SCROLLBAR is 0 and would look like no brush: COLOR_WINDOW (5) is passed as 6.
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};
typedef WNDCLASS* LPWNDCLASS;

struct CREATESTRUCT {
    // The param argument of the create call, handed on unchanged; a window procedure reaches it
    // through the lParam of WM_NCCREATE and WM_CREATE.
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    // Size and position stand in the reverse of the create call's argument order (cy, cx, y, x),
    // so an initialiser by position must follow this order.
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
};
typedef CREATESTRUCT* LPCREATESTRUCT;

struct PAINTSTRUCT {
    HDC hdc;
    // Non-zero when the background has not been erased yet and the painting code has to do it, as
    // when the class has no background brush.
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[16];
};
typedef PAINTSTRUCT* LPPAINTSTRUCT;

// Passed with WM_GETMINMAXINFO already holding the defaults; a handler overwrites the limits it
// cares about and leaves the others. The maximised size and position are separate from the two
// limits on dragging the border.
struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};
typedef MINMAXINFO* LPMINMAXINFO;

// Mirrors the arguments of SetWindowPos. During WM_WINDOWPOSCHANGING a handler may still change
// the fields and so alter the move; by WM_WINDOWPOSCHANGED it has taken place.
struct WINDOWPOS {
    HWND hwnd;
    HWND hwndInsertAfter;
    int x;
    int y;
    int cx;
    int cy;
    UINT flags;
};
typedef WINDOWPOS* LPWINDOWPOS;

struct NCCALCSIZE_PARAMS {
    // On entry to WM_NCCALCSIZE: the proposed window rectangle, the old window rectangle and the
    // old client rectangle. On return the first must hold the new client rectangle.
    RECT rgrc[3];
    WINDOWPOS* lppos;
};

struct WINDOWPLACEMENT {
    // The caller sets this to sizeof(WINDOWPLACEMENT) before passing the record.
    UINT length;
    UINT flags;
    UINT showCmd;
    POINT ptMinPosition;
    POINT ptMaxPosition;
    RECT rcNormalPosition;
};
#define WPF_SETMINPOSITION 0x0001
// Matters together with a minimised showCmd: the next restore then maximises the window instead of
// returning it to rcNormalPosition.
#define WPF_RESTORETOMAXIMIZED 0x0002

struct CLIENTCREATESTRUCT {
    HMENU hWindowMenu;
    // Identifier of the first MDI child; later ones count up from it. The frame's own command
    // identifiers must lie outside that range, or the choice of a child in the window menu is
    // mistaken for a command.
    UINT idFirstChild;
};
typedef CLIENTCREATESTRUCT* LPCLIENTCREATESTRUCT;

struct MDICREATESTRUCT {
    LPCSTR szClass;
    LPCSTR szTitle;
    HINSTANCE hOwner;
    int x;
    int y;
    int cx;
    int cy;
    LONG style;
    LPARAM lParam;
};
typedef MDICREATESTRUCT* LPMDICREATESTRUCT;

// A style of the MDI client window, not a tiling flag, although its value equals
// MDITILE_HORIZONTAL.
#define MDIS_ALLCHILDSTYLES 0x0001
#define MDITILE_VERTICAL 0x0000
#define MDITILE_HORIZONTAL 0x0001
#define MDITILE_SKIPDISABLED 0x0002

// ---------------------------------------------------------------- window words
#define GWL_WNDPROC (-4)
// The GWW_ and GWL_ names give the same index; what differs is the call they are meant for.
// GetWindowWord returns a WORD and so keeps 16 bits of a handle, while GetWindowLong returns a
// pointer-wide value.
#define GWW_HINSTANCE (-6)
#define GWL_HINSTANCE (-6)
#define GWW_HWNDPARENT (-8)
#define GWL_HWNDPARENT (-8)
#define GWW_ID (-12)
#define GWL_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWL_USERDATA (-21)

// Class indices overlap the window indices: -8 is the menu name here but the parent in
// GetWindowLong. The call decides the meaning, so a GCL_ index must not reach a window call.
#define GCL_MENUNAME (-8)
#define GCW_HBRBACKGROUND (-10)
#define GCL_HBRBACKGROUND (-10)
#define GCW_HCURSOR (-12)
#define GCL_HCURSOR (-12)
#define GCW_HICON (-14)
#define GCL_HICON (-14)
#define GCW_HMODULE (-16)
#define GCW_CBWNDEXTRA (-18)
#define GCW_CBCLSEXTRA (-20)
#define GCL_WNDPROC (-24)
#define GCW_STYLE (-26)
#define GCW_ATOM (-32)

// ---------------------------------------------------------------- GetWindow
#define GW_HWNDFIRST 0
// Values 0 to 3 move among windows of the same level in Z order, first being topmost; GW_OWNER and
// GW_CHILD leave that level.
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5

// ---------------------------------------------------------------- ShowWindow
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9

// WM_SHOWWINDOW lParam
#define SW_PARENTCLOSING 1
// These reasons share the SW_ prefix and the numbers of the ShowWindow commands: SW_OTHERZOOM is
// 2, like SW_SHOWMINIMIZED. They are to be compared with the lParam of WM_SHOWWINDOW, not passed
// to ShowWindow.
#define SW_OTHERZOOM 2
#define SW_PARENTOPENING 3
#define SW_OTHERUNZOOM 4

// WM_SIZE wParam
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2
#define SIZE_MAXSHOW 3
#define SIZE_MAXHIDE 4
#define SIZENORMAL SIZE_RESTORED
#define SIZEICONIC SIZE_MINIMIZED
#define SIZEFULLSCREEN SIZE_MAXIMIZED

// ---------------------------------------------------------------- SetWindowPos
#define SWP_NOSIZE 0x0001
// The SWP_NO flags say what to leave alone, so flags of 0 move, size, reorder and activate at
// once. To change just the Z order pass SWP_NOSIZE | SWP_NOMOVE (0x0003); x, y, cx and cy are then
// ignored.
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
// Forces the frame to be calculated again though the size is unchanged. Needed after SetWindowLong
// changes GWL_STYLE bits that affect the frame; with the size, move and Z order flags the value is
// 0x0027.
#define SWP_FRAMECHANGED 0x0020
#define SWP_DRAWFRAME SWP_FRAMECHANGED
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define SWP_NOCOPYBITS 0x0100
#define SWP_NOOWNERZORDER 0x0200
#define SWP_NOREPOSITION SWP_NOOWNERZORDER

#define HWND_TOP ((HWND)0)
#define HWND_BOTTOM ((HWND)1)
// Special values for insertAfter, not windows. With handles wider than 16 bits, -1 is distinct
// from HWND_BROADCAST (0xFFFF); narrowed to a WORD, the two would be equal.
#define HWND_TOPMOST ((HWND)-1)
#define HWND_NOTOPMOST ((HWND)-2)
// Null again, like HWND_TOP; the parameter it is passed in decides which is meant. In
// MapWindowPoints it stands for screen coordinates.
#define HWND_DESKTOP ((HWND)0)
#define HWND_BROADCAST ((HWND)0xFFFF)

// ---------------------------------------------------------------- activation
#define WA_INACTIVE 0
#define WA_ACTIVE 1
// Also an activation, by mouse. Code asking whether the window became active should test for a
// value other than WA_INACTIVE, since a comparison with WA_ACTIVE misses this case.
#define WA_CLICKACTIVE 2

// Answers to WM_MOUSEACTIVATE, starting at 1. The two ...ANDEAT values also discard the mouse
// message that caused the question.
#define MA_ACTIVATE 1
#define MA_ACTIVATEANDEAT 2
#define MA_NOACTIVATE 3
#define MA_NOACTIVATEANDEAT 4

// ---------------------------------------------------------------- messages
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002

#define QS_KEY 0x0001
#define QS_MOUSEMOVE 0x0002
#define QS_MOUSEBUTTON 0x0004
#define QS_MOUSE (QS_MOUSEMOVE | QS_MOUSEBUTTON)
#define QS_POSTMESSAGE 0x0008
#define QS_TIMER 0x0010
#define QS_PAINT 0x0020
#define QS_SENDMESSAGE 0x0040
// The union of the seven single bits above, 0x01 to 0x40; a new input bit would have to be added
// here as well.
#define QS_ALLINPUT 0x007F

#define ENDSESSION_LOGOFF 0x80000000L

// ---------------------------------------------------------------- hit tests
#define HTERROR (-2)
// Negative results need their sign kept: after truncation to a WORD this is 0xFFFF and no longer
// equals -1, so a hit code taken from the low word of an lParam has to be cast back to a signed
// 16-bit value.
#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2
#define HTSYSMENU 3
#define HTGROWBOX 4
#define HTSIZE HTGROWBOX
#define HTMENU 5
#define HTHSCROLL 6
#define HTVSCROLL 7
#define HTMINBUTTON 8
#define HTREDUCE HTMINBUTTON
#define HTMAXBUTTON 9
#define HTZOOM HTMAXBUTTON
#define HTLEFT 10
#define HTRIGHT 11
#define HTTOP 12
#define HTTOPLEFT 13
#define HTTOPRIGHT 14
#define HTBOTTOM 15
#define HTBOTTOMLEFT 16
#define HTBOTTOMRIGHT 17
#define HTBORDER 18
// The sizing codes run without a gap from 10 to 17, which lets one range test catch them. HTBORDER
// (18) stays outside because it marks a border that cannot be dragged.
#define HTSIZEFIRST HTLEFT
#define HTSIZELAST HTBOTTOMRIGHT

// ---------------------------------------------------------------- mouse key flags
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010

// ---------------------------------------------------------------- virtual keys
#define VK_LBUTTON 0x01
// Virtual keys are codes, not bits, and differ from the MK_ flags: VK_MBUTTON is 0x04, the value
// of MK_SHIFT, while MK_MBUTTON is 0x10.
#define VK_RBUTTON 0x02
#define VK_CANCEL 0x03
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
// The Alt key.
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_KANA 0x15
#define VK_KANJI 0x19
#define VK_ESCAPE 0x1B
#define VK_CONVERT 0x1C
#define VK_NONCONVERT 0x1D
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SELECT 0x29
#define VK_PRINT 0x2A
#define VK_EXECUTE 0x2B
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_HELP 0x2F
// The keypad digits are contiguous, so digit n is VK_NUMPAD0 + n. The main digits and letters use
// their ASCII capitals as codes ('A' is 0x41); a lower-case character must not be used, as 'a'
// (0x61) is VK_NUMPAD1.
#define VK_NUMPAD0 0x60
#define VK_NUMPAD1 0x61
#define VK_NUMPAD2 0x62
#define VK_NUMPAD3 0x63
#define VK_NUMPAD4 0x64
#define VK_NUMPAD5 0x65
#define VK_NUMPAD6 0x66
#define VK_NUMPAD7 0x67
#define VK_NUMPAD8 0x68
#define VK_NUMPAD9 0x69
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SEPARATOR 0x6C
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
// Function keys are contiguous: Fn is VK_F1 + n - 1, so F10 is 0x70 + 9 = 0x79.
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B
#define VK_F13 0x7C
#define VK_F14 0x7D
#define VK_F15 0x7E
#define VK_F16 0x7F
#define VK_F17 0x80
#define VK_F18 0x81
#define VK_F19 0x82
#define VK_F20 0x83
#define VK_F21 0x84
#define VK_F22 0x85
#define VK_F23 0x86
#define VK_F24 0x87
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
// The numbered OEM keys give different characters on different keyboard layouts; take the
// character from the translated message or ToAscii rather than from the code.
#define VK_OEM_1 0xBA
#define VK_OEM_PLUS 0xBB
#define VK_OEM_COMMA 0xBC
#define VK_OEM_MINUS 0xBD
#define VK_OEM_PERIOD 0xBE
#define VK_OEM_2 0xBF
#define VK_OEM_3 0xC0
#define VK_OEM_4 0xDB
#define VK_OEM_5 0xDC
#define VK_OEM_6 0xDD
#define VK_OEM_7 0xDE
#define VK_OEM_102 0xE2

// ---------------------------------------------------------------- cursors, icons
#define IDC_ARROW MAKEINTRESOURCE(32512)
// MAKEINTRESOURCE puts a number in the place of a name, so these are not strings and must not be
// dereferenced. The system's own cursors are loaded with a null instance.
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)
#define IDC_UPARROW MAKEINTRESOURCE(32516)
#define IDC_SIZE MAKEINTRESOURCE(32640)
#define IDC_ICON MAKEINTRESOURCE(32641)
#define IDC_SIZENWSE MAKEINTRESOURCE(32642)
#define IDC_SIZENESW MAKEINTRESOURCE(32643)
#define IDC_SIZEWE MAKEINTRESOURCE(32644)
#define IDC_SIZENS MAKEINTRESOURCE(32645)

// The same numbers as the first cursors: 32512 is both the arrow and the application icon. The
// kind of resource being loaded keeps them apart.
#define IDI_APPLICATION MAKEINTRESOURCE(32512)
#define IDI_HAND MAKEINTRESOURCE(32513)
#define IDI_QUESTION MAKEINTRESOURCE(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCE(32515)
#define IDI_ASTERISK MAKEINTRESOURCE(32516)

// ---------------------------------------------------------------- system colours
#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
// The last valid index, not a count: a table of all the colours needs COLOR_ENDCOLORS + 1 = 21
// entries.
#define COLOR_ENDCOLORS COLOR_BTNHIGHLIGHT

// ---------------------------------------------------------------- system metrics
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CYVTHUMB 9
#define SM_CXHTHUMB 10
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CYMENU 15
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_CYKANJIWINDOW 18
#define SM_MOUSEPRESENT 19
#define SM_CYVSCROLL 20
#define SM_CXHSCROLL 21
#define SM_DEBUG 22
#define SM_SWAPBUTTON 23
// Numbers 24 to 27 are unassigned here, so a table indexed by metric has a hole before this entry.
#define SM_CXMIN 28
#define SM_CYMIN 29
#define SM_CXSIZE 30
#define SM_CYSIZE 31
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_CXMINTRACK 34
#define SM_CYMINTRACK 35
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
#define SM_CXICONSPACING 38
#define SM_CYICONSPACING 39
#define SM_MENUDROPALIGNMENT 40
#define SM_PENWINDOWS 41
#define SM_DBCSENABLED 42
// One past the last metric (42), thus a table size, unlike COLOR_ENDCOLORS.
#define SM_CMETRICS 43

// ---------------------------------------------------------------- scroll bars
#define SB_HORZ 0
#define SB_VERT 1
// With this value hwnd is the scroll bar control itself; with SB_HORZ or SB_VERT it is the window
// that carries the bar in its frame.
#define SB_CTL 2
#define SB_BOTH 3

#define SB_LINEUP 0
// Horizontal names repeat the vertical numbers, so one handler can serve both directions, but a
// switch cannot list both names as separate cases.
#define SB_LINELEFT 0
#define SB_LINEDOWN 1
#define SB_LINERIGHT 1
#define SB_PAGEUP 2
#define SB_PAGELEFT 2
#define SB_PAGEDOWN 3
#define SB_PAGERIGHT 3
#define SB_THUMBPOSITION 4
// Sent repeatedly while the thumb is dragged; SB_THUMBPOSITION comes when it is let go.
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_LEFT 6
#define SB_BOTTOM 7
#define SB_RIGHT 7
#define SB_ENDSCROLL 8

#define SBS_HORZ 0x0000L
#define SBS_VERT 0x0001L
#define SBS_TOPALIGN 0x0002L
// Shares its bit with SBS_TOPALIGN; SBS_VERT decides which edge is meant. The next pair works the
// same way.
#define SBS_LEFTALIGN 0x0002L
#define SBS_BOTTOMALIGN 0x0004L
#define SBS_RIGHTALIGN 0x0004L
#define SBS_SIZEBOX 0x0008L

#define ESB_ENABLE_BOTH 0x0000
#define ESB_DISABLE_BOTH 0x0003
#define ESB_DISABLE_LTUP 0x0001
#define ESB_DISABLE_RTDN 0x0002

// ---------------------------------------------------------------- painting
#define RDW_INVALIDATE 0x0001
// Asks for a WM_PAINT even where no part of the window is invalid. RDW_NOINTERNALPAINT takes that
// request back.
#define RDW_INTERNALPAINT 0x0002
#define RDW_ERASE 0x0004
#define RDW_VALIDATE 0x0008
#define RDW_NOINTERNALPAINT 0x0010
#define RDW_NOERASE 0x0020
#define RDW_NOCHILDREN 0x0040
#define RDW_ALLCHILDREN 0x0080
#define RDW_UPDATENOW 0x0100
#define RDW_ERASENOW 0x0200
#define RDW_FRAME 0x0400
#define RDW_NOFRAME 0x0800

// Flags for ScrollWindowEx, unrelated to the ShowWindow commands of the same prefix. SW_ERASE
// takes effect together with SW_INVALIDATE.
#define SW_SCROLLCHILDREN 0x0001
#define SW_INVALIDATE 0x0002
#define SW_ERASE 0x0004

// ---------------------------------------------------------------- hooks
#define WH_MSGFILTER (-1)
// Hook types begin at WH_MSGFILTER (-1), so a table indexed by type needs an offset of one: that
// filter lands in slot 0 and WH_MOUSE in slot 8.
#define WH_JOURNALRECORD 0
#define WH_JOURNALPLAYBACK 1
#define WH_KEYBOARD 2
#define WH_GETMESSAGE 3
#define WH_CALLWNDPROC 4
#define WH_CBT 5
#define WH_SYSMSGFILTER 6
#define WH_MOUSE 7

#define HC_ACTION 0
// Asks a playback hook for the current event. It can be asked for more than once, so the hook
// moves to its next event on HC_SKIP, not here.
#define HC_GETNEXT 1
#define HC_SKIP 2
#define HC_NOREMOVE 3
#define HC_NOREM HC_NOREMOVE
#define HC_SYSMODALON 4
#define HC_SYSMODALOFF 5

#define MSGF_DIALOGBOX 0
#define MSGF_MESSAGEBOX 1
#define MSGF_MENU 2
#define MSGF_MOVE 3
#define MSGF_SIZE 4
#define MSGF_SCROLLBAR 5
#define MSGF_NEXTWINDOW 6

// The record a journal playback hook fills in for HC_GETNEXT.
struct EVENTMSG {
    // Selects how the two parameters are read: for mouse messages paramL and paramH are the x and
    // y screen coordinates, for key messages they describe the key.
    UINT message;
    UINT paramL;
    UINT paramH;
    DWORD time;
};
typedef EVENTMSG* LPEVENTMSG;

// ---------------------------------------------------------------- menus
#define MF_INSERT 0x0000
// These operation bits are for ChangeMenu and reuse the values of item flags: MF_CHANGE equals
// MF_HILITE, MF_APPEND equals MF_OWNERDRAW and MF_DELETE equals MF_USECHECKBITMAPS. Elsewhere the
// same bits describe the item.
#define MF_CHANGE 0x0080
#define MF_APPEND 0x0100
#define MF_DELETE 0x0200
#define MF_REMOVE 0x1000
#define MF_BYCOMMAND 0x0000
#define MF_BYPOSITION 0x0400
#define MF_SEPARATOR 0x0800
// Zero, like MF_BYCOMMAND, MF_UNCHECKED and MF_STRING. Such a flag cannot be found with &; check
// that its opposites are clear.
#define MF_ENABLED 0x0000
#define MF_GRAYED 0x0001
#define MF_DISABLED 0x0002
#define MF_UNCHECKED 0x0000
#define MF_CHECKED 0x0008
#define MF_USECHECKBITMAPS 0x0200
#define MF_STRING 0x0000
#define MF_BITMAP 0x0004
#define MF_OWNERDRAW 0x0100
#define MF_POPUP 0x0010
#define MF_MENUBARBREAK 0x0020
#define MF_MENUBREAK 0x0040
#define MF_UNHILITE 0x0000
#define MF_HILITE 0x0080
#define MF_SYSMENU 0x2000
#define MF_HELP 0x4000
#define MF_MOUSESELECT 0x8000
// Meaningful in menu templates, where it ends a level; in an item's state the same bit is
// MF_HILITE.
#define MF_END 0x0080

#define TPM_LEFTBUTTON 0x0000
#define TPM_RIGHTBUTTON 0x0002
#define TPM_LEFTALIGN 0x0000
#define TPM_CENTERALIGN 0x0004
#define TPM_RIGHTALIGN 0x0008

// WM_SYSCOMMAND codes
#define SC_SIZE 0xF000
// The low four bits of WM_SYSCOMMAND's wParam are used by the system, so mask before comparing:
// 0xF012 & 0xFFF0 gives 0xF010, SC_MOVE.
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_ICON SC_MINIMIZE
#define SC_MAXIMIZE 0xF030
#define SC_ZOOM SC_MAXIMIZE
#define SC_NEXTWINDOW 0xF040
#define SC_PREVWINDOW 0xF050
#define SC_CLOSE 0xF060
#define SC_VSCROLL 0xF070
#define SC_HSCROLL 0xF080
#define SC_MOUSEMENU 0xF090
#define SC_KEYMENU 0xF100
#define SC_ARRANGE 0xF110
#define SC_RESTORE 0xF120
#define SC_TASKLIST 0xF130
#define SC_SCREENSAVE 0xF140
#define SC_HOTKEY 0xF150

// WM_MENUCHAR results
#define MNC_IGNORE 0
// The action goes in the high word of the WM_MENUCHAR result; for MNC_EXECUTE the low word holds
// the item's position.
#define MNC_CLOSE 1
#define MNC_EXECUTE 2
#define MNC_SELECT 3

// A menu template in memory (LoadMenuIndirect): a header, then items, each
// a flags word, for items without MF_POPUP an id word, then the text; the
// last item of a level has MF_END.
struct MENUITEMTEMPLATEHEADER {
    WORD versionNumber;
    // Bytes to skip between the end of this header and the first item, so 0 means the items follow
    // directly.
    WORD offset;
};

// ---------------------------------------------------------------- accelerators
#define FVIRTKEY 0x01
#define FNOINVERT 0x02
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10

struct ACCEL {
    // Holds the F... flags above. With normal alignment a padding byte follows, making the record
    // 6 bytes instead of 5, so packed accelerator data has to be read field by field.
    BYTE fVirt;
    WORD key;
    WORD cmd;
};

// ---------------------------------------------------------------- clipboard
#define CF_TEXT 1
#define CF_BITMAP 2
#define CF_METAFILEPICT 3
#define CF_SYLK 4
#define CF_DIF 5
#define CF_TIFF 6
#define CF_OEMTEXT 7
#define CF_DIB 8
#define CF_PALETTE 9
#define CF_OWNERDISPLAY 0x0080
#define CF_DSPTEXT 0x0081
// Handles stored under formats from here to CF_PRIVATELAST are not freed when the clipboard is
// emptied; their owner does that on WM_DESTROYCLIPBOARD.
#define CF_PRIVATEFIRST 0x0200
#define CF_PRIVATELAST 0x02FF

// ---------------------------------------------------------------- help
#define HELP_CONTEXT 0x0001
#define HELP_QUIT 0x0002
#define HELP_INDEX 0x0003
#define HELP_CONTENTS 0x0003
#define HELP_HELPONHELP 0x0004
#define HELP_SETINDEX 0x0005
#define HELP_SETCONTENTS 0x0005
#define HELP_CONTEXTPOPUP 0x0008
#define HELP_FORCEFILE 0x0009
#define HELP_KEY 0x0101
#define HELP_COMMAND 0x0102
#define HELP_PARTIALKEY 0x0105
#define HELP_MULTIKEY 0x0201
#define HELP_SETWINPOS 0x0203

// ================================================================ calls

// Window longs hold pointers (GWL_WNDPROC) on 64 bits, so their value type
// is pointer-wide.  Extra window bytes keep their layout: GetWindowLong at
// a non-negative offset reads 4 bytes, GetWindowLongPtr 8.
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;

// Classes
ATOM RegisterClass(const WNDCLASS* wc);
BOOL UnregisterClass(LPCSTR className, HINSTANCE instance);
BOOL GetClassInfo(HINSTANCE instance, LPCSTR className, WNDCLASS* wc);
int GetClassName(HWND hwnd, LPSTR buffer, int size);
WORD GetClassWord(HWND hwnd, int index);
WORD SetClassWord(HWND hwnd, int index, WORD value);
LONG_PTR GetClassLong(HWND hwnd, int index);
LONG_PTR SetClassLong(HWND hwnd, int index, LONG_PTR value);

// Windows
HWND CreateWindow(LPCSTR className, LPCSTR title, DWORD style, int x, int y, int cx, int cy,
                  HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y,
                    int cx, int cy, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Used in subclassing: SetWindowLong with GWL_WNDPROC returns the former procedure, and the new
// one passes on through this call the messages it does not handle.
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
WORD GetWindowWord(HWND hwnd, int index);
WORD SetWindowWord(HWND hwnd, int index, WORD value);
LONG_PTR GetWindowLong(HWND hwnd, int index);
LONG_PTR SetWindowLong(HWND hwnd, int index, LONG_PTR value);
// A pointer kept in the extra bytes needs this form and 8 bytes of room: at offset 4, cbWndExtra
// must be at least 12.
LONG_PTR GetWindowLongPtr(HWND hwnd, int index);
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value);
// Properties are not removed for the program; call RemoveProp for each one before the window is
// gone.
BOOL SetProp(HWND hwnd, LPCSTR name, HANDLE data);
HANDLE GetProp(HWND hwnd, LPCSTR name);
HANDLE RemoveProp(HWND hwnd, LPCSTR name);
typedef BOOL (*PROPENUMPROC)(HWND, LPCSTR, HANDLE);
int EnumProps(HWND hwnd, PROPENUMPROC proc);

// Window text
BOOL SetWindowText(HWND hwnd, LPCSTR text);
// The size includes the terminating zero, so a buffer for the full text needs GetWindowTextLength
// + 1.
int GetWindowText(HWND hwnd, LPSTR buffer, int size);
int GetWindowTextLength(HWND hwnd);

// Relations
HWND GetWindow(HWND hwnd, UINT cmd);
HWND GetParent(HWND hwnd);
HWND SetParent(HWND child, HWND newParent);
HWND GetTopWindow(HWND hwnd);
HWND GetNextWindow(HWND hwnd, UINT cmd);
HWND GetDesktopWindow();
BOOL IsChild(HWND parent, HWND hwnd);
HWND FindWindow(LPCSTR className, LPCSTR title);
BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam);
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam);
BOOL EnumTaskWindows(HTASK task, WNDENUMPROC proc, LPARAM lParam);
int GetDlgCtrlID(HWND hwnd);
HTASK GetWindowTask(HWND hwnd);

// Geometry
BOOL MoveWindow(HWND hwnd, int x, int y, int cx, int cy, BOOL repaint);
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
// Client coordinates, so left and top are 0 and right and bottom are the size. GetWindowRect gives
// screen coordinates instead.
BOOL GetClientRect(HWND hwnd, LPRECT rect);
BOOL GetWindowRect(HWND hwnd, LPRECT rect);
BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement);
BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement);
void ClientToScreen(HWND hwnd, LPPOINT point);
void ScreenToClient(HWND hwnd, LPPOINT point);
// A RECT can be converted as two points by passing its address with a count of 2.
void MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);
HWND WindowFromPoint(POINT point);
HWND ChildWindowFromPoint(HWND parent, POINT point);
// Goes from the wanted client rectangle to the window rectangle that holds it. The menu is counted
// as a single row, so one that wraps leaves the client area too low.
void AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu);
void AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle);
// Returns whether the window was visible before, not whether the call succeeded.
BOOL ShowWindow(HWND hwnd, int cmd);
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
BOOL IsWindowVisible(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);
BOOL BringWindowToTop(HWND hwnd);
// Minimises the window; DestroyWindow is the call that ends it.
BOOL CloseWindow(HWND hwnd);
BOOL OpenIcon(HWND hwnd);
int GetSystemMetrics(int index);
COLORREF GetSysColor(int index);
void SetSysColors(int count, const int* indices, const COLORREF* colors);

// Rectangles: left and top inside, right and bottom outside.
BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom);
BOOL SetRectEmpty(LPRECT rect);
BOOL CopyRect(LPRECT dst, LPCRECT src);
BOOL IsRectEmpty(LPCRECT rect);
// A rectangle 0,0,10,10 contains the point 9,9 but not 10,10, so adjoining rectangles never both
// claim a point.
BOOL PtInRect(LPCRECT rect, POINT point);
BOOL OffsetRect(LPRECT rect, int dx, int dy);
BOOL InflateRect(LPRECT rect, int dx, int dy);
BOOL IntersectRect(LPRECT dst, LPCRECT a, LPCRECT b);
BOOL UnionRect(LPRECT dst, LPCRECT a, LPCRECT b);
// Removes b just when the rest is still a rectangle. 0,0,10,10 less 0,0,10,4 gives 0,4,10,10; less
// 0,0,4,4 it stays whole.
BOOL SubtractRect(LPRECT dst, LPCRECT a, LPCRECT b);
BOOL EqualRect(LPCRECT a, LPCRECT b);

// Messages
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Returns before the message is handled, so a pointer in lParam must outlive the caller's frame.
// SendMessage waits for the result.
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PostAppMessage(HTASK task, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
BOOL GetMessage(LPMSG msg, HWND hwnd, UINT first, UINT last);
BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT flags);
// Call before DispatchMessage: it posts the character messages that belong to a key message and
// leaves msg itself unchanged.
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
BOOL WaitMessage();
UINT RegisterWindowMessage(LPCSTR name);
BOOL InSendMessage();
LONG GetMessageTime();
DWORD GetMessagePos();
LPARAM GetMessageExtraInfo();
DWORD GetQueueStatus(UINT flags);
BOOL GetInputState();
void ReplyMessage(LRESULT result);
BOOL CallMsgFilter(LPMSG msg, int code);
BOOL ExitWindows(DWORD reserved, UINT returnCode);

// Painting
HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps);
// Pairs with each BeginPaint and takes the same record, also when nothing was drawn.
void EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
HDC GetDC(HWND hwnd);
HDC GetWindowDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);
void InvalidateRect(HWND hwnd, LPCRECT rect, BOOL erase);
void ValidateRect(HWND hwnd, LPCRECT rect);
void InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase);
void ValidateRgn(HWND hwnd, HRGN rgn);
BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase);
// Sends WM_PAINT directly to the window procedure, past the queue, if there is an update region;
// otherwise it does nothing.
void UpdateWindow(HWND hwnd);
BOOL RedrawWindow(HWND hwnd, LPCRECT rect, HRGN rgn, UINT flags);
void ScrollWindow(HWND hwnd, int dx, int dy, LPCRECT scroll, LPCRECT clip);
int ScrollWindowEx(HWND hwnd, int dx, int dy, LPCRECT scroll, LPCRECT clip, HRGN update,
                   LPRECT updateRect, UINT flags);
BOOL LockWindowUpdate(HWND hwnd);
BOOL FlashWindow(HWND hwnd, BOOL invert);

// Focus and activation
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
HWND GetLastActivePopup(HWND owner);
HWND SetSysModalWindow(HWND hwnd);
HWND GetSysModalWindow();

// Keyboard
int GetKeyState(int virtualKey);
// Gives the key's state at this moment, while GetKeyState gives it as of the message being
// handled.
int GetAsyncKeyState(int virtualKey);
void GetKeyboardState(BYTE* state);
void SetKeyboardState(BYTE* state);
int GetKeyNameText(LONG lParam, LPSTR buffer, int size);
UINT MapVirtualKey(UINT code, UINT mapType);
UINT VkKeyScan(UINT ch);
int ToAscii(UINT virtualKey, UINT scanCode, BYTE* keyState, DWORD* result, UINT flags);
int GetKBCodePage();
HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR name);
HACCEL CreateAcceleratorTable(const ACCEL* accels, int count);
BOOL DestroyAcceleratorTable(HACCEL accel);
// Call it ahead of TranslateMessage; a non-zero result means the message has been used up and must
// not be dispatched as well.
int TranslateAccelerator(HWND hwnd, HACCEL accel, LPMSG msg);

// Mouse and cursor
HWND SetCapture(HWND hwnd);
void ReleaseCapture();
HWND GetCapture();
BOOL GetCursorPos(LPPOINT point);
BOOL SetCursorPos(int x, int y);
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// Keeps a count rather than a switch: two hides need two shows before the cursor is visible again.
int ShowCursor(BOOL show);
BOOL DestroyCursor(HCURSOR cursor);
void ClipCursor(LPCRECT rect);
UINT GetDoubleClickTime();
void SetDoubleClickTime(UINT ms);
BOOL SwapMouseButton(BOOL swap);

// Caret
BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height);
BOOL DestroyCaret();
BOOL SetCaretPos(int x, int y);
BOOL GetCaretPos(LPPOINT point);
BOOL ShowCaret(HWND hwnd);
// Hiding adds up, so each call needs its own ShowCaret.
BOOL HideCaret(HWND hwnd);
void SetCaretBlinkTime(UINT ms);
UINT GetCaretBlinkTime();

// Timers
UINT SetTimer(HWND hwnd, UINT id, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT id);

// Scroll bars
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);
int GetScrollPos(HWND hwnd, int bar);
void SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw);
void GetScrollRange(HWND hwnd, int bar, LPINT minPos, LPINT maxPos);
void ShowScrollBar(HWND hwnd, int bar, BOOL show);
BOOL EnableScrollBar(HWND hwnd, int bar, UINT arrows);

// Hooks
HHOOK SetWindowsHookEx(int type, HOOKPROC proc, HINSTANCE instance, HTASK task);
BOOL UnhookWindowsHookEx(HHOOK hook);
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);

// MDI
LRESULT DefFrameProc(HWND frame, HWND client, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT DefMDIChildProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL TranslateMDISysAccel(HWND client, LPMSG msg);
void ArrangeIconicWindows(HWND parent);

// Menus
HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
BOOL AppendMenu(HMENU menu, UINT flags, UINT idOrPopup, LPCSTR text);
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT idOrPopup, LPCSTR text);
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT idOrPopup, LPCSTR text);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
// Detaches a submenu without destroying it, leaving the caller to reuse or destroy it; DeleteMenu
// destroys it too.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
BOOL ChangeMenu(HMENU menu, UINT position, LPCSTR text, UINT idOrPopup, UINT flags);
BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags);
BOOL CheckMenuItem(HMENU menu, UINT item, UINT flags);
BOOL HiliteMenuItem(HWND hwnd, HMENU menu, UINT item, UINT flags);
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags);
HMENU GetSubMenu(HMENU menu, int position);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position);
HMENU GetMenu(HWND hwnd);
BOOL SetMenu(HWND hwnd, HMENU menu);
void DrawMenuBar(HWND hwnd);
HMENU GetSystemMenu(HWND hwnd, BOOL revert);
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, LPCRECT rect);
HMENU LoadMenu(HINSTANCE instance, LPCSTR name);
HMENU LoadMenuIndirect(const void* menuTemplate);
DWORD GetMenuCheckMarkDimensions();
BOOL SetMenuItemBitmaps(HMENU menu, UINT item, UINT flags, HBITMAP unchecked, HBITMAP checked);

// Clipboard
BOOL OpenClipboard(HWND hwnd);
BOOL CloseClipboard();
BOOL EmptyClipboard();
// On success the clipboard owns the data, and the program must neither free nor go on changing it.
// The order is OpenClipboard, EmptyClipboard, this call for each format, CloseClipboard.
HANDLE SetClipboardData(UINT format, HANDLE data);
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
int CountClipboardFormats();
// Start with 0 and pass back each result; 0 marks the end. The clipboard must be open throughout.
UINT EnumClipboardFormats(UINT format);
UINT RegisterClipboardFormat(LPCSTR name);
HWND GetClipboardOwner();
HWND GetOpenClipboardWindow();
HWND SetClipboardViewer(HWND hwnd);
BOOL ChangeClipboardChain(HWND remove, HWND next);

// Help
// data: the context number, or for HELP_PARTIALKEY the keyword's text.
BOOL WinHelp(HWND hwnd, LPCSTR helpFile, UINT command, ULONG_PTR data);

// Strings of the layer's character set (Shift-JIS aware)
LPSTR AnsiNext(LPCSTR current);
// Needs the start of the string because a Shift-JIS trail byte can look like a lead byte or a
// plain character; the boundary before current is found by walking forward from start.
LPSTR AnsiPrev(LPCSTR start, LPCSTR current);
LPSTR AnsiUpper(LPSTR text);
LPSTR AnsiLower(LPSTR text);
UINT AnsiUpperBuff(LPSTR text, UINT length);
UINT AnsiLowerBuff(LPSTR text, UINT length);
BOOL IsCharAlpha(char c);
BOOL IsCharAlphaNumeric(char c);
BOOL IsCharUpper(char c);
BOOL IsCharLower(char c);
// Takes no buffer size, so the caller must provide room for the longest result the format can
// give, plus the terminating zero.
int wsprintf(LPSTR buffer, LPCSTR format, ...);
int wvsprintf(LPSTR buffer, LPCSTR format, va_list args);

// The resident list window "VJWclassListP": a child of the frame docked on
// one side of the MDI client, holding one list box and a splitter strip on
// the side facing the client, by which the user drags its size.  It is
// refreshed only through posted WM_TOOLLIST_REFRESH messages with a
// reason; what each list type shows is in toolcontents and binders.
#include "search/lists/toollist.h"

#include <cstdio>
#include <cstring>

#include "display/bars.h"
#include "display/font.h"
#include "display/helpline.h"
#include "display/paint.h"
#include "editing/commands.h"
#include "editing/services.h"
#include "search/lists/binders.h"
#include "search/lists/preview.h"
#include "search/lists/toolcontents.h"
#include "shell/services.h"
#include "shell/startup.h"
#include "textstore/errorlog.h"
#include "textstore/settings.h"

// Creates the docked parent and its list box, and funnels menu choices, keys and list
// notifications through the parent's WM_COMMAND. There a zero lParam marks a menu id for
// MenuCommand, and other values go on to ToolListNotify as an id and a code. The current type and
// side live in CommonSettings; the setters change them, call LayoutFrameClient and then post a
// message so that the contents or the list box position follow. CreateToolList must have run
// before there is a window to act on, and the window's destruction sets both handles back to 0.
[[maybe_unused]] static const char Version[] = "@(#)toollist.cpp version=2";

static const char CLASS_NAME[] = "VJWclassListP";

namespace {

// Set in WM_CREATE and cleared in WM_NCDESTROY, so code that can run outside that span tests it
// first.
HWND ListBox = 0;
WNDPROC OldListProc = nullptr;
// Strip thickness in pixels: SplitX when the list is docked left or right, SplitY when it is
// docked at the top or bottom. WM_CREATE replaces both values with the system's frame widths.
int SplitX = 4, SplitY = 4;
HCURSOR SizeWE = 0, SizeNS = 0;
// Result of SetDocumentImeOpen when the list box took the focus; non-zero makes WM_KILLFOCUS open
// the IME again.
int ImeWasOpen = 0;

}  // namespace

HWND ToolListBox() { return ListBox; }

int IsToolListBox(HWND window) { return window && ListBox && window == ListBox; }

void PostToolListRefresh(int reason)
{
    if (ResidentListWindow) PostMessage(ResidentListWindow, WM_TOOLLIST_REFRESH, WPARAM(reason), 0);
}

void RepaintToolList()
{
    if (ListBox) InvalidateRect(ListBox, nullptr, TRUE);
}

static int Side() { return CommonSettings.AlwaysWinPos; }
// True for the top (102) and bottom (104) docks, where the height is the size the user drags;
// otherwise it is the width.
static bool Vertical() { return Side() == 102 || Side() == 104; }

void SetToolListType(int type)
{
    if (type < 1 || type > 5 || type == CommonSettings.AlwaysWin) return;
    // The selection is an index into the old type's entries, so it is cleared before the type
    // changes.
    if (ListBox) SendMessage(ListBox, LB_SETCURSEL, WPARAM(-1), 0);
    CommonSettings.AlwaysWin = uint16_t(type);
    LayoutFrameClient(1);
    PostToolListRefresh(0);
}

// A side outside 101 to 104 keeps the stored one and just repeats the layout; ModePrintToolList
// passes -1 for this.
void SetToolListPosition(int side)
{
    if (side >= 101 && side <= 104) CommonSettings.AlwaysWinPos = uint16_t(side);
    LayoutFrameClient(1);
    if (!ResidentListWindow) return;
    RECT rc;
    GetClientRect(ResidentListWindow, &rc);
    // Moving from left to right can leave the client size unchanged, and then Windows sends no
    // WM_SIZE. Posting one makes OnSize put the list box on the correct side of the strip in that
    // case too.
    PostMessage(ResidentListWindow, WM_SIZE, SIZE_RESTORED, MAKELPARAM(rc.right, rc.bottom));
}

// ---------------------------------------------------------------------------
// The commands

void ModeToolListChange(Document*)
{
    int type = CommonSettings.AlwaysWin + 1;
    SetToolListType(type > 5 ? 1 : type);
}

void ModeToolListMove(Document*)
{
    // The cycle is left (101), right (103), top (102), bottom (104) and back to left. A stored
    // value outside these goes to the bottom.
    int side;
    switch (Side()) {
    case 101: side = 103; break;
    case 103: side = 102; break;
    case 102: side = 104; break;
    case 104: side = 101; break;
    default: side = 104; break;
    }
    SetToolListPosition(side);
}

void ModeToolListActive(Document*)
{
    if (CommonSettings.AlwaysWinPrint && ListBox) SetFocus(ListBox);
}

void ModePrintToolList(Document*)
{
    if (CommonSettings.AlwaysWinPrint) {
        CommonSettings.AlwaysWinPrint = 0;
        LayoutFrameClient(1);
        // The focus must not stay in a list that is no longer shown.
        if (FrameWindow) SetFocus(FrameWindow);
    } else {
        CommonSettings.AlwaysWinPrint = 1;
        SetToolListPosition(-1);
        PostToolListRefresh(0);
    }
}

// The menu commands of the context menu (and of macros through it).
static void MenuCommand(HWND window, unsigned id)
{
    // The single cases must stay ahead of the ranges below: 2857, 2869 and 2877 also lie within
    // 2851 to 2879, and nearly all the ids here lie within 1000 to 7000.
    switch (id) {
    case 2801: ModePrintToolList(nullptr); return;
    case 2803: SetToolListType(1); return;
    case 2805: SetToolListType(2); return;
    case 2809: SetToolListType(3); return;
    case 2807: SetToolListType(4); return;
    case 2825: SetToolListType(5); return;
    case 2811:
    case 2813:
    case 2815:
    case 2817: {
        // Indexed by the distance from 2811 in steps of two: 2815 gives (2815 - 2811) / 2 = 2,
        // which is side 101.
        static const int Sides[] = {102, 104, 101, 103};
        int side = Sides[(id - 2811) / 2];
        if (side != Side()) SetToolListPosition(side);
        return;
    }
    case 2819: CommonSettings.AlwaysWinAutoMove = !CommonSettings.AlwaysWinAutoMove; return;
    case 2821: CommonSettings.AlwaysWinAutoNew = !CommonSettings.AlwaysWinAutoNew; return;
    case 2823: OpenContextHelp(2823); return;
    case 2831:
        CommonSettings.AutoPreView = !CommonSettings.AutoPreView;
        if (!CommonSettings.AutoPreView) UpdatePreviewWindow(nullptr);
        return;
    case 2833: {
        uint8_t saved = CommonSettings.AutoPreView;
        CommonSettings.AutoPreView = 1;
        // The high word 1 makes this a selection notification instead of a menu command, so it
        // does not come back to this case. It is sent, not posted, because AutoPreView is forced
        // on just until the call returns.
        SendMessage(window, WM_COMMAND, 2833, MAKELPARAM(0, 1));
        CommonSettings.AutoPreView = saved;
        return;
    }
    case 2857: PostMessage(window, WM_COMMAND, 0xFFFF, MAKELPARAM(0, 2)); return;
    case 2869: SendMessage(window, WM_COMMAND, 0xFFFF, MAKELPARAM(0, 2)); return;
    case 2877:
        BinderExecuteSwitch = 1;
        // BinderExecuteSwitch is set only for the duration of this open notification. A posted
        // message would be handled after the switch is back at 0.
        SendMessage(window, WM_COMMAND, 0xFFFF, MAKELPARAM(0, 2));
        BinderExecuteSwitch = 0;
        return;
    case 2955:
        if (FrameWindow) SendMessage(FrameWindow, WM_COMMAND, 2955, 0);
        return;
    default: break;
    }
    if (id >= 2851 && id <= 2879) {
        BinderMenuCommand(id);
        return;
    }
    if (id >= 2885 && id <= 2895) {
        FileListMenuCommand(ListBox, id);
        return;
    }
    if (id >= 1000 && id <= 7000) RunToolListMacroCommand(ListBox, id);
}

// ---------------------------------------------------------------------------
// Keys

static bool KeyDown(int vk) { return GetKeyState(vk) < 0; }

// Answers WM_VKEYTOITEM: -2 tells the list box that the key is fully dealt with, -1 asks for its
// default action.
static LRESULT VirtualKey(HWND window, unsigned vk)
{
    int type = CommonSettings.AlwaysWin;
    switch (vk) {
    case VK_BACK:
        if (type == 3) FileListParentDirectory();
        return -2;
    // Posted, so the open runs after the list box has finished with the key. The id 0xFFFF arrives
    // as -1 and the code 2 means open.
    case VK_RETURN: PostMessage(window, WM_COMMAND, 0xFFFF, MAKELPARAM(0, 2)); return -2;
    case VK_ESCAPE:
        if (KeyDown(VK_SHIFT)) UpdatePreviewWindow(nullptr);
        else if (FrameWindow) SetFocus(FrameWindow);
        return -2;
    case VK_TAB:
        if (FrameWindow) SetFocus(FrameWindow);
        return -2;
    case VK_UP:
    case VK_DOWN:
        if (type == 5 && KeyDown(VK_CONTROL)) {
            SelectNeighbourBinder(ListBox, vk == VK_DOWN);
            return -2;
        }
        if (type == 4 && KeyDown(VK_CONTROL) && !KeyDown(VK_SHIFT) && ActiveDocumentWindow) {
            ExecuteInput(ActiveDocumentWindow, vk == VK_UP ? IDM_ScrollUpLine : IDM_ScrollDownLine, INPUT_COMMAND);
            return -2;
        }
        // With Shift, the arrows move the selection in type 4 and do nothing in the other types.
        // Ctrl+Shift in type 4 also ends here, since the scrolling above requires Shift to be up.
        if (KeyDown(VK_SHIFT)) return type == 4 ? -1 : -2;
        return -1;
    case VK_DELETE:
        if (type == 2) {
            RecentListDeleteKey(ListBox);
            return -2;
        }
        return type == 5 ? -2 : -1;
    default: return -1;
    }
}

// Subclass procedure of the list box. Messages it does not consume go on to OldListProc.
static LRESULT CALLBACK ToolListBoxProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETFOCUS: {
        Document* doc = CurrentDocument;
        ImeWasOpen = doc ? SetDocumentImeOpen(doc, 0) : 0;
        break;
    }
    case WM_KILLFOCUS:
        if (ImeWasOpen && CurrentDocument) SetDocumentImeOpen(CurrentDocument, 1);
        ImeWasOpen = 0;
        break;
    case WM_CHAR:
        if (wParam < 256) {
            // Characters typed with Ctrl are swallowed, so the list box does not start its own
            // search with them.
            if (KeyDown(VK_CONTROL)) return 0;
            HWND parent = GetParent(list);
            if (wParam == ' ') {
                // Space shows the preview of the selected entry even when AutoPreView is off; the
                // setting is restored once the sent notification returns.
                uint8_t saved = CommonSettings.AutoPreView;
                CommonSettings.AutoPreView = 1;
                SendMessage(parent, WM_COMMAND, 32, MAKELPARAM(0, 1));
                CommonSettings.AutoPreView = saved;
                return 0;
            }
            unsigned c = unsigned(wParam);
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
                // Looks for entries that begin with a space and the typed character. LB_FINDSTRING
                // starts after the current entry and wraps round, so pressing the same key again
                // steps through the matches. With no selection the index is -1 and the search
                // starts at the top.
                char prefix[3] = {' ', char(c), 0};
                LRESULT current = SendMessage(list, LB_GETCURSEL, 0, 0);
                LRESULT found = SendMessage(list, LB_FINDSTRING, WPARAM(current), LPARAM(prefix));
                if (found != LB_ERR) {
                    SendMessage(list, LB_SETCURSEL, WPARAM(found), 0);
                    // LB_SETCURSEL does not notify the parent, so the selection code 1 is posted
                    // by hand.
                    PostMessage(parent, WM_COMMAND, 0, MAKELPARAM(list, 1));
                }
                return 0;
            }
        }
        break;
    case WM_SYSKEYDOWN:
        if (wParam == VK_RETURN) {
            PostMessage(GetParent(list), WM_COMMAND, 0xFFFF, MAKELPARAM(0, 2));
            return 0;
        }
        if (wParam == VK_F10 && KeyDown(VK_SHIFT)) {
            LRESULT current = SendMessage(list, LB_GETCURSEL, 0, 0);
            RECT r{};
            // The menu opens at the top of the entry below the selected one, so the selection
            // stays visible; with no selection, -1 + 1 gives the first entry. A right edge of 300
            // puts x at 200, one of 150 puts it at 130.
            SendMessage(list, LB_GETITEMRECT, WPARAM(current + 1), LPARAM(&r));
            int x = r.right >= 220 ? 200 : r.right - 20;
            int y = r.top < 0 ? 0 : r.top;
            ToolListContextMenu(WPARAM(-1), MAKELPARAM(x, y));
            return 0;
        }
        break;
    default: break;
    }
    return CallWindowProc(OldListProc, list, message, wParam, lParam);
}

// ---------------------------------------------------------------------------
// The window

// The strip between the list box and the MDI client, in client coordinates.
static RECT StripRect(HWND window)
{
    RECT rc;
    GetClientRect(window, &rc);
    switch (Side()) {
    case 102: rc.top = rc.bottom - SplitY; break;
    case 103: rc.right = rc.left + SplitX; break;
    case 104: rc.bottom = rc.top + SplitY; break;
    default: rc.left = rc.right - SplitX; break;
    }
    return rc;
}

static void PaintStrip(HWND window)
{
    PAINTSTRUCT ps;
    // This pair erases the background and validates the update region. The drawing below uses a
    // plain window DC, so it covers the whole strip and is not clipped to the invalid part.
    BeginPaint(window, &ps);
    EndPaint(window, &ps);
    HDC dc = GetDC(window);
    RECT strip = StripRect(window);
    HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    FillRect(dc, &strip, face);
    DeleteObject(face);
    HPEN white = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    HGDIOBJ old = SelectObject(dc, white);
    if (Vertical()) {
        MoveToEx(dc, strip.left, strip.top, nullptr);
        LineTo(dc, strip.right, strip.top);
        SelectObject(dc, shadow);
        MoveToEx(dc, strip.left, strip.bottom - 1, nullptr);
        LineTo(dc, strip.right, strip.bottom - 1);
    } else {
        MoveToEx(dc, strip.left, strip.top, nullptr);
        LineTo(dc, strip.left, strip.bottom);
        SelectObject(dc, shadow);
        MoveToEx(dc, strip.right - 1, strip.top, nullptr);
        LineTo(dc, strip.right - 1, strip.bottom);
    }
    // A pen still selected into a DC cannot be deleted, so the old one goes back first.
    SelectObject(dc, old);
    DeleteObject(white);
    DeleteObject(shadow);
    ReleaseDC(window, dc);
}

// Gives the list box all of the client area but the strip, then records the new size for the next
// start of the window.
static void OnSize(int width, int height)
{
    switch (Side()) {
    case 102: MoveWindow(ListBox, 0, 0, width, height - SplitY, TRUE); break;
    case 103: MoveWindow(ListBox, SplitX, 0, width - SplitX, height, TRUE); break;
    case 104: MoveWindow(ListBox, 0, SplitY, width, height - SplitY, TRUE); break;
    default: MoveWindow(ListBox, 0, 0, width - SplitX, height, TRUE); break;
    }
    // A resize while the list is hidden must not overwrite the size it will have when shown again.
    // Values are held within 0 to 2000, so 2500 is stored as 2000.
    if (CommonSettings.AlwaysWinPrint) {
        auto clamp = [](int v) { return uint16_t(v < 0 ? 0 : v > 2000 ? 2000 : v); };
        if (Vertical()) CommonSettings.AlwaysWinyDot = clamp(height);
        else CommonSettings.AlwaysWinxDot = clamp(width);
    }
    LayoutFrameClient(0);
    SetActivateClickFlag(0);
}

// The window has no sizing border, so DefWindowProc reports the strip as client area. Returning a
// border code instead lets Windows run its own sizing when the strip is dragged. With a client
// height of 200 and a SplitY of 4, side 102 reports HTBOTTOM from y = 196 down.
static LRESULT HitTest(HWND window, WPARAM wParam, LPARAM lParam)
{
    LRESULT hit = DefWindowProc(window, WM_NCHITTEST, wParam, lParam);
    if (hit != HTCLIENT) return hit;
    // Screen coordinates can be negative on a monitor left of or above the primary one, so the
    // words are sign-extended: 0xFFF6 becomes -10.
    POINT p{int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))};
    ScreenToClient(window, &p);
    RECT rc;
    GetClientRect(window, &rc);
    switch (Side()) {
    case 102: return p.y >= rc.bottom - SplitY ? HTBOTTOM : hit;
    case 103: return p.x <= rc.left + SplitX ? HTLEFT : hit;
    case 104: return p.y <= rc.top + SplitY ? HTTOP : hit;
    default: return p.x >= rc.right - SplitX ? HTRIGHT : hit;
    }
}

static LRESULT CALLBACK ToolListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        SplitX = GetSystemMetrics(SM_CXFRAME);
        SplitY = GetSystemMetrics(SM_CYFRAME);
        // A frame width below 2 would be too thin to grab, so 0 or 1 becomes 4 while 2 and 3 are
        // kept.
        if (SplitX < 2) SplitX = 4;
        if (SplitY < 2) SplitY = 4;
        SizeWE = LoadCursor(0, IDC_SIZEWE);
        SizeNS = LoadCursor(0, IDC_SIZENS);
        // LBS_WANTKEYBOARDINPUT is what brings the keys to VirtualKey, and LBS_NOTIFY brings the
        // selection and open codes. LBS_NOINTEGRALHEIGHT stops the box from shrinking to whole
        // lines, which would leave a gap beside the strip.
        ListBox = CreateWindow("listbox", "",
                               WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_VSCROLL | LBS_NOTIFY | LBS_HASSTRINGS |
                                   LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT | LBS_WANTKEYBOARDINPUT,
                               0, 0, 100, 100, window, HMENU(0), hInstance, nullptr);
        // Returning -1 makes CreateWindow fail, and CreateToolList then returns 0.
        if (!ListBox) return -1;
        // Saved before the new procedure is installed, because ToolListBoxProc calls it from its
        // first message on.
        OldListProc = WNDPROC(GetWindowLongPtr(ListBox, GWL_WNDPROC));
        SetWindowLongPtr(ListBox, GWL_WNDPROC, LONG_PTR(ToolListBoxProc));
        SendMessage(ListBox, WM_SETFONT, WPARAM(CreateListFont()), 0);
        return 0;
    }
    case WM_SIZE: OnSize(LOWORD(lParam), HIWORD(lParam)); return 0;
    case WM_NCHITTEST: return HitTest(window, wParam, lParam);
    case WM_SETCURSOR:
        SetActivateClickFlag(0);
        // The list box's default handling offers WM_SETCURSOR to the parent first, so the codes
        // can come from either window. Its scroll bars fall through to DefWindowProc; returning
        // TRUE ends the processing.
        switch (LOWORD(lParam)) {
        case HTLEFT:
        case HTRIGHT: SetCursor(SizeWE); return TRUE;
        case HTTOP:
        case HTBOTTOM: SetCursor(SizeNS); return TRUE;
        case HTCLIENT: SetCursor(LoadCursor(0, IDC_ARROW)); return TRUE;
        case HTVSCROLL:
        case HTHSCROLL: break;
        default: return TRUE;
        }
        break;
    case WM_GETMINMAXINFO: {
        MINMAXINFO* info = reinterpret_cast<MINMAXINFO*>(lParam);
        info->ptMinTrackSize.x = SplitX;
        info->ptMinTrackSize.y = SplitY;
        if (FrameWindow) {
            RECT rc, r;
            GetClientRect(FrameWindow, &rc);
            // The height limit is the frame's client area less the bars in use: 700 with a tool
            // bar of 30 and a status bar of 20 gives 650. The tool bar counts just for type 0, and
            // the status bar window also when it serves the function keys.
            int height = rc.bottom;
            if (ToolBarWindow && CommonSettings.ToolBar && CommonSettings.ToolBarType == 0 &&
                GetClientRect(ToolBarWindow, &r))
                height -= r.bottom;
            if (StatusBarWindow && (CommonSettings.StatusBar || CommonSettings.FunctionKey) &&
                GetClientRect(StatusBarWindow, &r))
                height -= r.bottom;
            info->ptMaxTrackSize.y = height;
        }
        return 0;
    }
    case WM_PAINT: PaintStrip(window); return 0;
    case WM_SETFOCUS:
        if (ListBox) SetFocus(ListBox);
        return 0;
    case WM_CTLCOLOR:
        if (HIWORD(lParam) == CTLCOLOR_LISTBOX) return LRESULT(SetToolListColors(HDC(wParam)));
        break;
    case WM_MOUSEACTIVATE:
        // MA_ACTIVATEANDEAT activates the window but drops the click, so a click that brings the
        // editor to the front does not also select an entry.
        if (GetActiveWindow() != FrameWindow) return MA_ACTIVATEANDEAT;
        // WM_INITMENU raises this flag. The next left press in the client area, if nothing has
        // cleared the flag before, is dropped once.
        if (IsActivateClickPending() && HIWORD(lParam) == WM_LBUTTONDOWN && LOWORD(lParam) == HTCLIENT) {
            SetActivateClickFlag(0);
            return MA_ACTIVATEANDEAT;
        }
        SetActivateClickFlag(0);
        return MA_ACTIVATE;
    case WM_INITMENU:
        ShowMousePointer(1);
        SetActivateClickFlag(1);
        return 0;
    case WM_MENUSELECT:
        // Flags of 0xFFFF with no menu handle mean that the menu has closed, which is passed on as
        // -1.
        ShowCommandHelp(LOWORD(lParam) == 0xFFFF && HIWORD(lParam) == 0 ? -1 : int(LOWORD(wParam)));
        return 0;
    case WM_VKEYTOITEM: return VirtualKey(window, unsigned(wParam));
    case WM_NCDESTROY:
        ListBox = 0;
        ResidentListWindow = 0;
        break;
    case WM_COMMAND:
        // The message is read in the 16-bit packing: control in the low word of lParam,
        // notification code in the high word.
        if (HIWORD(lParam) == 0 && LOWORD(lParam) == 0) {
            MenuCommand(window, LOWORD(wParam));
            return 0;
        }
        // Type 5 without any binder has no entries to act on, so its notifications are dropped.
        if (CommonSettings.AlwaysWin != 5 || BinderCount() > 0)
            ToolListNotify(ListBox, int(int16_t(LOWORD(wParam))), int(HIWORD(lParam)));
        SetActivateClickFlag(0);
        return 0;
    case WM_TOOLLIST_REFRESH: {
        int reason = int(wParam);
        // Refreshes are dropped while the MDI client is hidden. Reason 9 gets through regardless
        // and is then handled as reason 0.
        if (MdiClientWindow && !IsWindowVisible(MdiClientWindow) && reason != 9) return 0;
        if (reason == 9) reason = 0;
        if (CommonSettings.AlwaysWin != 5 || BinderCount() > 0) ToolListRefresh(ListBox, reason);
        return 0;
    }
    default: break;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

// Returns 1 on success and 0 after logging an error. The class is registered on the first call and
// found again on later ones.
int CreateToolList(HWND frame)
{
    WNDCLASS known{};
    if (!GetClassInfo(hInstance, CLASS_NAME, &known)) {
        WNDCLASS wc{};
        wc.style = 0;
        wc.lpfnWndProc = ToolListProc;
        wc.hInstance = hInstance;
        wc.hCursor = LoadCursor(0, IDC_ARROW);
        wc.hbrBackground = HBRUSH(COLOR_APPWORKSPACE + 1);
        wc.lpszClassName = CLASS_NAME;
        if (!RegisterClass(&wc)) {
            LOG_ERROR0();
            return 0;
        }
    }
    // Only the size across the docked side comes from the settings; the other stays at 100 until
    // the layout sets it.
    int width = 100, height = 100;
    switch (Side()) {
    case 102:
    case 104: height = CommonSettings.AlwaysWinyDot; break;
    case 101:
    case 103: width = CommonSettings.AlwaysWinxDot; break;
    default: break;
    }
    // WM_CREATE runs inside this call, so ListBox is already set while ResidentListWindow is still
    // 0 until the call returns.
    ResidentListWindow = CreateWindow(CLASS_NAME, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, width, height, frame,
                                      HMENU(0), hInstance, nullptr);
    if (!ResidentListWindow) {
        LOG_ERROR0();
        return 0;
    }
    // The frame and its bars may have been laid out before the list existed.
    LayoutFrameClient(1);
    return 1;
}

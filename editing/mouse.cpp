// Mouse editing: the mouse messages of document windows.  A left press
// captures the mouse for a drag (the selection code places the cursor and
// selects), Shift-clicks extend the selection, double clicks select a word
// or a whole line, the right button and the keys Esc, C and M switch or
// cancel a text drag, and auto-scroll past the window's edge runs on the
// 50 ms timer (ASMode 1) or on tick messages the window posts to itself
// (ASMode 0).  A tick is posted only when a step is due; while the 50 ms
// gap runs a one-shot timer posts it, so no tick chases itself through an
// idle queue.  The pointer shapes over the text and the margin, and the
// pointer hidden while typing, are kept here too.
#include "editing/mouse.h"

#include <cstdlib>

#include "editing/caret.h"
#include "editing/commands.h"
#include "editing/mouseselect.h"
#include "editing/select.h"
#include "editing/words.h"
#include "macrohost/services.h"
#include "shell/services.h"
#include "textstore/rows.h"
#include "textstore/settings.h"
#include "textstore/trace.h"
#include "textstore/winutil.h"

[[maybe_unused]] static const char Version[] = "@(#)mouse.cpp version=1";

namespace {

constexpr UINT SCROLL_TIMER = 500;
constexpr UINT TICK_WAIT_TIMER = 501;
constexpr UINT SCROLL_INTERVAL = 50;
constexpr int NO_CLICK = -1000;

struct MouseState {
    int Captured;         // a left-button drag holds the mouse
    POINT Press;          // client pixels; x NO_CLICK: the press is no click
    int TickWaitArmed;    // the one-shot timer that posts the next tick
    HWND TickWindow;
};
MouseState Mouse{0, {0, 0}, 0, 0};

struct PointerState {
    int Shown;
    POINT Where;
};
PointerState Pointer{1, {0, 0}};

HCURSOR IBeamCursor, ArrowCursor, MarginCursor, VerticalCursor;
HCURSOR LoadedCursor;  // the drag or box cursor loaded last
int LoadedCursorId;

void ShowLoadedCursor(int id)
{
    if (LoadedCursorId != id) {
        HCURSOR c = LoadCursor(hInstance, MAKEINTRESOURCE(id));
        if (LoadedCursor) DestroyCursor(LoadedCursor);
        LoadedCursor = c;
        LoadedCursorId = id;
    }
    SetCursor(LoadedCursor);
}

void DropLoadedCursor()
{
    if (LoadedCursor) DestroyCursor(LoadedCursor);
    LoadedCursor = 0;
    LoadedCursorId = 0;
}

HCURSOR TextCursor(const Document* doc)
{
    if (!CommonSettings.MouseIBEAM) return ArrowCursor;
    return doc && doc->TateYoko && VerticalCursor ? VerticalCursor : IBeamCursor;
}

void SetSelectionCursor(Document* doc)
{
    if (TextDragState) {
        ShowLoadedCursor(TextDragState == 1 ? CURSOR_DRAG_MOVE : CURSOR_DRAG_COPY);
        return;
    }
    switch (doc ? doc->SelectState : 0) {
    case 5:
    case 6: SetCursor(MarginCursor); break;
    case 3:
    case 4: ShowLoadedCursor(CURSOR_BOX); break;
    default: SetCursor(TextCursor(doc)); break;
    }
}

POINT PointerInClient(HWND window)
{
    POINT p{0, 0};
    GetCursorPos(&p);
    ScreenToClient(window, &p);
    return p;
}

void Capture(HWND window, Document* doc)
{
    Mouse.Captured = 1;
    SetCapture(window);
    SetSelectionCursor(doc);
    if (CommonSettings.ASMode == 1) StartMouseScrollTimer(window);
}

void ReleaseDrag(HWND window)
{
    if (GetCapture() == window) ReleaseCapture();
    if (CommonSettings.ASMode == 1) KillTimer(window, SCROLL_TIMER);
    if (Mouse.TickWaitArmed) KillTimer(Mouse.TickWindow, TICK_WAIT_TIMER);
    Mouse.TickWaitArmed = 0;
    Mouse.Captured = 0;
}

void TickWaitProc(HWND window, UINT, UINT, DWORD)
{
    KillTimer(window, TICK_WAIT_TIMER);
    Mouse.TickWaitArmed = 0;
    if (Mouse.Captured) PostMessage(window, WM_MOUSE_SCROLL_TICK, 0, 0);
}

// The one-shot timer that posts the next tick after the wait (at least
// 1 ms); one at a time.
void ArmTickWait(HWND window, uint32_t wait)
{
    if (Mouse.TickWaitArmed) return;
    Mouse.TickWaitArmed = 1;
    Mouse.TickWindow = window;
    SetTimer(window, TICK_WAIT_TIMER, wait ? wait : 1, TickWaitProc);
}

bool Near(POINT a, int x, int y, int distance) { return std::abs(a.x - x) <= distance && std::abs(a.y - y) <= distance; }

// The point is in the margin: the mark strip and the line numbers.
bool InMargin(HWND window, Document* doc, int x, int y)
{
    if (doc->TateYoko) {
        RECT client;
        GetClientRect(window, &client);
        int turned = y;
        y = client.right - x;
        x = turned;
    }
    return y >= TextTopOffset(doc) && x < LeftGutterWidth(doc) + LineNumberWidth(doc);
}

void DoubleClick(HWND window, int x, int y)
{
    ResetDragAutoScroll();
    ExecuteInput(window, 0, INPUT_SELECT);
    Document* doc = CurrentDocument;
    if (!doc) return;
    bool buffer = doc->BufferKind != BUFFER_KIND_DOCUMENT;
    if (buffer || !InMargin(window, doc, x, y)) {
        if (!doc->SelectState) {
            MouseSelect(window, doc, WM_LBUTTONDOWN, x, y);
            ExecuteInput(window, 0, INPUT_SELECT_AND_CLAMP);
            if (buffer) {
                MouseSelect(window, doc, WM_LBUTTONUP, x, y);
            } else {
                bool handled = false;
                if (!MacroRunning && !AutoMacrosDisabled) {
                    DoubleClickHandled = 0;
                    RunMacroSpecQuiet("VACLICK.MAC,AutoDoubleClicked");
                    handled = DoubleClickHandled != 0;
                }
                if (handled) CancelSelection(doc);
                else SelectWordAtCursor(doc);
            }
        }
    } else {
        MouseSelect(window, doc, WM_LBUTTONDOWN, x, y);
        ExecuteInput(window, 0, INPUT_SELECT_AND_CLAMP);
        RowInfo ri;
        if (GetRowInfo(doc, doc->CursorRow, 1, &ri, nullptr) && ri.Text) {
            int32_t line = ri.LineNumber;
            GotoLineColumn(doc, line, 0, 0x800D);
            CancelSelection(doc);
            if (StartSelection(doc)) {
                doc->SelectState = 5;
                if (GotoLineColumn(doc, line + 1, 0, 0x800D) < 0 || doc->CursorRow == doc->SelectAnchor.Row) {
                    // The last line: selected to its end.
                    GotoLineColumn(doc, line, LineLength(ri.Line), 0x800D);
                }
            }
        }
    }
    ExecuteInput(window, 0, INPUT_AFTER_CHANGE);
}

}  // namespace

// ---------------------------------------------------------------------------
// The pointer

void SetDocumentMouseCursor(Document* doc)
{
    HWND window = ActiveDocumentWindow;
    if (!doc && window) doc = DocumentFromWindow(window);
    if (doc && HasWindow(doc)) window = doc->Window;
    if (!window || !doc) {
        SetCursor(ArrowCursor);
        return;
    }
    POINT p = PointerInClient(window);
    RECT client;
    GetClientRect(window, &client);
    if (!PtInRect(&client, p)) {
        SetCursor(ArrowCursor);
        return;
    }
    if (InMargin(window, doc, p.x, p.y)) SetCursor(MarginCursor);
    else SetCursor(TextCursor(doc));
}

void HideMousePointer()
{
    if (!Pointer.Shown || GetKeyState(VK_LBUTTON) < 0 || GetKeyState(VK_RBUTTON) < 0) return;
    GetCursorPos(&Pointer.Where);
    ShowCursor(FALSE);
    Pointer.Shown = 0;
}

void ShowMousePointer(int always)
{
    if (Pointer.Shown) return;
    POINT p{0, 0};
    GetCursorPos(&p);
    if (!always && Near(Pointer.Where, p.x, p.y, 3)) return;
    Pointer.Where = p;
    ShowCursor(TRUE);
    Pointer.Shown = 1;
}

int IsMousePointerShown() { return Pointer.Shown; }

int IsMouseDragging() { return Mouse.Captured; }

int IsTextDragActive() { return TextDragState != 0; }

int LoadEditCursors()
{
    IBeamCursor = LoadCursor(0, IDC_IBEAM);
    ArrowCursor = LoadCursor(0, IDC_ARROW);
    MarginCursor = LoadCursor(hInstance, MAKEINTRESOURCE(CURSOR_MARGIN));
    VerticalCursor = LoadCursor(hInstance, MAKEINTRESOURCE(CURSOR_VERTICAL_IBEAM));
    if (!MarginCursor) MarginCursor = ArrowCursor;
    if (!VerticalCursor) VerticalCursor = IBeamCursor;
    return IBeamCursor && ArrowCursor ? 1 : 0;
}

void FreeEditCursors()
{
    if (MarginCursor && MarginCursor != ArrowCursor) DestroyCursor(MarginCursor);
    if (VerticalCursor && VerticalCursor != IBeamCursor) DestroyCursor(VerticalCursor);
    MarginCursor = VerticalCursor = 0;
    DropLoadedCursor();
}

// ---------------------------------------------------------------------------
// Drags

void SetTextDragMode(int mode)
{
    if (mode == 'C') {
        if (TextDragState == 2) return;
        TextDragState = 2;
    } else if (mode == 'M') {
        if (TextDragState == 1) return;
        TextDragState = 1;
    } else if (mode == -1) {
        TextDragState = TextDragState == 1 ? 2 : 1;
    } else if (mode == 0) {
        HWND window = ActiveDocumentWindow;
        ReleaseDrag(window);
        ExecuteInput(window, 0, INPUT_SELECT_AND_CLAMP);
        Document* doc = CurrentDocument;
        SwapToDragStartView(doc);
        RestoreDragTopRow(doc);
        TextDragState = 0;
        if (doc) InvalidateDocument(doc);
        ExecuteInput(window, 0, INPUT_AFTER_CHANGE);
    }
    ExecuteInput(ActiveDocumentWindow, 0, INPUT_SELECT_AND_CLAMP);
    ExecuteInput(ActiveDocumentWindow, 0, INPUT_AFTER_CHANGE);
    if (TextDragState == 0) {
        SetDocumentMouseCursor(nullptr);
        DropLoadedCursor();
    } else {
        ShowLoadedCursor(TextDragState == 1 ? CURSOR_DRAG_MOVE : CURSOR_DRAG_COPY);
    }
}

int MouseDragKey(unsigned key)
{
    if (!Mouse.Captured) return 0;
    if (!TextDragState) return 1;
    if (key == VK_ESCAPE) SetTextDragMode(0);
    else if (key == 'C') SetTextDragMode('C');
    else if (key == 'M') SetTextDragMode('M');
    return 1;
}

void StartMouseScrollTimer(HWND window)
{
    KillTimer(window, SCROLL_TIMER);
    if (!SetTimer(window, SCROLL_TIMER, SCROLL_INTERVAL, MouseScrollTimerProc)) DebugPrintf("timer error");
    DebugPrintf("settimer");
}

void MouseScrollTimerProc(HWND window, UINT, UINT, DWORD)
{
    if (!Mouse.Captured) return;
    LastInputTime = GetTickCount();
    POINT p = PointerInClient(window);
    MouseSelect(window, nullptr, WM_MOUSEMOVE, p.x, p.y);
}

void PostScrollTick(HWND window, int scroll)
{
    if (!Mouse.Captured) return;
    if (scroll == AUTO_SCROLL_STEPPED) {
        PostMessage(window, WM_MOUSE_SCROLL_TICK, 0, 0);
        return;
    }
    // The next step is not due yet: the tick comes when it is.
    ArmTickWait(window, DragAutoScrollWait());
}

void MouseScrollTick(HWND window)
{
    LastInputTime = GetTickCount();
    MSG waiting;
    if (PeekMessage(&waiting, window, 0, WM_USER - 1, PM_NOREMOVE)) {
        // The queue drains first.  A posted tick would come before the
        // waiting input (posted messages are handed out first) and find it
        // again, for ever; the timer's tick comes after input and painting.
        UpdateWindow(window);
        ArmTickWait(window, 0);
        return;
    }
    POINT p = PointerInClient(window);
    MouseSelect(window, nullptr, WM_MOUSEMOVE, p.x, p.y);
}

// ---------------------------------------------------------------------------
// The messages

void DocumentMouseInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    int x = int16_t(LOWORD(lParam)), y = int16_t(HIWORD(lParam));
    switch (message) {
    case WM_MOUSEMOVE:
        if (!Mouse.Captured) return;
        if (GetCapture() != window) {
            // The capture went elsewhere (a box, another program): the drag ends.
            if (TextDragState) SetTextDragMode(0);
            ReleaseDrag(window);
            return;
        }
        if (!Near(Mouse.Press, x, y, 2)) Mouse.Press.x = NO_CLICK;
        MouseSelect(window, nullptr, WM_MOUSEMOVE, x, y);
        return;
    case WM_LBUTTONDOWN: {
        Mouse.Press = POINT{x, y};
        if (GetFocus() != window) SetFocus(window);
        BringWindowToTop(window);
        TextDragState = 0;
        ExecuteInput(window, 0, INPUT_ACTIVATE);
        Document* doc = CurrentDocument;
        if (!doc) return;
        if (doc->SelectState) Mouse.Press.x = NO_CLICK;
        ResetDragAutoScroll();
        if (wParam & MK_SHIFT) {
            Mouse.Press.x = NO_CLICK;
            if (!doc->SelectState) ExecuteInput(window, IDM_BlockSelect, INPUT_COMMAND);
            doc = DocumentFromWindow(window);
            if (!doc) return;
            if (doc->SelectState == 2) {
                doc->SelectState = 1;
                if (doc->FixedPitch && (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0)) {
                    doc->SelectState = 3;
                    doc->BoxMode = 1;
                }
            }
            int state = doc->SelectState;
            if ((state == 1 || state == 3 || state == 5) && MouseSelect(window, doc, WM_MOUSEMOVE, x, y))
                Capture(window, doc);
            return;
        }
        if (MouseSelect(window, nullptr, WM_LBUTTONDOWN, x, y)) {
            Capture(window, DocumentFromWindow(window));
            MouseSelect(window, nullptr, WM_MOUSEMOVE, x, y);
        }
        return;
    }
    case WM_LBUTTONUP: {
        if (!Mouse.Captured) return;
        ExecuteInput(window, 0, INPUT_SELECT);
        Document* doc = CurrentDocument;
        if (!doc) {
            ReleaseDrag(window);
            return;
        }
        SetDocumentMouseCursor(doc);
        DropLoadedCursor();
        ReleaseDrag(window);
        MouseSelect(window, doc, WM_LBUTTONUP, x, y);
        SetDocumentMouseCursor(doc);
        if (!AutoMacrosDisabled && !MacroRunning && Mouse.Press.x != NO_CLICK && Near(Mouse.Press, x, y, 2))
            RunMacroSpecQuiet("VACLICK.MAC,AutoClicked");
        return;
    }
    case WM_LBUTTONDBLCLK:
        DoubleClick(window, x, y);
        return;
    case WM_RBUTTONDOWN:
        if (TextDragState && Mouse.Captured) {
            if (CommonSettings.DragRightButton == 1) SetTextDragMode(0);
            else if (CommonSettings.DragRightButton == 2) SetTextDragMode(-1);
        }
        SetFocus(window);
        return;
    case WM_MOUSE_SCROLL_TICK:
        if (Mouse.Captured && CommonSettings.ASMode == 0) MouseScrollTick(window);
        return;
    default:
        DefMDIChildProc(window, message, wParam, lParam);
        return;
    }
}

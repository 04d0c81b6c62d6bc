// Document windows.  The window procedure keeps the document's view in
// step with its window (size, focus, scroll bars, painting), hands mouse,
// input-method and clipboard messages to the editing side and, when the
// window goes, records the file in the history and frees the document.
// Keys and characters never come here: the pre-filter takes them.
#include "shell/docwin.h"
#include "shell/frame.h"

#include <cstring>

#include "display/bars.h"
#include "display/font.h"
#include "display/glyphs.h"
#include "display/paint.h"
#include "display/services.h"
#include "display/statusline.h"
#include "display/widthcache.h"
#include "editing/caret.h"
#include "editing/commands.h"
#include "editing/ime.h"
#include "editing/keymacro.h"
#include "editing/mouse.h"
#include "macrohost/events.h"
#include "search/dictionary.h"
#include "search/lists/toollist.h"
#include "search/services.h"
#include "shell/services.h"
#include "shell/prefilter.h"
#include "shell/startup.h"
#include "shell/wincmds.h"
#include "shell/docwin.rh"
#include "textstore/errorlog.h"
#include "textstore/history.h"
#include "textstore/loader.h"
#include "textstore/msgbox.h"
#include "textstore/save.h"
#include "textstore/scratch.h"
#include "textstore/settings.h"
#include "textstore/swapfile.h"
#include "textstore/textpool.h"
#include "textstore/trace.h"
#include "textstore/undo.h"
#include "textstore/winutil.h"
#include "win.h"

// Registers the MDI child class and handles the life of its windows, from the slot number received
// at creation to the release of the document at WM_NCDESTROY. Window word 0 holds that slot, and
// DocumentFromWindow leads from the window to its record in DocumentTable. Handlers first run
// ExecuteInput with a select or activate code and then read CurrentDocument, so that order
// matters. A document can have two windows: Window and SecondWindow share one slot, and closing
// one of them keeps the text while closing the last frees it. ActiveDocumentWindow, LastInputTime
// and the activate-click flag carry state between messages.
[[maybe_unused]] static const char Version[] = "@(#)docwin.cpp version=1";

// Raised on each WM_MDIACTIVATE that activates a window with a document, and copied to its
// ActivationCount, so a higher count means a later activation. Being 16 bits wide, it goes from
// 65535 back to 0.
uint16_t ActivationCounter;
// Painting waits while the text store shows a swap-file or read failure:
// a paint would read the text again and ask again, box upon box.
static bool PaintSuspended() { return SwapMessageShowing != 0; }

// Returns 1 on success, or 0 after logging when RegisterClass fails.
int RegisterDocumentClass()
{
    WNDCLASS wc{};
    // Without CS_DBLCLKS Windows would not send WM_LBUTTONDBLCLK, which the window procedure hands
    // to the mouse code.
    wc.style = CS_DBLCLKS | CS_BYTEALIGNWINDOW;
    wc.lpfnWndProc = DocumentWndProc;
    // Two bytes make room for the one WORD at offset 0 in which AttachDocumentWindow stores the
    // slot.
    wc.cbWndExtra = 2;
    wc.hInstance = hInstance;
    wc.hIcon = LoadIcon(hInstance, MAKEINTRESOURCE(IDI_DOCUMENT));
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    // Windows takes a system colour index plus one as a class brush, so that index 0 is not
    // mistaken for no brush.
    wc.hbrBackground = HBRUSH(COLOR_APPWORKSPACE + 1);
    wc.lpszClassName = "VJWclasschild";
    if (!RegisterClass(&wc)) {
        LOG_ERROR0();
        return 0;
    }
    return 1;
}

// Ties a new window to its slot: the first window goes into Window, the next into SecondWindow,
// and a third is logged and left out of the record. A hidden buffer counts as having no window, so
// showing it again fills Window.
void AttachDocumentWindow(HWND window, int slot)
{
    // Stored before the range check, so a window with a bad slot keeps the bad number: -1 becomes
    // 65535. It must also come before DocumentFromWindow below, which finds the document through
    // this window.
    SetWindowWord(window, 0, WORD(slot));
    if (slot < 0 || slot >= DOCUMENT_SLOTS) {
        LOG_ERROR("%d", slot);
        return;
    }
    Document& d = DocumentTable[size_t(slot)];
    if (!d.Window || d.Window == BUFFER_WINDOW_HIDDEN) {
        d.Window = window;
    } else if (!d.SecondWindow) {
        d.SecondWindow = window;
        if (d.SecondView) d.SecondView->IsSecondView = 1;  // the copy holds the second window's view
    } else {
        LOG_ERROR("%u", unsigned(window));
        return;
    }
    Document* doc = DocumentFromWindow(window);
    if (!doc) {
        DebugPrintf("attach %u: no document\n", unsigned(window));
        return;
    }
    FileHistoryAdd(doc, true);
    CheckAllDocuments();
    PostToolListRefresh(4);
}

// A zero-byte regular file at path: not a directory, nor a volume label.
static bool IsEmptyFile(const char* path)
{
    find_t found{};
    // The attribute mask lets read-only, hidden and system files be found as well as normal ones.
    if (_dos_findfirst(path, _A_RDONLY | _A_HIDDEN | _A_SYSTEM | _A_ARCH, &found) != 0) return false;
    // The search takes '*' and '?' as wildcards: only the file itself counts.
    const char* slash = std::strrchr(path, '/');
    const char* name = slash ? slash + 1 : path;
    // The name is compared without regard to case. For a path ending in "a*.txt" the search may
    // find "ab.txt"; the names differ, so the result is false.
    bool empty = found.size == 0 && !(found.attrib & (_A_SUBDIR | _A_VOLID)) && lstrcmpi(found.name, name) == 0;
    _dos_findclose(&found);
    return empty;
}

// Offers to delete the document's file if it is empty, and does nothing unless the setting is on
// and the document has a real path. The file on disk is examined, not the text in memory, so this
// belongs after the file has been closed.
void AskDeleteEmptyFile(Document* doc)
{
    if (!CommonSettings.Delete0ByteFile || !doc->Pathname || !doc->Pathname[0]) return;
    if (!std::strcmp(doc->Pathname, UNTITLED_PATH) || !IsEmptyFile(doc->Pathname)) return;
    if (MessageDialogPrintf("ファイルの削除", 0x6C, 0, "%s\n０バイトのファイルのため削除します\nよろしいですか？",
                            doc->Pathname) != IDYES)
        return;
    // A result of 0 means the file was deleted; other values lead to the failure message.
    if (ForceDeleteFile(doc->Pathname) == 0)
        SetStatusMessageF("削除しました %s", doc->Filename ? doc->Filename : "");
    else
        MessageDialogPrintf("ファイルの削除", 0x41, 0, "%s\n削除できませんでした", doc->Pathname);
}

// Takes one window off its document and frees the document's resources if no second window
// remains. It reads the slot through the window, so it has to run while the window still exists.
// The result is 0 on every path and tells the caller nothing.
int CloseDocumentWindow(HWND window)
{
    SetImeWindowPosition(nullptr, 0);
    Document* doc = DocumentFromWindow(window);
    if (!doc) {
        DebugPrintf("close %u: no document\n", unsigned(window));
        return 0;
    }
    // Reading the record brought this window's view into the slot.
    if (doc->Window != window) {
        LOG_ERROR("%u %u", unsigned(doc->Window), unsigned(window));
        return 0;
    }
    // Both answers are taken before the fields change: Window is overwritten just below and
    // SecondWindow is cleared later, yet the later steps still depend on how things stood at the
    // start.
    bool second = doc->SecondWindow != 0;
    bool buffer = doc->BufferKind != 0;
    if (buffer) {
        // A buffer document keeps its text and file handle here; the marker lets
        // AttachDocumentWindow give it a window again.
        doc->Window = BUFFER_WINDOW_HIDDEN;
    } else {
        // The automatic backup goes only with the last window, since with a second one the
        // document is still being edited.
        if (!second && CommonSettings.Backup && CommonSettings.BackupDelClose) DeleteAutoBackup(doc);
        FileHistoryAdd(doc, false);
        doc->Window = 0;
        // Text blocks and file belong to the document, not to the window, so they stay while
        // another window shows them.
        if (!second) {
            FreeDocumentBlocks(doc);
            // Kept aside so that the log can name the handle whatever the close does to the field.
            const int handle = doc->FileHandle;
            if (CloseDocumentFile(doc) != 0) LOG_ERROR("%d %u", handle, GetDosError());
        }
    }
    ShowStatusMessageF("編集終了しました %s", doc->Filename ? doc->Filename : "");
    SetPositionPaneText("");
    if (second) {
        // The remaining window takes the slot back; the closed view goes
        // with the copy.
        SwapSecondWindowView(doc);
        doc->SecondWindow = 0;
        FreeZeroed(doc->SecondView);
        doc->SecondView = nullptr;
        doc->IsSecondView = 0;
        SetDocumentCaption(doc->Window, doc);
    } else {
        FreeWidthCache(doc);
        // The groups' contents are cleared before the array that holds them is freed, and the null
        // pointer prevents a second free.
        if (doc->UndoGroups) {
            ClearUndoBuffer(doc);
            FreeZeroed(doc->UndoGroups);
            doc->UndoGroups = nullptr;
        }
        // CloseDocumentFile has already been called for this document, so the question comes after
        // the editor has finished with the file.
        if (!buffer) AskDeleteEmptyFile(doc);
        ResetDocumentFont(doc);
        FreeMarkGlyphs(doc);
    }
    if (!buffer) FileHistoryAddOpenWindows();
    // The setting holds back only these two calls; RunRegisteredAutoClosed below runs either way.
    // The macros get the record after its text blocks were freed if this was the last window of an
    // ordinary document.
    if (!AutoMacrosDisabled) {
        RunAutoClosed(doc);
        RunAutoClosedSeries(doc, 1);
    }
    RunRegisteredAutoClosed(doc);
    PostToolListRefresh(6);
    SetActivateClickFlag(0);
    return 0;
}

// BeginPaint and EndPaint run even while painting waits, because they validate the update region;
// without them Windows would send WM_PAINT again and again. What was skipped is drawn only after a
// new invalidation.
void PaintDocumentWindow(HWND window)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    if (!PaintSuspended()) PaintEditWindow(window, dc, &ps.rcPaint);
    EndPaint(window, &ps);
}

// The document of the window made current for the handler ("activate" or
// "select"); an internal-error entry when the window has none.
static Document* ActivatedDocument(HWND window)
{
    ExecuteInput(window, 0, INPUT_ACTIVATE);
    if (!CurrentDocument) LOG_ERROR("%u", unsigned(window));
    return CurrentDocument;
}

// Like ActivatedDocument but with the select code and without a log entry. The result can be null,
// so callers test it.
static Document* SelectedDocument(HWND window)
{
    ExecuteInput(window, 0, INPUT_SELECT);
    return CurrentDocument;
}

// Remembers the window's place relative to the MDI client area's window, as both rectangles are in
// screen coordinates: own.left 120 and client.left 100 give Left 20.
static void OnDocumentMove(HWND window)
{
    if (IsIconic(window) || IsZoomed(window)) return;  // the remembered place stays
    Document* doc = ActivatedDocument(window);
    if (!doc || doc->Window != window) return;
    RECT own, client;
    GetWindowRect(window, &own);
    GetWindowRect(MdiClientWindow, &client);
    doc->WindowRect.Left = int16_t(own.left - client.left);
    doc->WindowRect.Top = int16_t(own.top - client.top);
    if (!WindowSwitching) RequestImeWindowPosition(doc);
}

// Lays the view out again for the new size. Restored and maximized windows share this work, a
// minimized one only changes its title and puts the input-method window away, and other kinds of
// WM_SIZE are ignored.
static void OnDocumentSize(HWND window, WPARAM kind)
{
    Document* doc = ActivatedDocument(window);
    if (!doc || (doc->Window != window && doc->SecondWindow != window)) return;
    if (CommonSettings.AppMaxHideCaption && IsZoomed(FrameWindow)) {
        ExecuteInput(window, 0, INPUT_SELECT_NO_SCROLL);
        ExecuteInput(window, 0, INPUT_AFTER_CHANGE);
    }
    if (kind == SIZE_RESTORED || kind == SIZE_MAXIMIZED) {
        // Minimizing replaced the title with the bare file name, so the full caption is set again
        // here. The test has to come before Iconic is cleared below.
        if (doc->Iconic) SetDocumentCaption(window, doc);
        if (!WindowSwitching) RequestImeWindowPosition(doc);
        if (doc->TateYoko) InvalidateDocument(doc);
        ResetScrollRanges(doc);
        doc->Iconic = 0;
        LayoutDocumentWindow(doc);
        UpdateScrollPositions(doc);
        // A maximized size is not stored, so the normal size survives. Left and Top are kept by
        // OnDocumentMove.
        if (kind == SIZE_RESTORED) {
            // The size the window is created with again: its outer size.
            RECT own;
            GetWindowRect(window, &own);
            doc->WindowRect.Width = int16_t(own.right - own.left);
            doc->WindowRect.Height = int16_t(own.bottom - own.top);
        }
    } else if (kind == SIZE_MINIMIZED) {
        doc->Iconic = 1;
        if (doc->Filename) SetWindowText(window, doc->Filename);
        SetImeWindowPosition(doc, 0);
    }
}

static void OnDocumentSetFocus(HWND window)
{
    LastInputTime = GetTickCount();
    ExecuteInput(window, 0, INPUT_SELECT_NO_SCROLL);
    Document* doc = CurrentDocument;
    if (!doc || doc->Window != window) return;
    // Brings a cursor beyond the end back to the start of the last row: with 10 rows, row 12
    // becomes row 9, byte 0. With no rows the cursor is left alone.
    if (doc->RowCount > 0 && doc->CursorRow >= doc->RowCount) {
        doc->CursorRow = doc->RowCount - 1;
        doc->CursorByte = 0;
    }
    // The whole window is painted again on every focus gain.
    InvalidateRect(window, nullptr, FALSE);
    ExecuteInput(window, 0, INPUT_AFTER_CHANGE);
    if (!WindowSwitching) RequestImeWindowPosition(doc);
    if (GetVjModeMask() & 0x0008) InvalidateDocument(doc);
    PostToolListRefresh(5);
}

// Decides whether the click that activates the window also acts on the text. MA_ACTIVATEANDEAT
// drops the click, MA_ACTIVATE lets it through; the tests run in order and the first match
// decides.
static LRESULT OnDocumentMouseActivate(HWND window, WPARAM wParam, LPARAM lParam)
{
    int hit = int(int16_t(LOWORD(lParam)));
    if (IsIconic(window)) {
        SetActivateClickFlag(0);
        return MA_ACTIVATE;
    }
    // WM_MDIACTIVATE sets the flag. Clearing it as the click is dropped lets the next click work
    // normally.
    if (IsActivateClickPending() && (hit == HTCLIENT || hit == HTHSCROLL || hit == HTVSCROLL)) {
        SetActivateClickFlag(0);
        return MA_ACTIVATEANDEAT;  // the click only activates
    }
    if (CloseToolBarComboList()) {
        SetFocus(window);
        return MA_ACTIVATEANDEAT;
    }
    if (CommonSettings.IgnoreClickNotActive && IsToolListBox(GetFocus())) {
        SetFocus(FrameWindow);
        return MA_ACTIVATEANDEAT;
    }
    // HTLEFT to HTBOTTOMRIGHT covers the sizing borders and corners, so a window can be dragged or
    // sized with the same click that activates it.
    if (hit == HTCAPTION || (hit >= HTLEFT && hit <= HTBOTTOMRIGHT)) return MA_ACTIVATE;
    return DefMDIChildProc(window, WM_MOUSEACTIVATE, wParam, lParam);
}

// A case that breaks goes on to DefMDIChildProc, while one that returns keeps the message from it.
// MDI handling depends on the default for WM_MOVE, WM_SIZE and WM_SETFOCUS, so those cases must
// break.
LRESULT CALLBACK DocumentWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        // For an MDI child lpCreateParams points to the MDICREATESTRUCT, whose lParam carries the
        // slot. If either structure is absent, -1 sends AttachDocumentWindow down its error path.
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
        auto* mcs = cs ? static_cast<MDICREATESTRUCT*>(cs->lpCreateParams) : nullptr;
        AttachDocumentWindow(window, mcs ? int(mcs->lParam) : -1);
        return 0;
    }
    case WM_MOVE:
        OnDocumentMove(window);
        break;
    case WM_SIZE:
        OnDocumentSize(window, wParam);
        break;
    case WM_SETFOCUS:
        OnDocumentSetFocus(window);
        break;
    case WM_KILLFOCUS: {
        // Focus passing to the MDI client leaves the input-method window in place. The second test
        // matters when both handles are 0, which would otherwise compare as equal.
        if (HWND(wParam) != MdiClientWindow || !MdiClientWindow) SetImeWindowPosition(nullptr, 0);
        Document* doc = SelectedDocument(window);
        if (doc && doc->Window == window) {
            HideDocumentCaret(0, doc);
            DestroyCaret();
            ShowMousePointer(1);
            return 0;
        }
        DestroyCaret();
        break;
    }
    case WM_PAINT:
        FlushViewUpkeep(window);
        PaintDocumentWindow(window);
        return 0;
    case WM_ERASEBKGND:
        // While painting waits, the default procedure fills the background with the class brush,
        // since no rows will be drawn over it.
        if (PaintSuspended()) break;
        return 1;  // the painter fills every row
    case WM_CLOSE: {
        CheckAllDocuments();
        StopKeyMacroRecording();
        Document* doc = SelectedDocument(window);
        if (!doc || doc->SecondWindow) break;  // one of two windows closes: no question
        // Asks the same question as the end of a Windows session, through AskSaveBeforeClose. A
        // zero answer keeps the window open; otherwise the default procedure goes on to destroy
        // it.
        if (!SendMessage(window, WM_QUERYENDSESSION, 0, 0)) return 0;
        break;
    }
    case WM_QUERYENDSESSION:
        return AskSaveBeforeClose(window);
    case WM_NCDESTROY:
        // Comes before the default handling because the window word is still needed to find the
        // document.
        CloseDocumentWindow(window);
        if (ActiveDocumentWindow == window) ActiveDocumentWindow = 0;
        DefMDIChildProc(window, message, wParam, lParam);
        return 0;
    case WM_SETCURSOR:
        SetActivateClickFlag(0);
        if (LOWORD(lParam) == HTCLIENT) {
            SetDocumentMouseCursor(nullptr);
            // A nonzero result stops further handling, so the class cursor does not replace the
            // one just set.
            return 1;
        }
        break;
    case WM_MOUSEACTIVATE:
        return OnDocumentMouseActivate(window, wParam, lParam);
    case WM_GETMINMAXINFO:
        if (CommonSettings.AppMaxHideCaption && lParam) {
            // Room to push the caption, the menu and the frames off screen.
            auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
            // With a 640 by 480 screen, frames of 4, and a caption and menu of 20 each, the limit
            // is 648 by 528.
            info->ptMaxTrackSize.x = GetSystemMetrics(SM_CXSCREEN) + 2 * GetSystemMetrics(SM_CXFRAME);
            info->ptMaxTrackSize.y = GetSystemMetrics(SM_CYSCREEN) + 2 * GetSystemMetrics(SM_CYFRAME) +
                                     GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYMENU);
        }
        break;
    case WM_NCRBUTTONDOWN:
        if (GetFocus() != window) SetFocus(FrameWindow);
        if (window != ActiveDocumentWindow) SendMessage(MdiClientWindow, WM_MDIACTIVATE, WPARAM(window), 0);
        return 0;
    case WM_KEYDOWN:
        return 0;  // the pre-filter takes keys
    case WM_CHAR:
        if (wParam == 8) PrefilterChar(window, 8);
        return 0;
    case WM_SYSCOMMAND: {
        // Windows uses the low four bits of the command itself, so they are masked off before
        // comparing.
        UINT command = UINT(wParam) & 0xFFF0;
        if (command == SC_MOUSEMENU || command == SC_KEYMENU) break;
        // Apart from the two menu commands let through above, system commands such as close or
        // move are swallowed while a key macro plays.
        if (KeyMacroPlaying) return 0;
        SetActivateClickFlag(0);
        break;
    }
    case WM_VSCROLL:
    case WM_HSCROLL: {
        LastInputTime = GetTickCount();
        Document* doc = SelectedDocument(window);
        if (!doc) return 0;
        // In vertical writing lines run across: the two bars change roles.
        // The code comes in wParam, the thumb position in lParam's low word.
        bool vertical = (message == WM_VSCROLL) != (doc->TateYoko != 0);
        int code = int(LOWORD(wParam)), position = int16_t(LOWORD(lParam));
        if (vertical) DocumentVScroll(doc, code, position);
        else DocumentHScroll(doc, code, position);
        return 0;
    }
    case WM_MENUSELECT:
        MenuSelectMessage(window, wParam, lParam);
        return 0;
    case WM_MBUTTONDOWN:
        // The middle button takes the focus first, then falls through to the shared mouse
        // handling.
        if (GetFocus() != window) SetFocus(window);
        [[fallthrough]];
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_MOUSE_SCROLL_TICK:
        if (message == WM_MOUSEMOVE) ArmDictionaryHover(2);
        DocumentMouseInput(window, message, wParam, lParam);
        return 0;
    case WM_MDIACTIVATE: {
        DiscardImeString();
        // wParam is used as the activate flag: nonzero when this window becomes active, zero when
        // it loses that place.
        if (wParam) {
            SetActivateClickFlag(1);
            ActiveDocumentWindow = window;
            ExecuteInput(window, 0, INPUT_ACTIVATE);
            if (CurrentDocument) {
                CurrentDocument->ActivationCount = ++ActivationCounter;
                FileHistoryAdd(CurrentDocument, true);
            }
        } else {
            ExecuteInput(window, 0, INPUT_ACTIVATE);
            // Cleared only if it still names this window, so a newer active window already
            // recorded is not lost.
            if (ActiveDocumentWindow == window) ActiveDocumentWindow = 0;
        }
        return 0;
    }
    case WM_IME_REPORT:
        return OnImeReport(window, wParam, lParam) == 1 ? 1 : 0;
    case WM_COPY:
        // A disabled window ignores clipboard requests, so a message sent to it cannot start an
        // edit command.
        if (IsWindowEnabled(window)) ExecuteInput(window, IDM_BlockClipboardCopy, INPUT_COMMAND);
        return 0;
    case WM_PASTE:
        if (IsWindowEnabled(window)) ExecuteInput(window, IDM_BlockClipboardPaste, INPUT_COMMAND);
        return 0;
    case WM_PLACE_IME_WINDOW:
        OnPlaceImeWindow(window);
        return 0;
    default:
        break;
    }
    return DefMDIChildProc(window, message, wParam, lParam);
}

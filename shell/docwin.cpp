// Document windows.  The window procedure keeps the document's view in
// step with its window (size, focus, scroll bars, painting), hands mouse,
// input-method and clipboard messages to the editing side and, when the
// window goes, records the file in the history and frees the document.
// Keys and characters never come here: the pre-filter takes them.
#include "shell/docwin.h"

#include <cstring>

#include "display/paint.h"
#include "display/status.h"
#include "display/statusline.h"
#include "editing/caret.h"
#include "editing/commands.h"
#include "editing/ime.h"
#include "shell/globals.h"
#include "shell/prefilter.h"
#include "shell/startup.h"
#include "shell/wincmds.h"
#include "textstore/errorlog.h"
#include "textstore/history.h"
#include "textstore/msgbox.h"
#include "textstore/save.h"
#include "textstore/scratch.h"
#include "textstore/settings.h"
#include "textstore/textpool.h"
#include "textstore/undo.h"
#include "textstore/winutil.h"
#include "win.h"

static const char Version[] = "docwin";

uint16_t ActivationCounter;
int PaintSuspended;

int RegisterDocumentClass()
{
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS | CS_BYTEALIGNWINDOW;
    wc.lpfnWndProc = DocumentWndProc;
    wc.cbWndExtra = 2;
    wc.hInstance = hInstance;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = HBRUSH(COLOR_APPWORKSPACE + 1);
    wc.lpszClassName = "VJWclasschild";
    if (!RegisterClass(&wc)) {
        LOG_ERROR0();
        return 0;
    }
    return 1;
}

void AttachDocumentWindow(HWND window, int slot)
{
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
        if (d.SecondView) d.IsSecondView = 1;
    } else {
        LOG_ERROR("%u", unsigned(window));
        return;
    }
    Document* doc = DocumentFromWindow(window);
    if (!doc) return;
    FileHistoryAdd(doc, true);
}

void AskDeleteEmptyFile(Document* doc)
{
    if (!CommonSettings.Delete0ByteFile || !doc->Pathname || !doc->Pathname[0]) return;
    if (!std::strcmp(doc->Pathname, UNTITLED_PATH)) return;
    OFSTRUCT of{};
    HFILE f = OpenFile(doc->Pathname, &of, OF_READ);
    if (f == HFILE_ERROR) return;
    LONG size = _llseek(f, 0, FILE_END);
    _lclose(f);
    if (size != 0) return;
    if (MessageDialogPrintf("ファイルの削除", 0x6C, 0, "%s\n０バイトのファイルのため削除します\nよろしいですか？",
                            doc->Pathname) != IDYES)
        return;
    if (ForceDeleteFile(doc->Pathname)) ShowStatusMessageF("削除しました %s", doc->Filename ? doc->Filename : "");
    else MessageDialogPrintf("ファイルの削除", 0x41, 0, "%s\n削除できませんでした", doc->Pathname);
}

int CloseDocumentWindow(HWND window)
{
    Document* doc = DocumentFromWindow(window);
    if (!doc) return 0;
    if (doc->Window != window && doc->SecondWindow != window) {
        LOG_ERROR("%u %u", unsigned(doc->Window), unsigned(window));
        return 0;
    }
    bool second = doc->SecondWindow != 0;
    if (doc->BufferKind) {
        doc->Window = BUFFER_WINDOW_HIDDEN;
    } else {
        if (!second && CommonSettings.Backup && CommonSettings.BackupDelClose) DeleteAutoBackup(doc);
        FileHistoryAdd(doc, false);
        if (!second) {
            doc->Window = 0;
            FreeDocumentBlocks(doc);
            if (doc->FileHandle != -1) {
                if (_lclose(HFILE(doc->FileHandle)) != 0) LOG_ERROR("%d", int(doc->FileHandle));
                doc->FileHandle = -1;
            }
        }
    }
    ShowStatusMessageF("編集終了しました %s", doc->Filename ? doc->Filename : "");
    SetPositionPaneText("");
    if (second) {
        if (doc->SecondWindow == window) doc->SecondWindow = 0;
        else SwapSecondWindowView(doc);
        doc->SecondWindow = 0;
        FreeZeroed(doc->SecondView);
        doc->SecondView = nullptr;
        doc->IsSecondView = 0;
        SetDocumentCaption(doc->Window, doc);
    } else {
        if (!doc->BufferKind) {
            ClearUndoBuffer(doc);
            AskDeleteEmptyFile(doc);
            ResetDocument(doc);
        }
    }
    if (!doc->BufferKind) FileHistoryAddOpenWindows();
    SetActivateClickFlag(0);
    return 0;
}

void PaintDocumentWindow(HWND window)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    if (!PaintSuspended) PaintEditWindow(window, dc, &ps.rcPaint);
    EndPaint(window, &ps);
}

LRESULT CALLBACK DocumentWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
        auto* mcs = cs ? static_cast<MDICREATESTRUCT*>(cs->lpCreateParams) : nullptr;
        AttachDocumentWindow(window, mcs ? int(mcs->lParam) : -1);
        return 0;
    }
    case WM_SIZE: {
        ExecuteInput(window, 0, INPUT_ACTIVATE);
        Document* doc = CurrentDocument;
        if (!doc || (doc->Window != window && doc->SecondWindow != window)) break;
        if (wParam == SIZE_RESTORED || wParam == SIZE_MAXIMIZED) {
            if (doc->Iconic) SetDocumentCaption(window, doc);
            ResetScrollRanges(doc);
            doc->Iconic = 0;
            LayoutDocumentWindow(doc);
            UpdateScrollPositions(doc);
            if (wParam == SIZE_RESTORED) {
                doc->WindowRect.Width = int16_t(LOWORD(lParam));
                doc->WindowRect.Height = int16_t(HIWORD(lParam));
            }
        } else if (wParam == SIZE_MINIMIZED) {
            doc->Iconic = 1;
            if (doc->Filename) SetWindowText(window, doc->Filename);
        }
        break;
    }
    case WM_SETFOCUS: {
        LastInputTime = GetTickCount();
        ExecuteInput(window, 0, INPUT_SELECT_NO_SCROLL);
        Document* doc = CurrentDocument;
        if (doc && doc->Window == window) {
            if (doc->RowCount > 0 && doc->CursorRow >= doc->RowCount) {
                doc->CursorRow = doc->RowCount - 1;
                doc->CursorByte = 0;
            }
            ExecuteInput(window, 0, INPUT_AFTER_CHANGE);
        }
        break;
    }
    case WM_KILLFOCUS: {
        ExecuteInput(window, 0, INPUT_SELECT);
        Document* doc = CurrentDocument;
        DestroyCaret();
        if (doc && doc->Window == window) return 0;
        break;
    }
    case WM_PAINT:
        PaintDocumentWindow(window);
        return 0;
    case WM_ERASEBKGND:
        if (PaintSuspended) break;
        return 1;
    case WM_CLOSE: {
        ExecuteInput(window, 0, INPUT_SELECT);
        Document* doc = CurrentDocument;
        if (!doc || doc->SecondWindow) break;
        if (!SendMessage(window, WM_QUERYENDSESSION, 0, 0)) return 0;
        break;
    }
    case WM_QUERYENDSESSION:
        return AskSaveBeforeClose(window);
    case WM_NCDESTROY:
        CloseDocumentWindow(window);
        if (ActiveDocumentWindow == window) ActiveDocumentWindow = 0;
        DefMDIChildProc(window, message, wParam, lParam);
        return 0;
    case WM_SETCURSOR:
        SetActivateClickFlag(0);
        break;
    case WM_MOUSEACTIVATE:
        if (IsActivateClickPending() && (LOWORD(lParam) == HTCLIENT || LOWORD(lParam) == HTHSCROLL ||
                                         LOWORD(lParam) == HTVSCROLL)) {
            SetActivateClickFlag(0);
            return MA_ACTIVATEANDEAT;
        }
        break;
    case WM_KEYDOWN:
        return 0;
    case WM_CHAR:
        if (wParam == 8) PrefilterChar(window, 8);
        return 0;
    case WM_VSCROLL:
    case WM_HSCROLL: {
        LastInputTime = GetTickCount();
        ExecuteInput(window, 0, INPUT_SELECT);
        Document* doc = CurrentDocument;
        if (!doc) return 0;
        bool vertical = (message == WM_VSCROLL) != (doc->TateYoko != 0);
        if (vertical) DocumentVScroll(doc, LOWORD(wParam), HIWORD(wParam));
        else DocumentHScroll(doc, LOWORD(wParam), HIWORD(wParam));
        return 0;
    }
    case WM_MBUTTONDOWN:
        if (GetFocus() != window) SetFocus(window);
        [[fallthrough]];
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        // The mouse input of the editing side is not built yet.
        break;
    case WM_MDIACTIVATE: {
        bool activated = wParam != 0;
        if (activated) {
            SetActivateClickFlag(1);
            ActiveDocumentWindow = window;
            ExecuteInput(window, 0, INPUT_ACTIVATE);
            if (CurrentDocument) {
                CurrentDocument->ActivationCount = ++ActivationCounter;
                FileHistoryAdd(CurrentDocument, true);
            }
        } else {
            ExecuteInput(window, 0, INPUT_ACTIVATE);
            if (ActiveDocumentWindow == window) ActiveDocumentWindow = 0;
        }
        return 0;
    }
    case WM_COPY:
        if (IsWindowEnabled(window)) ExecuteInput(window, 1135, INPUT_COMMAND);
        return 0;
    case WM_PASTE:
        if (IsWindowEnabled(window)) ExecuteInput(window, 1137, INPUT_COMMAND);
        return 0;
    default:
        break;
    }
    return DefMDIChildProc(window, message, wParam, lParam);
}

// Window commands: arranging the document windows in the MDI client,
// moving between them, sizing a document window or the frame, a second
// window on a document, closing every document, and the question a changed
// document asks before it closes.
#include "shell/wincmds.h"

#include <algorithm>
#include <cstring>

#include "editing/caret.h"
#include "editing/commands.h"
#include "editing/ime.h"
#include "search/services.h"
#include "shell/docwin.h"
#include "shell/services.h"
#include "textstore/errorlog.h"
#include "textstore/msgbox.h"
#include "textstore/opendoc.h"
#include "textstore/save.h"
#include "textstore/settings.h"

// Works from two pictures of the open windows: the z-order of the MDI client's children, read by
// CollectDocumentWindows, and DocumentTable, whose slots hold the window handles and activation
// stamps. FindNextDocumentWindow joins the two by picking a window from the z-order and looking up
// its slot; two-window tiling and window switching build on it. Closing everything takes two
// passes: QueryCloseAllDocuments asks the windows and can stop the command, and only then does
// DestroyAllDocumentWindows remove them.
[[maybe_unused]] static const char Version[] = "@(#)wincmds.cpp version=2";

uint16_t MdiScrollBarAtStart;

// The MDI client walks at most this many children, and a list of document
// windows holds at most kMaxListed.
constexpr int kMaxWalked = 93;
constexpr int kMaxListed = 69;

// BUFFER_WINDOW_HIDDEN is a marker kept in place of a handle, so testing for nonzero alone would
// pass it on to window calls.
static bool HasWindow(const Document& d) { return d.Window != 0 && d.Window != BUFFER_WINDOW_HIDDEN; }

static bool IsDocumentWindow(HWND w)
{
    char cls[41] = "";
    return GetClassName(w, cls, sizeof cls) && std::strcmp(cls, "VJWclasschild") == 0;
}

// The document windows under the MDI client, top of the z-order first.
static int CollectDocumentWindows(HWND* out, int room)
{
    int n = 0, walked = 0;
    if (!MdiClientWindow) return 0;
    // walked counts every child, n only the document windows stored, so the list can end before
    // room is used up.
    for (HWND w = GetWindow(MdiClientWindow, GW_CHILD); w && walked < kMaxWalked && n < room;
         w = GetWindow(w, GW_HWNDNEXT), walked++)
        if (IsDocumentWindow(w)) out[n++] = w;
    return n;
}

// ---------------------------------------------------------------------------
// Arranging

void WindowTileYoko(Document*)
{
    if (MdiClientWindow) SendMessage(MdiClientWindow, WM_MDITILE, 2, 0);
}

void WindowTileTate(Document*)
{
    if (MdiClientWindow) SendMessage(MdiClientWindow, WM_MDITILE, 3, 0);
}

void WindowCascade(Document*)
{
    if (MdiClientWindow) SendMessage(MdiClientWindow, WM_MDICASCADE, 0, 0);
}

void WindowIcon(Document*)
{
    if (MdiClientWindow) SendMessage(MdiClientWindow, WM_MDIICONARRANGE, 0, 0);
}

// The active window and the one below it side by side (sideBySide) or one
// above the other, the active one left or on top.
static void TileTwo(bool sideBySide)
{
    HWND other = FindNextDocumentWindow(1, nullptr);
    HWND active = ActiveDocumentWindow;
    if (!other || !active || IsIconic(active) || IsIconic(other)) return;
    RECT rc{};
    GetClientRect(MdiClientWindow, &rc);
    const int w = rc.right - rc.left, h = rc.bottom - rc.top;
    const int cx = GetSystemMetrics(SM_CXFRAME), cy = GetSystemMetrics(SM_CYFRAME);
    // Takes the active window out of the maximized state before it is given a new size and
    // position.
    ShowWindow(active, SW_SHOWNORMAL);
    const bool bars = MdiScrollBarAtStart != 0;
    if (sideBySide) {
        if (bars) {
            // Both windows stay inside the client area, as one reaching past it would bring up the
            // scroll bars. The active window is a frame width wider and overlaps its neighbour:
            // with w 1000 and cx 4 it covers 0 to 504, the other 500 to 1000. An odd pixel goes to
            // the second window.
            MoveWindow(active, 0, 0, w / 2 + cx, h, TRUE);
            MoveWindow(other, w / 2, 0, w - w / 2, h, TRUE);
        } else {
            // Here the outer frames are pushed over the client's edges to gain room. With w 1000
            // and cx 4 the active window runs from -3 to 505 and the other from 501 to 1003, so 3
            // pixels are hidden on either side.
            MoveWindow(active, 1 - cx, 1 - cy, w / 2 + 2 * cx, h + 2 * cy - 2, TRUE);
            MoveWindow(other, w / 2 + 1, 1 - cy, (w - w / 2) + cx - 2, h + 2 * cy - 2, TRUE);
        }
    } else if (bars) {
        MoveWindow(active, 0, 0, w, h / 2 + cy, TRUE);
        MoveWindow(other, 0, h / 2, w, h - h / 2, TRUE);
    } else {
        MoveWindow(active, 1 - cx, 1 - cy, w + 2 * cx - 2, h / 2 + 2 * cy, TRUE);
        MoveWindow(other, 1 - cx, h / 2 + 1, w + 2 * cx - 2, (h - h / 2) + cy - 2, TRUE);
    }
}

void WindowTileYoko2(Document*) { TileTwo(true); }
void WindowTileTate2(Document*) { TileTwo(false); }

// ---------------------------------------------------------------------------
// Moving between windows

HWND FindNextDocumentWindow(int which, int16_t* slot)
{
    if (slot) *slot = -1;
    HWND windows[kMaxListed];
    int n = CollectDocumentWindows(windows, kMaxListed);
    // With a single window, which 1 finds nothing, while 0 returns that same window.
    HWND found = which == 1 ? (n >= 2 ? windows[1] : 0) : (n >= 1 ? windows[n - 1] : 0);
    if (!found) return 0;
    for (int s = 0; s < DOCUMENT_SLOTS; s++) {
        const Document& d = DocumentTable[s];
        // Either window of a document leads to the same slot. A window that no slot knows is
        // logged and reported as not found.
        if (d.Window == found || d.SecondWindow == found) {
            if (slot) *slot = int16_t(s);
            return found;
        }
    }
    LOG_ERROR("%u", unsigned(found));
    return 0;
}

static void ActivateNext(int which)
{
    if (CountDocumentPanes() < 2) return;
    int16_t slot = -1;
    HWND window = FindNextDocumentWindow(which, &slot);
    if (!window) return;
    // SendMessage returns only after the activation has been handled, so the flag is up for
    // exactly the messages that the switch causes.
    WindowSwitching = 1;
    SendMessage(MdiClientWindow, WM_MDIACTIVATE, WPARAM(window), 0);
    UpdateWindow(window);
    WindowSwitching = 0;
    RequestImeWindowPosition(&DocumentTable[slot]);
    ViewUpkeepPending = 0;
    if ((CommonSettings.AppMaxHideCaption && ActiveDocumentWindow && IsZoomed(ActiveDocumentWindow)) ||
        CommonSettings.PrLineStatus) {
        ExecuteInput(window, 0, INPUT_SELECT_AND_CLAMP);
        ExecuteInput(window, 0, INPUT_AFTER_CHANGE);
    }
}

// With windows A, B, C from the top, repeating WindowNext raises C, then B, then A and so visits
// them all. Repeating WindowChange only swaps A and B.
void WindowNext(Document*) { ActivateNext(0); }
void WindowChange(Document*) { ActivateNext(1); }

void FindRecentDocumentSlots(int16_t* previous, int16_t* oldest)
{
    // Stamps wrap: each is read as its age behind the activation counter,
    // the stamp of the latest activation.
    auto age = [](uint16_t stamp) { return uint16_t(ActivationCounter - stamp); };
    int newestAge = 0x10000;
    for (int s = 0; s < DOCUMENT_SLOTS; s++) {
        const Document& d = DocumentTable[s];
        if (!HasWindow(d)) continue;
        newestAge = std::min<int>(newestAge, age(d.ActivationCount));
        // The latest activation may have been in a second view, so its stamp counts here too. The
        // second pass compares only the documents' own stamps.
        if (d.SecondWindow && d.SecondView) newestAge = std::min<int>(newestAge, age(d.SecondView->ActivationCount));
    }
    // The start values lie outside the range of ages, 0 to 65535, so the first candidate is
    // accepted. Ages 0, 3 and 9 give 3 as previous and 9 as oldest; a lone document with age 0 is
    // the oldest and leaves previous at -1.
    int best = -1, bestAge = 0x10000, low = -1, lowAge = -1;
    for (int s = 0; s < DOCUMENT_SLOTS; s++) {
        const Document& d = DocumentTable[s];
        if (!HasWindow(d)) continue;
        int a = age(d.ActivationCount);
        if (a > newestAge && a < bestAge) {
            best = s;
            bestAge = a;
        }
        if (a > lowAge) {
            low = s;
            lowAge = a;
        }
    }
    if (previous) *previous = int16_t(best);
    if (oldest) *oldest = int16_t(low);
}

// ---------------------------------------------------------------------------
// One window or the frame

void WindowRepaint(Document* doc) { InvalidateDocument(doc); }

void WindowMaximize(Document* doc)
{
    if (MdiClientWindow && HasWindow(*doc)) SendMessage(MdiClientWindow, WM_MDIMAXIMIZE, WPARAM(doc->Window), 0);
}

void WindowMinimize(Document* doc)
{
    // CloseWindow only minimizes a window; it does not destroy it.
    if (HasWindow(*doc)) CloseWindow(doc->Window);
}

void WindowRestore(Document* doc)
{
    if (MdiClientWindow && HasWindow(*doc)) SendMessage(MdiClientWindow, WM_MDIRESTORE, WPARAM(doc->Window), 0);
}

void WindowAppMaximize(Document*)
{
    if (FrameWindow) ShowWindow(FrameWindow, SW_SHOWMAXIMIZED);
}

void WindowAppMinimize(Document*)
{
    if (FrameWindow) ShowWindow(FrameWindow, SW_MINIMIZE);
}

void WindowAppRestore(Document*)
{
    if (FrameWindow) ShowWindow(FrameWindow, SW_RESTORE);
}

void WindowNew(Document* doc)
{
    // A document gets at most one second window, and that window is opened by path, so an untitled
    // document is left alone.
    if (doc->SecondWindow || doc->BufferKind != BUFFER_KIND_DOCUMENT || !doc->Pathname) return;
    int slot = DocumentSlot(doc);
    if (slot < 0) return;
    OpenDocument(doc->Pathname, OPEN_SECOND_WINDOW, slot);
}

// ---------------------------------------------------------------------------
// Closing

int AskSaveBeforeClose(HWND window)
{
    // Must come before CurrentDocument is read: the question is about the document of this window,
    // which need not have been the current one.
    ExecuteInput(window, 0, INPUT_SELECT);
    Document* doc = CurrentDocument;
    // A conversion due on save counts as a change: closing without asking
    // would drop it.
    if (!doc || doc->BufferKind || (!doc->Modified && !doc->ConvertOnSave)) return 1;
    CommandErrorFlag = 0;
    int answer = MessageDialogPrintf("保存の確認", 0x4E, 401, "%s\nこの文書は変更されています\n終了する前に保存しますか?",
                                     doc->Pathname ? doc->Pathname : "");
    if (answer == IDYES) {
        if (SaveDocument(doc, nullptr)) return 1;
        // A failed save refuses the close, so the changes stay open in the window.
        CommandErrorFlag = 1;
        return 0;
    }
    if (answer == IDNO) {
        doc->MarkChangeCount = 0;
        return 1;
    }
    // Cancel, like any answer other than yes or no, keeps the document open.
    return 0;
}

int QueryCloseAllDocuments()
{
    for (int s = 0; s < MAX_DOCUMENTS; s++) {
        const Document& d = DocumentTable[s];
        if (!HasWindow(d) || !IsWindow(d.Window)) continue;
        // The window answers the question itself, and zero means it refuses. Nothing is destroyed
        // in this loop, so a refusal leaves all windows open, though documents asked earlier may
        // already have been saved.
        if (!SendMessage(d.Window, WM_QUERYENDSESSION, 0, 0)) return 0;
    }
    return 1;
}

void DestroyAllDocumentWindows()
{
    if (!MdiClientWindow) return;
    ShowWindow(MdiClientWindow, SW_HIDE);
    HWND windows[kMaxListed];
    // The handles are gathered first because destroying a window changes the sibling chain being
    // walked. Nothing is asked here, so unsaved changes must have been dealt with before the call.
    int n = CollectDocumentWindows(windows, kMaxListed);
    // Going from the bottom up leaves the top window for last, which avoids activating another
    // window after each removal. IsWindow skips a handle that went away along with an earlier one.
    for (int i = n - 1; i >= 0; i--)
        if (IsWindow(windows[i])) SendMessage(MdiClientWindow, WM_MDIDESTROY, WPARAM(windows[i]), 0);
    ShowWindow(MdiClientWindow, SW_SHOW);
    PostToolListRefresh(9);
}

void WindowCloseAll(Document*)
{
    if (!ActiveDocumentWindow || !QueryCloseAllDocuments()) return;
    DestroyAllDocumentWindows();
    ViewUpkeepPending = 0;
}

// Window commands.  Stand-in: the commands are not built yet; only the
// close questions and the closing of all document windows are.
#include "shell/wincmds.h"

#include "editing/commands.h"
#include "shell/services.h"
#include "textstore/msgbox.h"
#include "textstore/save.h"

[[maybe_unused]] static const char Version[] = "@(#)wincmds.cpp version=1";

uint16_t MdiScrollBarAtStart;

// Stand-ins: these commands are not built yet; each only sets the error flag.
void WindowAppMaximize(Document*) { CommandErrorFlag = 1; }
void WindowAppMinimize(Document*) { CommandErrorFlag = 1; }
void WindowAppRestore(Document*) { CommandErrorFlag = 1; }
void WindowCascade(Document*) { CommandErrorFlag = 1; }
void WindowChange(Document*) { CommandErrorFlag = 1; }
void WindowCloseAll(Document*) { CommandErrorFlag = 1; }
void WindowIcon(Document*) { CommandErrorFlag = 1; }
void WindowMaximize(Document*) { CommandErrorFlag = 1; }
void WindowMinimize(Document*) { CommandErrorFlag = 1; }
void WindowNew(Document*) { CommandErrorFlag = 1; }
void WindowNext(Document*) { CommandErrorFlag = 1; }
void WindowRepaint(Document*) { CommandErrorFlag = 1; }
void WindowRestore(Document*) { CommandErrorFlag = 1; }
void WindowTileTate(Document*) { CommandErrorFlag = 1; }
void WindowTileTate2(Document*) { CommandErrorFlag = 1; }
void WindowTileYoko(Document*) { CommandErrorFlag = 1; }
void WindowTileYoko2(Document*) { CommandErrorFlag = 1; }

int AskSaveBeforeClose(HWND window)
{
    ExecuteInput(window, 0, INPUT_SELECT);
    Document* doc = CurrentDocument;
    if (!doc || doc->BufferKind || !doc->Modified) return 1;
    CommandErrorFlag = 0;
    int answer = MessageDialogPrintf("保存の確認", 0x4E, 401, "%s\nこの文書は変更されています\n終了する前に保存しますか?",
                                     doc->Pathname ? doc->Pathname : "");
    if (answer == IDYES) {
        if (SaveDocument(doc, nullptr)) return 1;
        CommandErrorFlag = 1;
        return 0;
    }
    if (answer == IDNO) {
        doc->MarkChangeCount = 0;
        return 1;
    }
    return 0;
}

// The document windows under the MDI client, top of the z-order first.
static int CollectDocumentWindows(HWND* out, int room)
{
    int n = 0, walked = 0;
    for (HWND w = GetWindow(MdiClientWindow, GW_CHILD); w && walked < 93 && n < room;
         w = GetWindow(w, GW_HWNDNEXT), walked++) {
        char cls[32];
        if (GetClassName(w, cls, sizeof cls) && !lstrcmp(cls, "VJWclasschild")) out[n++] = w;
    }
    return n;
}

int QueryCloseAllDocuments()
{
    if (!MdiClientWindow) return 1;
    HWND windows[69];
    int n = CollectDocumentWindows(windows, 69);
    for (int i = 0; i < n; i++)
        if (IsWindow(windows[i]) && !SendMessage(windows[i], WM_QUERYENDSESSION, 0, 0)) return 0;
    return 1;
}

void DestroyAllDocumentWindows()
{
    if (!MdiClientWindow) return;
    ShowWindow(MdiClientWindow, SW_HIDE);
    HWND windows[69];
    int n = CollectDocumentWindows(windows, 69);
    for (int i = n - 1; i >= 0; i--)
        if (IsWindow(windows[i])) SendMessage(MdiClientWindow, WM_MDIDESTROY, WPARAM(windows[i]), 0);
    ShowWindow(MdiClientWindow, SW_SHOW);
}

void FindRecentDocumentSlots(int16_t* previous, int16_t* oldest)
{
    // A slot counts while it has a window; stamps compare as unsigned.
    auto counted = [](const Document& d) { return d.Window != 0 && d.Window != BUFFER_WINDOW_HIDDEN; };
    int newest = -1;
    for (const Document& d : DocumentTable) {
        if (!counted(d)) continue;
        if (int(d.ActivationCount) > newest) newest = d.ActivationCount;
        if (d.SecondWindow && d.SecondView && int(d.SecondView->ActivationCount) > newest)
            newest = d.SecondView->ActivationCount;
    }
    int best = -1, bestStamp = -1, low = -1, lowStamp = 0xFFFF;
    for (int slot = 0; slot < DOCUMENT_SLOTS; slot++) {
        const Document& d = DocumentTable[slot];
        if (!counted(d)) continue;
        int stamp = d.ActivationCount;
        if (stamp < newest && stamp > bestStamp) {
            best = slot;
            bestStamp = stamp;
        }
        if (stamp < lowStamp) {
            low = slot;
            lowStamp = stamp;
        }
    }
    if (previous) *previous = int16_t(best);
    if (oldest) *oldest = int16_t(low);
}

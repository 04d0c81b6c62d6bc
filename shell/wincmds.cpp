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

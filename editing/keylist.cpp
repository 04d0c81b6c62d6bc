// Key list and function list: two read-only lists of what the keys do and
// what commands exist, each of which can be written to a text file in the
// program directory.  The function list also runs the chosen command or
// types its name into the document.
#include "editing/keylist.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editing/commands.h"
#include "editing/insert.h"
#include "editing/keylist.rh"
#include "editing/keys.h"
#include "editing/keyset.h"
#include "textstore/dialogrun.h"
#include "textstore/errorlog.h"
#include "textstore/msgbox.h"
#include "textstore/scratch.h"
#include "textstore/winutil.h"

#include "shell/services.h"

// Fills two modal dialogs from the command and binding tables and turns the user's choice into an
// action or a text file. The key list puts its lines straight into a list box and reads them back
// from there to write its file; the function list keeps its lines in a heap block that lives only
// while its dialog runs. ListEdit owns that block: it fills the pointers, runs the dialog, frees
// the block, and only then acts on the number the dialog returned. WriteListFile serves both
// lists.
[[maybe_unused]] static const char Version[] = "@(#)keylist.cpp version=2";

namespace {

// The buffer is 1,024 bytes larger than this limit. The last line may start at 63,487 and add at
// most 1,000 bytes and CR LF, which ends at 64,489 of 64,511 bytes, so the length also fits a
// 16-bit UINT.
constexpr size_t LIST_FILE_LIMIT = 63487;
constexpr int FUNCTION_LINES = 400;
constexpr int FUNCTION_LINE_SIZE = 100;
// Added to a table row when the command's name is to be typed, so that one dialog result can carry
// either request: 4012 means type the name of row 12, while a smaller positive result is a command
// id to run. Command ids must therefore stay below 4000.
constexpr int TYPE_RESULT = 4000;

// Set on every command and on WM_QUERY_CANCEL, so that the frame may cancel
// the list before it runs a remote command.
void MarkBusy(HWND dialog) { SetWindowLong(dialog, DWL_USER, 1); }

void ListFilePath(char* path, const char* name) { snprintf(path, 256, "%s/%s", GetProgramDirectory(), name); }

}  // namespace

int WriteListFile(const char* path, const char* const* lines, int count)
{
    HFILE file = _lcreat(path, 0);
    if (file == HFILE_ERROR) return 0;
    char* buffer = static_cast<char*>(malloc(LIST_FILE_LIMIT + 1024));
    if (!buffer) {
        _lclose(file);
        return 1;
    }
    size_t n = 0;
    for (int i = 0; i < count && n <= LIST_FILE_LIMIT; i++) {
        size_t length = strlen(lines[i]);
        if (length > 1000) length = 1000;
        memcpy(buffer + n, lines[i], length);
        n += length;
        buffer[n++] = '\r';
        buffer[n++] = '\n';
    }
    UINT written = _lwrite(file, buffer, UINT(n));
    if (written != UINT(n)) LOG_ERROR("%d %u %u", int(file), unsigned(n), written);
    _lclose(file);
    free(buffer);
    return 1;
}

// ---------------------------------------------------------------------------
// The key list

namespace {

DialogRect KeyListRect;

// Takes the text from the list box itself, so the file has the lines in the order shown. The
// dialog closes only when WriteListFile reports success; after a failure it stays open.
void WriteKeyList(HWND dialog)
{
    HWND list = GetDlgItem(dialog, IDC_KEY_LIST);
    int count = int(SendMessage(list, LB_GETCOUNT, 0, 0));
    // Room for at least one pointer is asked for, because calloc of zero bytes may return null and
    // would look like a lack of memory. The zeroed pointers let the clean-up free each entry even
    // when the loop stopped early.
    char** lines = static_cast<char**>(calloc(size_t(count > 0 ? count : 1), sizeof(char*)));
    bool ok = lines != nullptr;
    for (int i = 0; ok && i < count; i++) {
        int length = int(SendMessage(list, LB_GETTEXTLEN, WPARAM(i), 0));
        lines[i] = static_cast<char*>(malloc(size_t(length > 0 ? length : 0) + 1));
        ok = lines[i] != nullptr;
        if (ok) SendMessage(list, LB_GETTEXT, WPARAM(i), LPARAM(lines[i]));
    }
    char path[256];
    ListFilePath(path, "VJWKEY.TXT");
    if (!ok) {
        LOG_ERROR0();
    } else if (!WriteListFile(path, lines, count)) {
        MessageBoxPrintfOwner(dialog, "キー定義一覧ファイルの作成", MB_ICONEXCLAMATION, "一覧ファイル %s を作成できませんでした",
                              path);
        ok = false;
    }
    for (int i = 0; lines && i < count; i++) free(lines[i]);
    free(lines);
    if (ok) EndDialog(dialog, IDOK);
}

BOOL KeyListDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        HandleDialogSizing(dialog, message, wParam, lParam, IDC_KEY_LIST, &KeyListRect);
        SetProductCaption(dialog);
        SetItemFixedFont(dialog, IDC_KEY_LIST);
        HWND list = GetDlgItem(dialog, IDC_KEY_LIST);
        SubclassImeOffEdit(list);
        char line[512];
        // A zero Key ends this table and a zero First the next one; a null table pointer adds
        // nothing.
        for (const KeyBinding* b = KeyTable; b && b->Key; b++) SendMessage(list, LB_ADDSTRING, 0, LPARAM(VkBindingText(b, line)));
        for (const CharKeyBinding* b = CharTable; b && b->First; b++)
            SendMessage(list, LB_ADDSTRING, 0, LPARAM(CharBindingText(b, line)));
        SendMessage(list, LB_SETCURSEL, 0, 0);
        SetFocus(list);
        return FALSE;
    }
    case WM_SIZE:
    case WM_MOVE:
    case WM_NCDESTROY:
    case WM_GETMINMAXINFO:
        HandleDialogSizing(dialog, message, wParam, lParam, IDC_KEY_LIST, &KeyListRect);
        return message == WM_GETMINMAXINFO;
    case WM_QUERY_CANCEL:
        MarkBusy(dialog);
        return TRUE;
    case WM_COMMAND:
        MarkBusy(dialog);
        if (int16_t(HIWORD(lParam)) != BN_CLICKED) return FALSE;
        switch (int(LOWORD(wParam))) {
        case IDOK:
        case IDCANCEL:
            EndDialog(dialog, int(LOWORD(wParam)));
            return TRUE;
        case IDC_KEY_LIST_WRITE:
            WriteKeyList(dialog);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

}  // namespace

// Ignores its argument and works on the active window's document. The IME is closed while the list
// is open and opened again only when the first call returned nonzero, so a user who had it off
// doesn't get it switched on.
void ListKey(Document*)
{
    Document* doc = ActiveDocumentWindow ? DocumentFromWindow(ActiveDocumentWindow) : nullptr;
    int imeWasOpen = doc ? SetDocumentImeOpen(doc, 0) : 0;
    RunDialog(KeyListDlgProc, IDD_KEY_LIST, FrameWindow);
    if (doc && imeWasOpen) SetDocumentImeOpen(doc, 1);
}

// ---------------------------------------------------------------------------
// The function list

namespace {

struct FunctionListBlock {
    char Lines[FUNCTION_LINES][FUNCTION_LINE_SIZE];
    char* Items[FUNCTION_LINES];
    int16_t Rows[FUNCTION_LINES];
};

FunctionListBlock* Functions;
int FunctionCount;
int RememberedCurrent;
int RememberedTop;
char Preselect[32];
DialogRect FunctionListRect;

// Returns the chosen line or -1, and also stores the list's position for the next opening. The
// line is checked against FunctionCount, so a result other than -1 is a valid index into
// Functions->Rows.
int CurrentLine(HWND dialog)
{
    ListBoxState state{};
    if (!GetListBoxState(GetDlgItem(dialog, IDC_FUNCTION_LIST), &state)) return -1;
    RememberedCurrent = state.Current;
    RememberedTop = state.Top;
    return state.Current >= 0 && state.Current < FunctionCount ? state.Current : -1;
}

void KeysAndPlaces(int row, char* out)
{
    CommandKeysForRow(row, out, 128);
    MenuPlaceText(CommandTable[row].Id, out);
}

void WriteFunctionList(HWND dialog)
{
    char** lines = static_cast<char**>(calloc(size_t(FunctionCount > 0 ? FunctionCount : 1), sizeof(char*)));
    bool ok = lines != nullptr;
    for (int i = 0; ok && i < FunctionCount; i++) {
        char keys[512] = "";
        KeysAndPlaces(Functions->Rows[i], keys);
        char line[700];
        // The widest case is 99 bytes of line, a blank and 511 bytes of keys, 611 in all, so the
        // 700 bytes never cut it. Shorter lines are padded to 65 bytes so that the keys line up.
        snprintf(line, sizeof line, "%-65s %s", Functions->Lines[i], keys);
        lines[i] = strdup(line);
        ok = lines[i] != nullptr;
    }
    char path[256];
    ListFilePath(path, "VJWFUNC.TXT");
    if (!ok) {
        LOG_ERROR0();
    } else if (!WriteListFile(path, lines, FunctionCount)) {
        MessageBoxPrintfOwner(dialog, "機能一覧ファイルの作成", MB_ICONEXCLAMATION, "一覧ファイル %s を作成できませんでした", path);
        ok = false;
    }
    for (int i = 0; lines && i < FunctionCount; i++) free(lines[i]);
    free(lines);
    // -1 matches neither branch in ListEdit, so writing the file closes the dialog without running
    // or typing a command.
    if (ok) EndDialog(dialog, -1);
}

BOOL FunctionListDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        HandleDialogSizing(dialog, message, wParam, lParam, IDC_FUNCTION_LIST, &FunctionListRect);
        SetProductCaption(dialog);
        EnableDlgItem(dialog, IDC_FUNCTION_LIST_TYPE, ActiveDocumentWindow != 0);
        SetItemFixedFont(dialog, IDC_FUNCTION_LIST);
        FunctionCount = 0;
        // The remembered line is the default; a command named in Preselect replaces it once the
        // loop knows its line number.
        int current = RememberedCurrent;
        for (int r = 0; r < COMMAND_COUNT && FunctionCount < FUNCTION_LINES; r++) {
            const char* description = CommandDescriptionFromRow(r);
            if (!description[0]) continue;
            snprintf(Functions->Lines[FunctionCount], FUNCTION_LINE_SIZE, "%-22s %s", CommandNameFromRow(r), description);
            Functions->Rows[FunctionCount] = int16_t(r);
            if (Preselect[0] && strcmp(CommandNameFromRow(r), Preselect) == 0) current = FunctionCount;
            FunctionCount++;
        }
        ListBoxState state{};
        state.MaxMarked = -1;
        state.Count = int16_t(FunctionCount);
        state.Items = Functions->Items;
        state.Columns = 1;
        state.Rows = -1;
        state.Margin = 2;
        state.ColumnWidth = FUNCTION_LINE_SIZE - 1;
        state.Current = int16_t(current >= 0 && current < FunctionCount ? current : 0);
        state.Top = int16_t(RememberedTop >= 0 && RememberedTop <= state.Current ? RememberedTop : state.Current);
        SetListBoxState(GetDlgItem(dialog, IDC_FUNCTION_LIST), &state);
        SetFocus(GetDlgItem(dialog, IDC_FUNCTION_LIST));
        // Code 2 is the notification that the list branch below answers by filling the status
        // line. Posting it shows the keys of the initial line before the user moves; it is handled
        // after WM_INITDIALOG has returned.
        PostMessage(dialog, WM_COMMAND, IDC_FUNCTION_LIST, MAKELPARAM(GetDlgItem(dialog, IDC_FUNCTION_LIST), 2));
        return FALSE;
    }
    case WM_SIZE:
    case WM_MOVE:
    case WM_NCDESTROY:
    case WM_GETMINMAXINFO:
        HandleDialogSizing(dialog, message, wParam, lParam, IDC_FUNCTION_LIST, &FunctionListRect);
        return message == WM_GETMINMAXINFO;
    case WM_QUERY_CANCEL:
        MarkBusy(dialog);
        return TRUE;
    case WM_COMMAND: {
        MarkBusy(dialog);
        int id = int(LOWORD(wParam));
        int code = int(int16_t(HIWORD(lParam)));
        if (id == IDC_FUNCTION_LIST) {
            if (code == 2) {
                int line = CurrentLine(dialog);
                char text[512] = "";
                if (line >= 0) KeysAndPlaces(Functions->Rows[line], text);
                SetDlgItemText(dialog, IDC_FUNCTION_LIST_STATUS, text);
            }
            return TRUE;
        }
        if (code != BN_CLICKED) return FALSE;
        // Read before the switch, so that each button, Cancel included, also stores the list
        // position.
        int line = CurrentLine(dialog);
        switch (id) {
        case IDOK:
            if (line >= 0) EndDialog(dialog, CommandTable[Functions->Rows[line]].Id);
            return TRUE;
        case IDC_FUNCTION_LIST_TYPE:
            if (line >= 0) EndDialog(dialog, TYPE_RESULT + Functions->Rows[line]);
            return TRUE;
        case IDC_FUNCTION_LIST_COMMAND_HELP:
            if (line >= 0) OpenCommandHelp(CommandTable[Functions->Rows[line]].Id);
            return TRUE;
        case IDC_FUNCTION_LIST_WRITE:
            WriteFunctionList(dialog);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, -1);
            return TRUE;
        }
        return FALSE;
    }
    }
    return FALSE;
}

}  // namespace

void ListEdit(Document*)
{
    BuildMenuPlaceMap();
    Functions = static_cast<FunctionListBlock*>(calloc(1, sizeof(FunctionListBlock)));
    if (!Functions) {
        LOG_ERROR0();
        FreeMenuPlaceMap();
        return;
    }
    for (int i = 0; i < FUNCTION_LINES; i++) Functions->Items[i] = Functions->Lines[i];
    int result = RunDialog(FunctionListDlgProc, IDD_FUNCTION_LIST, FrameWindow);
    free(Functions);
    Functions = nullptr;
    FunctionCount = 0;
    if (FrameWindow) UpdateWindow(FrameWindow);
    if (result >= TYPE_RESULT && result - TYPE_RESULT < COMMAND_COUNT) {
        ExecuteInput(ActiveDocumentWindow, 0, INPUT_SELECT_AND_CLAMP);
        if (CurrentDocument) {
            const char* name = CommandNameFromRow(result - TYPE_RESULT);
            InsertString(CurrentDocument, name, int16_t(strlen(name)));
        }
        ExecuteInput(ActiveDocumentWindow, 0, INPUT_AFTER_CHANGE);
    } else if (result > 0 && result != IDM_ListEdit) {
        // The list's own command isn't run, since that would only open the list again. Without a
        // document window the command goes to the frame.
        ExecuteInput(ActiveDocumentWindow ? ActiveDocumentWindow : FrameWindow, unsigned(result), INPUT_COMMAND);
    }
    FreeMenuPlaceMap();
}

// The name is cleared again afterwards, so a later ordinary ListEdit starts at the remembered
// line. A null name acts like an empty one, which matches no command.
void ShowFunctionListFor(const char* name)
{
    StrCopyN(Preselect, name ? name : "", sizeof Preselect);
    ListEdit(nullptr);
    Preselect[0] = 0;
}

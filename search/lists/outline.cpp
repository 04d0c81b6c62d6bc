// The List commands and their driver.  The built outline is kept as a
// cache keyed by the document's state; the key holds the document's edit
// stamp, which only grows, so an edit that puts the change count back
// (replace-all, an undo to the saved state) never leaves a stale list.
#include "search/lists/outline.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/services.h"
#include "editing/commands.h"
#include "editing/marks.h"
#include "editing/services.h"
#include "search/lists/builder.h"
#include "search/lists/listset.h"
#include "search/lists/outline.rh"
#include "search/lists/threads.h"
#include "search/lists/toollist.h"
#include "shell/services.h"
#include "textstore/dialogrun.h"
#include "textstore/filecmds.h"
#include "textstore/rows.h"
#include "textstore/scratch.h"
#include "textstore/settings.h"

// Runs a List command from request to result: it reuses or rebuilds the one outline store, selects
// the entry nearest the cursor, then shows the entries in a dialog or in the resident tool list.
// RunOutline is the centre; the commands and the tool list refresh set the request flags around it
// and clear or restore them afterwards. The store is reused while the document still matches a key
// recorded at the end of the last successful run. Choosing an entry in the dialog reads the number
// at its front and turns it back into a display row for the cursor.
[[maybe_unused]] static const char Version[] = "@(#)outline.cpp version=2";

int16_t ListAutoClose = 0;

namespace {

// The document state an outline was built from. Kind starts at -1, which no outline kind equals,
// so nothing matches before the first run has been recorded.
struct CacheKey {
    int16_t Kind = -1;
    uint8_t Modified = 0;
    int32_t LoadedBytes = 0;
    uint16_t ActivationCount = 0;
    uint32_t EditStamp = 0;
    uint8_t LineScr = 0;
    int16_t Language = 0;
    uint16_t MarkChangeCount = 0;
    Document* Doc = nullptr;
};

CacheKey Key;
// Nonzero while a request is for the resident list: RunOutline then shows no dialog, wait cursor
// or progress text.
int16_t ResidentRequest = 0;
// The kind the resident list is refreshed with; -1 until a list has been shown there, and a
// refresh does nothing until then.
int16_t ResidentKind = -1;
int16_t Stale = 1;
// Set while a function list is asked for, so that the resident list keeps
// asking for functions when a plain-text document gave it headings.
int16_t FunctionRequest = 0;
// Element 0 is the entry count and element i + 1 the number of entry i. This matches the list box,
// whose item 0 is the path name.
int32_t* LineTable = nullptr;
int16_t LinePageSwitch = 0;
Document* ResidentDocument = nullptr;
DialogRect OutlineDialogRect{};

}  // namespace

const int32_t* ResidentLineTable() { return LineTable; }
int16_t ResidentPageSwitch() { return LinePageSwitch; }
void FreeResidentLineTable()
{
    std::free(LineTable);
    LineTable = nullptr;
}

void InvalidateOutline() { Stale = 1; }

// The kind a request runs on a document: a function list of plain text is
// its heading list.
static int16_t EffectiveKind(Document* doc, int16_t kind)
{
    // For example, kind 1 on a document with Language 0 becomes kind 9; on other languages it
    // stays 1.
    return kind == OUTLINE_FUNCTION && doc && doc->Language == 0 ? int16_t(OUTLINE_CAPTION) : kind;
}

int IsOutlineCacheValid(Document* doc, int16_t kind)
{
    // Two special kinds are accepted: -1 asks about whatever the store holds, -2 about the
    // resident list's kind. The second is noted here because kind is overwritten next, and it
    // later skips the ActivationCount test.
    bool resident = kind == -2;
    if (kind == -1) kind = Outline.Kind;
    else if (kind == -2) kind = EffectiveKind(doc, ResidentKind);
    if (!doc || kind != Key.Kind || kind != Outline.Kind || !Outline.Entries) return 0;
    // The case and control lists are scanned from the cursor's row, which is not part of the key,
    // so they are rebuilt on each request.
    if (kind == OUTLINE_CASE || kind == OUTLINE_CONTROL || Stale) return 0;
    if (doc->Modified != Key.Modified || doc->LoadedBytes != Key.LoadedBytes ||
        (!resident && doc->ActivationCount != Key.ActivationCount) || doc->EditStamp != Key.EditStamp ||
        doc->LineScr != Key.LineScr || doc->Language != Key.Language)
        return 0;
    // Only the mark list depends on the marks, so other kinds stay valid when a mark changes.
    if (kind == OUTLINE_MARK && doc->MarkChangeCount != Key.MarkChangeCount) return 0;
    return doc == Key.Doc;
}

void RememberOutlineKey(Document* doc, int16_t kind)
{
    Key.Kind = kind;
    Key.Modified = doc->Modified;
    Key.LoadedBytes = doc->LoadedBytes;
    Key.ActivationCount = doc->ActivationCount;
    Key.EditStamp = doc->EditStamp;
    Key.LineScr = doc->LineScr;
    Key.Language = doc->Language;
    Key.MarkChangeCount = doc->MarkChangeCount;
    Key.Doc = doc;
}

static uint32_t EntryNumber(int index, Document* doc)
{
    // 0 stands for no entry: the jump ignores it, and the search for the nearest entry never picks
    // it.
    if (!Outline.Entries || index < 0 || index >= Outline.Count) return 0;
    return ReadEntryNumber(Outline.Entries[index], EntryNumberColumn(Outline.Kind, doc->Language), Outline.PageSwitch,
                           doc->PageLine);
}

void FillOutlineListState(ListBoxState* state)
{
    *state = ListBoxState{};
    state->MaxMarked = -1;
    state->Marks = nullptr;
    state->Count = int16_t(Outline.Count);
    // The rows are borrowed from the store, not copied, so this state must not be used after the
    // store has been freed or rebuilt.
    state->Items = Outline.Entries;
    state->Columns = 1;
    state->Rows = -1;
    state->Current = Outline.Selected;
    state->MatchColumn = state->TypedEnd = Outline.PrefixColumn;
    state->Margin = 3;
    state->ColumnWidth = 250;
    // Puts the selection eight rows below the top, then pulls the top back until 17 rows are
    // filled. With 100 entries and entry 98 selected, top goes from 90 to 83; with fewer than 17
    // entries it ends at 0.
    int top = Outline.Selected - 8;
    if (top < 0) top = 0;
    while (top > 0 && top + 17 > Outline.Count) top--;
    state->Top = int16_t(top < 0 ? 0 : top);
}

void ShowOutlineInToolList(const ListBoxState* state, int keepPosition)
{
    HWND list = ToolListBox();
    if (CommonSettings.AlwaysWin != 4 || !list) return;
    ResidentKind = FunctionRequest ? int16_t(OUTLINE_FUNCTION) : Outline.Kind;
    // The position must be read before the list is emptied, since the reset loses both values.
    LRESULT selection = SendMessage(list, LB_GETCURSEL, 0, 0);
    LRESULT top = SendMessage(list, LB_GETTOPINDEX, 0, 0);
    SendMessage(list, WM_SETREDRAW, FALSE, 0);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    Document* doc = MakeActiveDocumentCurrent();
    // Redrawing is switched off above, so each way out from here on has to go through this, or the
    // list would stay frozen.
    auto finish = [&] {
        SendMessage(list, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(list, nullptr, TRUE);
    };
    if (!doc) {
        finish();
        return;
    }
    ResidentDocument = doc;
    SendMessage(list, LB_ADDSTRING, 0, LPARAM(doc->Pathname ? doc->Pathname : ""));
    // A null state means that nothing was found; the list then shows the path name alone.
    if (!state) {
        finish();
        return;
    }
    for (int i = 0; i < state->Count; i++) {
        // The list box can run out of memory; the loop then stops and the rows already added stay.
        LRESULT r = SendMessage(list, LB_ADDSTRING, 0, LPARAM(state->Items[i]));
        if (r == LB_ERR || r == LB_ERRSPACE) break;
    }
    FreeResidentLineTable();
    // Count + 1 numbers are needed and the 10 spare bytes cover the extra one: three entries take
    // 16 bytes of the 22 allocated.
    LineTable = static_cast<int32_t*>(std::calloc(1, size_t(state->Count) * 4 + 10));
    if (LineTable) {
        int column = EntryNumberColumn(Outline.Kind, doc->Language);
        for (int i = 0; i < state->Count; i++)
            LineTable[i + 1] = int32_t(ReadEntryNumber(state->Items[i], column, Outline.PageSwitch, doc->PageLine));
        LineTable[0] = state->Count;
    }
    LinePageSwitch = Outline.PageSwitch;
    // Item 1 is the first entry, below the path name.
    SendMessage(list, LB_SETCURSEL, 1, 0);
    finish();
    if (keepPosition) {
        // The top is restored before the selection, because selecting an item scrolls it into view
        // if needed. An old selection of -1 clears the one made above.
        SendMessage(list, LB_SETTOPINDEX, WPARAM(top < 0 ? 0 : top), 0);
        SendMessage(list, LB_SETCURSEL, WPARAM(selection), 0);
    }
}

// ---------------------------------------------------------------------------
// The outline dialog

static Document* DialogDocument = nullptr;

static void JumpToSelected(HWND dialog)
{
    ListBoxState state;
    // The selection is read into a local state first, as the list control goes away with the
    // dialog.
    GetListBoxState(GetDlgItem(dialog, IDC_OUTLINE_LIST), &state);
    ShowOutlineInToolList(&state, 1);
    EndDialog(dialog, 0);
    LastDialogCloseId = 1;
    ExecuteInput(ActiveDocumentWindow, 0, INPUT_SELECT_AND_CLAMP);
    Document* doc = CurrentDocument;
    if (doc && state.Current >= 0 && state.Current < Outline.Count) {
        int32_t target = int32_t(EntryNumber(state.Current, doc)) - 1;
        if (target != -1) {
            // With LineScr or PrintPage set the entries already count display rows; otherwise they
            // count logical lines, which must be converted when lines wrap.
            if (!doc->LineScr && !doc->PrintPage) target = LineToRow(doc, target);
            doc->CursorByte = 0;
            doc->CursorColumn = -1;
            GotoRow(doc, target, 1);
        }
    }
    ExecuteInput(ActiveDocumentWindow, 0, INPUT_AFTER_CHANGE);
}

static void InitOutlineDialog(HWND dialog)
{
    Document* doc = MakeActiveDocumentCurrent();
    DialogDocument = doc;
    if (!doc) return;
    const char* title = OutlineKinds[Outline.Kind].Title;
    if (Outline.Kind == OUTLINE_FUNCTION) {
        // Indexed by Language. The null entries for 0 and 1 keep the title from the kinds' table,
        // as does a Language of 10 or more.
        static const char* const ByLanguage[10] = {
            nullptr,         nullptr,     "プロシージャ一覧", "topic 一覧",       "sub,function 一覧",
            "NIFTYの発言一覧", "セクション一覧", "PCVANの発言一覧", "InternetMail一覧", "procedure一覧"};
        if (doc->Language < 10 && ByLanguage[doc->Language]) title = ByLanguage[doc->Language];
    }
    SetWindowText(dialog, title);
    SetProductCaption(dialog);
    const char* path = doc->Pathname ? doc->Pathname : "";
    if (Outline.Kind == OUTLINE_USER) SetDlgItemPrintf(dialog, IDC_OUTLINE_PATH, "[%s]  %s", CommonSettings.ListUserString, path);
    else SetDlgItemText(dialog, IDC_OUTLINE_PATH, path);
    char note[48] = "";
    // A StopRow other than -1 means that the build ended early, so the status line tells from
    // where entries are left out, in the unit the entries use.
    if (Outline.StopRow != -1)
        std::snprintf(note, sizeof note, "(%ld行以降省略)",
                      long(doc->LineScr || doc->PrintPage ? Outline.StopRow : Outline.StopLine));
    if (Outline.PageSwitch) {
        int pageLine = doc->PageLine > 0 ? doc->PageLine : 1;
        SetDlgItemPrintf(dialog, IDC_OUTLINE_STATUS, "項目数=%u個 ｶｰｿﾙ=%u頁%u行目%s", unsigned(Outline.Count),
                         unsigned(doc->CursorRow / pageLine + 1), unsigned(doc->CursorRow % pageLine + 1), note);
    } else {
        char number[24];
        const char* shown = FormatRowNumber(doc, doc->CursorRow, number);
        while (*shown == ' ') shown++;
        SetDlgItemPrintf(dialog, IDC_OUTLINE_STATUS, "項目数=%u個 ｶｰｿﾙ=%s行目%s", unsigned(Outline.Count), shown, note);
    }
    SetItemFixedFont(dialog, IDC_OUTLINE_LIST);
    ListBoxState state;
    FillOutlineListState(&state);
    SetListBoxState(GetDlgItem(dialog, IDC_OUTLINE_LIST), &state);
}

static BOOL CALLBACK OutlineDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        HandleDialogSizing(dialog, message, wParam, lParam, IDC_OUTLINE_LIST, &OutlineDialogRect);
        InitOutlineDialog(dialog);
        SetFocus(GetDlgItem(dialog, IDC_OUTLINE_LIST));
        // FALSE tells the dialog manager to leave the focus on the list, where it was just set;
        // TRUE would let it choose the control.
        return FALSE;
    case WM_MOVE:
    case WM_SIZE:
    case WM_NCDESTROY:
    case WM_GETMINMAXINFO:
        HandleDialogSizing(dialog, message, wParam, lParam, IDC_OUTLINE_LIST, &OutlineDialogRect);
        return FALSE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK: JumpToSelected(dialog); return TRUE;
        case IDCANCEL: {
            EndDialog(dialog, -1);
            LastDialogCloseId = 2;
            // The state is negative while Shift is down, so cancelling also copies the list to the
            // tool list unless Shift is held. EndDialog only marks the dialog for closing, so its
            // list can still be read here.
            if (GetKeyState(VK_SHIFT) >= 0) {
                ListBoxState state;
                GetListBoxState(GetDlgItem(dialog, IDC_OUTLINE_LIST), &state);
                ShowOutlineInToolList(&state, 1);
            }
            return TRUE;
        }
        case IDC_OUTLINE_HELP: OpenContextHelp(OutlineKinds[Outline.Kind].HelpContext); return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

// ---------------------------------------------------------------------------
// The driver

static int16_t PrefixColumn(Document* doc, int16_t kind)
{
    if (Outline.PageSwitch) return 9;
    switch (kind) {
    case OUTLINE_PREPROCESSOR:
    case OUTLINE_INCLUDE_DEFINE: return doc->Language == 2 ? 6 : 7;
    case OUTLINE_FUNCTION:
        switch (doc->Language) {
        case 2: return 6;
        case 6: return 7;
        case 3: return 13;
        case 5:
        case 7:
        case 8: return 7;
        default: return 0;
        }
    case OUTLINE_CAPTION: return 7;
    default: return 6;
    }
}

int16_t RunOutline(Document* doc, int16_t kind)
{
    // A null document is the way to ask for nothing but a forced rebuild at the next request; the
    // kind is then ignored.
    if (!doc) {
        InvalidateOutline();
        return 0;
    }
    // The option holds for one run. RunListCommand has already copied it into ResidentRequest.
    ListAutoClose = 0;
    // Set before the cache test, which therefore relies on Key.Kind to tell whether the stored
    // entries are of this kind.
    Outline.Kind = kind;
    int32_t startRow = kind == OUTLINE_CASE || kind == OUTLINE_CONTROL ? doc->CursorRow : 0;
    Outline.PageSwitch = int16_t((doc->PrintPage && (kind == OUTLINE_MARK || kind == OUTLINE_USER || kind == OUTLINE_CAPTION)) ||
                                 (kind == OUTLINE_FUNCTION && doc->Language == 0));
    // PageSwitch must be settled first, because the page form overrides the column of the kind.
    Outline.PrefixColumn = PrefixColumn(doc, kind);
    if (!IsOutlineCacheValid(doc, kind)) {
        FreeOutline();
        Stale = 0;
        if (!AllocOutline()) return 0;
        Outline.ToToolList = ResidentRequest;
        int imeWasOpen = 0;
        if (!ResidentRequest) {
            ShowMousePointer(1);
            SetCursor(LoadCursor(0, IDC_WAIT));
            SetAndShowStatusMessage("検索中");
            UpdateStatusBar();
            imeWasOpen = SetDocumentImeOpen(doc, 0);
        }
        BuildOutline(doc, startRow);
        if (!ResidentRequest) {
            SetDocumentMouseCursor(doc);
            ShowStatusMessage("");
            if (imeWasOpen) SetDocumentImeOpen(doc, 1);
        }
        if (Outline.Count == 0) {
            // An empty result is not kept: the next request scans again.
            InvalidateOutline();
            if (ResidentRequest) ShowOutlineInToolList(nullptr, 1);
            else SetStatusMessageF("%sがありません", OutlineKinds[kind].Noun);
            FreeOutline();
            return 0;
        }
        // Ordering happens only after a build, so a reused store keeps the order it has; this is
        // why changing the tree option invalidates it.
        if (kind == OUTLINE_FUNCTION && ListTree) {
            if (doc->Language == 5) OrderNiftyThreads();
            else if (doc->Language == 7 || doc->Language == 8) OrderMailThreads();
        }
    }
    // Counts the cursor in the same unit as the entries, display rows or logical lines, so that
    // the two can be compared.
    uint32_t cursor = uint32_t((doc->LineScr || doc->PrintPage ? doc->CursorRow : RowToLine(doc, doc->CursorRow)) + 1);
    uint32_t best = 1;
    Outline.Selected = 0;
    for (int i = 0; i < Outline.Count; i++) {
        uint32_t number = EntryNumber(i, doc);
        // Picks the largest number not past the cursor without relying on sorted entries, as
        // thread ordering may mix them. With entries 10, 40, 25 and the cursor at 30, entry 2
        // wins; of equal numbers the last wins, and if all lie past the cursor entry 0 stays
        // selected.
        if (number >= best && number <= cursor) {
            best = number;
            Outline.Selected = int16_t(i);
        }
    }
    int16_t result = 0;
    if (ResidentRequest) {
        ListBoxState state;
        FillOutlineListState(&state);
        ShowOutlineInToolList(&state, 1);
    } else {
        result = int16_t(RunDialog(OutlineDlgProc, IDD_OUTLINE, FrameWindow));
    }
    // Recorded after the dialog has closed and any jump is done, so the key holds the document's
    // state as those steps left it.
    RememberOutlineKey(doc, kind);
    return result;
}

int16_t RefreshToolListOutline(Document* doc)
{
    if (ResidentKind == -1 || !doc) return 0;
    int16_t saved = ResidentRequest;
    ResidentRequest = 1;
    // Lets a refresh that shows headings for plain text still be remembered as a function list, so
    // a later document in another language gets its functions.
    FunctionRequest = ResidentKind == OUTLINE_FUNCTION;
    int16_t r = RunOutline(doc, EffectiveKind(doc, ResidentKind));
    FunctionRequest = 0;
    ResidentRequest = saved;
    return r;
}

int IsToolListDocument(Document* doc) { return doc && doc == ResidentDocument; }

int16_t ListOptionTree(int16_t set, int16_t value)
{
    // With set at 0 this is a query, answering -1 for on and 0 for off; otherwise value is stored.
    if (set == 0) return ListTree ? -1 : 0;
    if (value != ListTree) InvalidateOutline();
    ListTree = value;
    return 0;
}

int16_t ListOptionAutoClose(int16_t value)
{
    // The value -1000 asks for the setting instead of changing it.
    if (value == -1000) return ListAutoClose;
    ListAutoClose = value ? 1 : 0;
    return 0;
}

void ResetUserStringList() { RunOutline(nullptr, OUTLINE_USER); }

// ---------------------------------------------------------------------------
// The commands

static void RunListCommand(Document* doc, int16_t kind)
{
    if (!doc) return;
    // Copied here because RunOutline clears the option at its start. The flag is cleared after the
    // run so that the next command opens the dialog again.
    ResidentRequest = ListAutoClose;
    RunOutline(doc, kind);
    ResidentRequest = 0;
}

void ListFunction(Document* doc)
{
    // Must be set around the whole run: the kind passed on may already be the heading kind, and
    // the flag is what still tells that functions were asked for.
    FunctionRequest = 1;
    RunListCommand(doc, EffectiveKind(doc, OUTLINE_FUNCTION));
    FunctionRequest = 0;
}
void ListPreprocessor(Document* doc) { RunListCommand(doc, OUTLINE_PREPROCESSOR); }
void ListMark(Document* doc) { RunListCommand(doc, OUTLINE_MARK); }
void ListIncludeDefine(Document* doc) { RunListCommand(doc, OUTLINE_INCLUDE_DEFINE); }
void ListCase(Document* doc) { RunListCommand(doc, OUTLINE_CASE); }
void ListStruct(Document* doc) { RunListCommand(doc, OUTLINE_STRUCT); }
void ListComment(Document* doc) { RunListCommand(doc, OUTLINE_COMMENT); }
void ListCLanguage(Document* doc) { RunListCommand(doc, OUTLINE_CONTROL); }
void ListCaption(Document* doc) { RunListCommand(doc, OUTLINE_CAPTION); }

void ListUserInput(Document* doc)
{
    if (!doc) return;
    int r = AskListUserString();
    UpdateAllWindows();
    if (r != 1 || !CommonSettings.ListUserString[0]) return;
    // The user string is not part of the cache key, so without this a new string would bring back
    // the list of the old one.
    RunOutline(nullptr, OUTLINE_USER);
    RunListCommand(doc, OUTLINE_USER);
}

void ListUser(Document* doc)
{
    if (!doc) return;
    // Without a string yet, the dialog asks for one and runs the list itself.
    if (!CommonSettings.ListUserString[0]) ListUserInput(doc);
    else RunListCommand(doc, OUTLINE_USER);
}

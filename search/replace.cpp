// Replace.  A run searches the first match, lets the confirmation replace
// or skip each one, and after "全置換(&A)" replaces the rest inside a small
// progress box in bounded steps, so that the editor keeps answering.  The
// whole of a replace-all is one undo step; the document's change count is
// put back afterwards so that the text store's clean-up does not start in
// the middle of a run.
#include "search/replace.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "common/wstr.h"
#include "display/services.h"
#include "editing/caret.h"
#include "editing/commands.h"
#include "editing/insert.h"
#include "editing/jump.h"
#include "editing/keymacro.h"
#include "editing/select.h"
#include "editing/services.h"
#include "search/finddlg.h"
#include "search/matcher.h"
#include "search/pattern.h"
#include "search/searchengine.h"
#include "search/searchset.h"
#include "search/searchsvc.h"
#include "shell/messages.h"
#include "shell/services.h"
#include "shell/settings/hosts.h"
#include "textstore/dialogrun.h"
#include "textstore/edit.h"
#include "textstore/filecmds.h"
#include "textstore/rows.h"
#include "textstore/scratch.h"
#include "textstore/settings.h"
#include "textstore/swapfile.h"
#include "textstore/winutil.h"

[[maybe_unused]] static const char Version[] = "@(#)replace.cpp version=2";

struct ReplacementEntry {
    char Text[REPLACEMENT_SIZE];  // decoded bytes, not terminated
    int16_t Length;
};

static ReplacementEntry Entries[PATTERN_SLOTS];
static std::string MultiFind[PATTERN_SLOTS], MultiReplace[PATTERN_SLOTS];
static bool MultiPair[PATTERN_SLOTS];

int16_t ConfirmDialogOpen;
int32_t ReplaceCount;
int16_t ReplaceAllAtOnce;

// The current run.
static Document* RunDocument;
static int16_t MatchLength, MatchIndex, NextStartOffset;
static int16_t StartChangeCount;
static int16_t ReplaceGrab = -1;
static bool StepGate;
static int16_t RunMarkStop;
// Set when a replacement could not be made (a line would grow too long, no
// room for another block, swap-file trouble): the run ends there.
static bool RunStopped;
// The swap file's count of warnings when the run started: one warning (its
// disk runs low or refused a block) ends the run, instead of a box every
// few blocks for as long as it goes on.
static int RunSwapWarnings;

static bool SwapTrouble()
{
    return SwapSpaceWarning || SwapErrorPending || SwapWarningsShown() != RunSwapWarnings;
}

static const OptionCheckBox REPLACE_OPTIONS[] = {
    {IDC_FIND_CASE, &SearchState.Case},         {IDC_FIND_WORD, &SearchState.Word},
    {IDC_FIND_STOP_MARK, &SearchState.StopMark}, {IDC_REPLACE_FROM_TOP, &SearchState.FromTop},
    {IDC_REPLACE_GO_BACK, &SearchState.GoBack},  {IDC_FIND_SAME1, &SearchState.Same1},
    {IDC_FIND_AIMAI, &SearchState.Aimai},       {0, nullptr},
};

static bool CannotEdit(Document* doc)
{
    return !CanEditDocument(doc) || doc->Window == BUFFER_WINDOW_HIDDEN;
}

bool ReplaceRunStopped() { return RunStopped; }

void ReportReplaceCount(bool now)
{
    const char* format = RunStopped ? "%lu 個置換したところで中止しました" : "%lu 個置換しました ";
    if (now) ShowStatusMessageF(format, (unsigned long)ReplaceCount);
    else SetStatusMessageF(format, (unsigned long)ReplaceCount);
}

static void ReportCount() { ReportReplaceCount(false); }

// The find and raw replacement strings of the current match.
static const char* CurrentFind()
{
    return SearchState.MultiPatternMode ? MultiFind[MatchIndex].c_str() : SearchState.LastFind;
}
static const char* CurrentReplacement()
{
    return SearchState.MultiPatternMode ? MultiReplace[MatchIndex].c_str() : SearchState.LastRReplace;
}
static const ReplacementEntry& CurrentEntry() { return Entries[SearchState.MultiPatternMode ? MatchIndex : 0]; }

static void ShowWhatIsReplaced(HWND dialog)
{
    SetDlgItemPrintf(dialog, IDC_CONFIRM_WHAT, "%s[%s]→[%s]", SearchState.UsedEquivalence ? "※" : "", CurrentFind(),
                     CurrentReplacement());
}

static bool EmptyMatchOfDollar()
{
    uint16_t flags = SearchState.SlotFlags[SearchState.MultiPatternMode ? MatchIndex : 0];
    return MatchLength == 0 && (flags & PATTERN_HAS_DOLLAR);
}

// Replaces the match at the cursor and moves the cursor past the inserted
// bytes; false when the line edit failed.
static bool ReplaceMatchAtCursor(Document* doc)
{
    doc->SearchHighlight = 0;
    RowInfo ri;
    if (!GetRowInfo(doc, doc->CursorRow, 1, &ri, nullptr) || !ri.Text) return false;
    int offset = int(ri.Text - LineText(ri.Line)) + doc->CursorByte;
    int32_t oldRows = doc->RowCount;
    uint16_t oldFlags = ri.Line->Flags;
    const ReplacementEntry& e = CurrentEntry();
    if (!ReplaceInLine(doc, doc->CursorRow, offset, MatchLength, e.Text, e.Length, -1)) return false;
    int32_t first = LineStartRow(doc, doc->CursorRow);
    int rowIndex = 0;
    int byte = LineOffsetToRowColumn(doc, offset + e.Length, first, &rowIndex);
    doc->CursorRow = first + rowIndex;
    doc->CursorByte = int16_t(byte);
    doc->CursorColumn = -1;
    RedrawAfterEdit(doc, oldRows, oldFlags);
    return true;
}

// Searches the next match for the confirmation or the replace-all loop.
static SearchResult SearchNextMatch(Document* doc)
{
    uint16_t jump = CommonSettings.JumpScroll;
    CommonSettings.JumpScroll = 0;
    SearchState.Replacing = 1;
    int16_t length = 0, index = 0;
    SearchResult r = SearchForward(doc, &length, NextStartOffset, &index);
    SearchState.Replacing = 0;
    CommonSettings.JumpScroll = jump;
    MatchLength = length;
    MatchIndex = index;
    SearchState.SearchFound = r == SEARCH_FOUND;
    return r;
}

// Shows the current match again once the operation that found it has
// ended (the end of an operation takes the highlight away).
static void ReshowMatch(Document* doc)
{
    RowInfo ri;
    if (GetRowInfo(doc, doc->CursorRow, 1, &ri, nullptr) && ri.Text) ShowMatch(doc, &ri, doc->CursorRow, MatchLength);
}

static void EndRunDialog(HWND dialog, int id, int result)
{
    LastDialogCloseId = id;
    EndDialog(dialog, result);
}

// ---------------------------------------------------------------------------
// The confirmation

// Replaces the current match; true when the dialog goes on searching.
static bool ConfirmReplace(HWND dialog, int id)
{
    Document* doc = BeginSearchOperation();
    if (!doc) {
        EndRunDialog(dialog, id, IDCANCEL);
        return false;
    }
    bool goOn = false;
    if (MatchLength == 0 && CurrentEntry().Length == 0) {
        EndRunDialog(dialog, IDCANCEL, IDCANCEL);
    } else if (!ReplaceMatchAtCursor(doc)) {
        RunStopped = true;
        EndRunDialog(dialog, id, id);
    } else {
        ReplaceCount++;
        SetDlgItemPrintf(dialog, IDC_CONFIRM_COUNT, "%ld個置換", long(ReplaceCount));
        NextStartOffset = EmptyMatchOfDollar() ? 1 : -1;
        if (id == IDC_CONFIRM_ALL) doc->UndoContinue = 1;
        if (id != IDOK) EndRunDialog(dialog, id, id);
        goOn = id == IDOK;
    }
    EndSearchOperation();
    return goOn;
}

static void ConfirmSearchOn(HWND dialog, int id)
{
    Document* doc = BeginSearchOperation();
    if (!doc) return EndRunDialog(dialog, id, id);
    SearchResult r = SearchNextMatch(doc);
    EndSearchOperation();
    if (r != SEARCH_FOUND) return EndRunDialog(dialog, id, id);
    ReshowMatch(doc);
    SetStatusMessageF(nullptr);
    ShowWhatIsReplaced(dialog);
}

BOOL ReplaceConfirmProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        SetProductCaption(dialog);
        ReplaceCount = 0;
        SetDlgItemText(dialog, IDC_CONFIRM_COUNT, "0個置換");
        ShowWhatIsReplaced(dialog);
        if (ReplaceAllAtOnce) {
            PostMessage(dialog, WM_COMMAND, IDC_CONFIRM_ALL, 0);
            ReplaceAllAtOnce = 0;
        }
        return TRUE;
    case WM_COMMAND: {
        int id = int(LOWORD(wParam));
        if (int16_t(HIWORD(lParam)) != BN_CLICKED) return FALSE;
        switch (id) {
        case IDOK:
        case IDC_CONFIRM_REPLACE:
        case IDC_CONFIRM_ALL:
            if (ConfirmReplace(dialog, id)) ConfirmSearchOn(dialog, id);
            return TRUE;
        case IDC_CONFIRM_NEXT:
            if (RunDocument) {
                RunDocument->SearchHighlight = 0;
                RedrawCursorLine(RunDocument);
            }
            NextStartOffset = 1;
            ConfirmSearchOn(dialog, id);
            return TRUE;
        case IDCANCEL:
            EndRunDialog(dialog, IDCANCEL, IDCANCEL);
            if (RunDocument) {
                RunDocument->SearchHighlight = 0;
                RunDocument->UndoContinue = 0;
                InvalidateDocument(RunDocument);
            }
            return TRUE;
        default:
            return FALSE;
        }
    }
    default:
        return FALSE;
    }
}

// ---------------------------------------------------------------------------
// Replace-all

static void SetRepainting(Document* doc, bool on)
{
    if (doc && doc->Window && doc->Window != BUFFER_WINDOW_HIDDEN) {
        SendMessage(doc->Window, WM_SETREDRAW, on ? 1 : 0, 0);
        if (on) InvalidateRect(doc->Window, nullptr, TRUE);
    }
    if (StatusBarWindow) {
        SendMessage(StatusBarWindow, WM_SETREDRAW, on ? 1 : 0, 0);
        if (on) InvalidateRect(StatusBarWindow, nullptr, TRUE);
    }
}

static bool InputWaiting()
{
    MSG msg;
    return PeekMessage(&msg, 0, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE) ||
           PeekMessage(&msg, 0, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE) ||
           PeekMessage(&msg, 0, WM_PAINT, WM_PAINT, PM_NOREMOVE);
}

// Where replace-all has got to.  Its replacements are made on the line
// records alone: the cursor, the view, the caret and the status line stay
// as the run found them, and the cursor goes after the last replacement
// once, when the run ends (or before the cursor is shown at a match).
static struct {
    bool Pending = false;  // replacements made since the cursor was last placed
    SearchHit Last;        // the last of them
    int32_t Row = 0;       // the cursor after it
    int Byte = 0;
    SearchStart Next;      // where the next search starts
} RunPlace;

static int32_t RunRow(const Document* doc) { return RunPlace.Pending ? RunPlace.Row : doc->CursorRow; }

static void ShowProgressLine(Document* doc)
{
    if (RunPlace.Pending) return ShowSearchProgress(doc, RunPlace.Last.Line);
    RowInfo ri;
    if (GetRowInfo(doc, doc->CursorRow, 1, &ri, nullptr) && ri.Text) ShowSearchProgress(doc, ri.LineNumber);
}

// The cursor and the view go where the run has got to (the end of the run
// repaints the window).
static void PlaceRunCursor(Document* doc)
{
    if (!RunPlace.Pending) return;
    RunPlace.Pending = false;
    uint16_t jump = CommonSettings.JumpScroll;
    CommonSettings.JumpScroll = 0;
    PlaceCursorAfterHits(doc, RunPlace.Last, RunPlace.Row, RunPlace.Byte);
    CommonSettings.JumpScroll = jump;
}

// Replaces a hit on the line records and moves the run's place past the
// inserted bytes; false when the line edit failed.
static bool ReplaceHit(Document* doc, const SearchHit& hit)
{
    int32_t lineRow = LineToRow(doc, hit.Line);
    const ReplacementEntry& e = CurrentEntry();
    if (lineRow < 0 || !ReplaceInLine(doc, lineRow, hit.Offset, hit.Length, e.Text, e.Length, -1)) return false;
    int rowIndex = 0;
    int byte = LineOffsetToRowColumn(doc, hit.Offset + e.Length, lineRow, &rowIndex);
    RunPlace.Pending = true;
    RunPlace.Last = hit;
    RunPlace.Row = lineRow + rowIndex;
    RunPlace.Byte = byte;
    return true;
}

// The result of a search of the run as the cursor shows it: at the match
// or at the marked line the search stopped at (after the replacements
// made so far), or where the run has got to.
static SearchResult ShowHit(Document* doc, SearchResult r, const SearchHit& hit)
{
    if (r == SEARCH_FOUND || r == SEARCH_MARK_STOP) PlaceRunCursor(doc);
    uint16_t jump = CommonSettings.JumpScroll;
    CommonSettings.JumpScroll = 0;
    SearchState.Replacing = 1;
    r = GoToHit(doc, r, hit);
    SearchState.Replacing = 0;
    CommonSettings.JumpScroll = jump;
    return r;
}

int16_t ReplaceAllStep(HWND dialog, int16_t* markStop)
{
    Document* doc = BeginSearchOperation();
    if (!doc) return 0;
    int32_t yieldRow = RunRow(doc), stepRow = RunRow(doc);
    int32_t yieldCount = ReplaceCount;
    int16_t more = 0;
    static ForwardSearch search;
    SearchStart from;
    bool ready = StartForwardSearch(doc, &search, NextStartOffset, &from);
    if (RunPlace.Pending) from = RunPlace.Next;
    for (;;) {
        if (SwapTrouble()) {
            RunStopped = true;
            break;
        }
        SearchHit hit;
        SearchState.Replacing = 1;
        SearchResult r = ready ? FindForwardFrom(doc, search, from, &hit) : SEARCH_ERROR;
        SearchState.Replacing = 0;
        if (r != SEARCH_FOUND) {
            r = ShowHit(doc, r, hit);
            SearchState.SearchFound = 0;
            if (r == SEARCH_MARK_STOP && markStop) *markStop = 1;
            // Swap-file trouble stops the search as Esc would.
            if (SwapTrouble()) RunStopped = true;
            break;
        }
        MatchLength = int16_t(hit.Length);
        MatchIndex = int16_t(hit.Slot);
        SearchState.SearchFound = 1;
        SearchState.ProgressLine = hit.Line;
        bool emptyRun = MatchLength == 0 && CurrentEntry().Length == 0;
        if (emptyRun || !ReplaceHit(doc, hit)) {
            // The run ends at this match: the cursor shows it.
            if (ShowHit(doc, SEARCH_FOUND, hit) != SEARCH_FOUND) SearchState.SearchFound = 0;
            if (!emptyRun) RunStopped = true;
            break;
        }
        NextStartOffset = EmptyMatchOfDollar() ? 1 : 0;
        RunPlace.Next = SearchStart{hit.Line, hit.Offset + CurrentEntry().Length + NextStartOffset, false};
        from = RunPlace.Next;
        doc->UndoContinue = 1;
        ReplaceCount++;
        // The count's repaint is a message waiting that ends the step: it
        // is shown at its points as often as the progress line.
        static DWORD countShownAt;
        if (dialog && (ReplaceCount <= 9 || ReplaceCount % 10 == 0) && ProgressDue(&countShownAt))
            SetDlgItemPrintf(dialog, IDC_PROGRESS_COUNT, "%ld", long(ReplaceCount));
        if (RunRow(doc) - yieldRow <= 100 && ReplaceCount - yieldCount <= 30) continue;
        if (RunRow(doc) - stepRow <= 500) {
            if (doc->Window && doc->Window != BUFFER_WINDOW_HIDDEN) UpdateWindow(doc->Window);
            if (!InputWaiting()) {
                ShowProgressLine(doc);
                yieldRow = RunRow(doc);
                yieldCount = ReplaceCount;
                continue;
            }
        }
        more = 1;
        break;
    }
    // A file that changed under the reader ended the text early: the run
    // did not reach the text's end.
    if (doc->SourceChanged) RunStopped = true;
    ShowProgressLine(doc);
    if (!more) PlaceRunCursor(doc);
    SearchState.LastSearchKind = 2;
    doc->SearchHighlight = 0;
    if (doc->ChangeCount > StartChangeCount) doc->ChangeCount = StartChangeCount;
    // The change count no longer tells that the text changed: the outline
    // list must not take itself for current.
    if (ReplaceCount > 0) InvalidateOutline();
    // The caret, status line, ruler and repaint of a step wait for the end
    // of the run: between its steps nothing has moved.
    ViewUpkeepDeferred++;
    EndSearchOperation();
    ViewUpkeepDeferred--;
    return more;
}

BOOL ReplaceProgressProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        SetProductCaption(dialog);
        SetDlgItemPrintf(dialog, IDC_PROGRESS_COUNT, "%ld", long(ReplaceCount));
        StepGate = true;
        // The frame posts the idle message once per idle wait: the loop
        // keeps itself going by posting its next step.
        PostMessage(dialog, WM_DIALOG_IDLE, 0, 0);
        return TRUE;
    case WM_DIALOG_IDLE:
        if (!StepGate) return TRUE;
        StepGate = false;
        if (ReplaceAllStep(dialog, &RunMarkStop)) {
            StepGate = true;
            PostMessage(dialog, WM_DIALOG_IDLE, 0, 0);
        } else {
            EndRunDialog(dialog, IDOK, IDOK);
        }
        return TRUE;
    case WM_COMMAND:
        if (int16_t(HIWORD(lParam)) != BN_CLICKED) return FALSE;
        switch (int(LOWORD(wParam))) {
        case IDC_PROGRESS_FAST:
            SetRepainting(RunDocument, !IsDlgButtonChecked(dialog, IDC_PROGRESS_FAST));
            return TRUE;
        case IDCANCEL:
            StepGate = false;
            EndRunDialog(dialog, IDCANCEL, IDCANCEL);
            return TRUE;
        default:
            return FALSE;
        }
    default:
        return FALSE;
    }
}

// ---------------------------------------------------------------------------
// Runs

void RunReplace(Document* doc)
{
    ReplaceCount = 0;
    NextStartOffset = 0;
    RunStopped = false;
    RunSwapWarnings = SwapWarningsShown();
    if (!SearchState.MultiPatternMode) {
        int16_t n = DecodeEscapes(Entries[0].Text, SearchState.LastRReplace);
        if (n < 0 || n > REPLACEMENT_SIZE) return;
        Entries[0].Length = n;
        Entries[1].Length = 0;
    }
    doc = BeginSearchOperation();
    if (!doc) return;
    RunDocument = doc;
    SearchState.Replacing = 1;
    int16_t length = 0, index = 0;
    SearchResult r = SearchForward(doc, &length, -1, &index);
    SearchState.Replacing = 0;
    SearchState.SearchFound = r == SEARCH_FOUND;
    SearchState.LastSearchKind = 2;
    MatchLength = length;
    MatchIndex = index;
    EndSearchOperation();
    char last[96];
    FormatLastFind(last);
    switch (r) {
    case SEARCH_FOUND: {
        ReshowMatch(doc);
        ConfirmDialogOpen = 1;
        int result = RunDialog(ReplaceConfirmProc, IDD_REPLACE_CONFIRM, FrameWindow);
        if (ReplaceCount || RunStopped) ReportCount();
        ConfirmDialogOpen = 0;
        if (result == IDC_CONFIRM_ALL && !RunStopped) {
            StartChangeCount = doc->ChangeCount;
            RunMarkStop = 0;
            RunPlace.Pending = false;
            RunDialog(ReplaceProgressProc, IDD_REPLACE_PROGRESS, FrameWindow);
            // A run stopped between its steps ends where it had got to.
            if (RunPlace.Pending) {
                Document* current = BeginSearchOperation();
                if (current == doc) PlaceRunCursor(doc);
                if (current) EndSearchOperation();
            }
            RunPlace.Pending = false;
            // One repaint of both panes, with the caret, status line and ruler.
            SetRepainting(doc, true);
            InvalidateDocument(doc);
            FlushViewUpkeep();
            ReportCount();
            if (RunMarkStop) SetStatusMessageF("%lu 個置換しました %s", (unsigned long)ReplaceCount, "マーク行で停止");
        }
        break;
    }
    case SEARCH_NOT_FOUND:
        SetStatusMessageF("%s%s", "文字列が見つかりません", last);
        break;
    case SEARCH_ERROR:
        SetStatusMessageF("%s", "error");
        break;
    case SEARCH_CANCELLED:
    case SEARCH_MARK_STOP:
        ReportStoppedSearch(doc, r);
        break;
    }
    if (doc->SourceChanged) RunStopped = true;
    RunDocument = nullptr;
}

void RepeatLastReplacement(Document* doc)
{
    if (!doc || doc->ReadOnly) return;
    ReplaceCount = 0;
    if (HasLastFindString()) RunReplace(doc);
    if (doc) doc->UndoContinue = 0;
}

void ReplaceRepeat(Document* doc)
{
    ReplaceCount = 0;
    SearchState.SearchFound = 0;
    if (!SearchState.LastRFind[0]) return;
    SetFindString(SearchState.LastFind, SearchState.LastRFind);
    RunReplace(doc);
    if (doc) doc->UndoContinue = 0;
}

// ---------------------------------------------------------------------------
// The replace dialog and the command

void FormatReplaceKeyMacroLine(char* line, int size, const char* find, const char* replacement)
{
    char f[FIND_STRING_SIZE * 4 + 8], r[FIND_STRING_SIZE * 4 + 8];
    EscapeForKeyMacro(f, sizeof f, find);
    EscapeForKeyMacro(r, sizeof r, replacement);
    std::snprintf(line, size_t(size), "%s %c,%c,%s\x01%s", "ReplaceString", SearchState.Case ? 'C' : '-',
                  SearchState.Word ? 'W' : '-', f, r);
}

static bool DropDownClosed(HWND dialog)
{
    for (int id : {int(IDC_FIND_TEXT), int(IDC_REPLACE_TEXT)}) {
        HWND combo = GetDlgItem(dialog, id);
        if (combo && SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0)) {
            SendMessage(combo, CB_SHOWDROPDOWN, 0, 0);
            return true;
        }
    }
    return false;
}

static void ReplaceDialogOk(HWND dialog)
{
    if (DropDownClosed(dialog)) return;
    char find[256], replacement[256], decoded[512];
    GetDlgItemText(dialog, IDC_FIND_TEXT, find, sizeof find);
    GetDlgItemText(dialog, IDC_REPLACE_TEXT, replacement, sizeof replacement);
    size_t n = std::strlen(find);
    SearchUnit units[PATTERN_CAPACITY];
    uint16_t flags;
    if (n == 0 || n > FIND_STRING_MAX || !CompilePattern(units, PATTERN_CAPACITY, find, &flags, nullptr)) return;
    if (std::strlen(replacement) > FIND_STRING_MAX || DecodeEscapes(decoded, replacement) < 0) return;
    PushFindHistory(find);
    PushReplaceHistory(replacement);
    SetFindString(SearchState.LastFind, find);
    SetFindString(SearchState.LastRFind, find);
    SetFindString(SearchState.LastRReplace, replacement);
    SearchState.SearchChanged = 1;
    if (IsDlgButtonChecked(dialog, IDC_FIND_RESTORE)) SaveOptionsForRestore(1);
    OptionsFromCheckBoxes(dialog, REPLACE_OPTIONS);
    if (KeyMacroRecording) {
        char line[KEY_MACRO_LINE_SIZE];
        FormatReplaceKeyMacroLine(line, sizeof line, find, replacement);
        RecordKeyMacroLine(0, "%s", line);
    }
    EndRunDialog(dialog, IDOK, IDOK);
    RefreshToolBarSearchCombo();
}

BOOL ReplaceDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        SetProductCaption(dialog);
        RestoreSavedOptions(1);
        if (!HasEquivalenceTable()) SearchState.Same1 = 0;
        CheckBoxesFromOptions(dialog, REPLACE_OPTIONS);
        CheckDlgButton(dialog, IDC_FIND_RESTORE, 0);
        if (!HasEquivalenceTable()) EnableDlgItem(dialog, IDC_FIND_SAME1, 0);
        FillFindCombo(dialog, IDC_FIND_TEXT, SearchState.FindHistory, HISTORY_COUNT, SearchState.InitialText);
        FillFindCombo(dialog, IDC_REPLACE_TEXT, SearchState.ReplaceHistory, HISTORY_COUNT, nullptr);
        ReplaceGrab = -1;
        EnableFindControls(dialog);
        return TRUE;
    case WM_COMMAND:
        if (int16_t(HIWORD(lParam)) != BN_CLICKED) return FALSE;
        switch (int(LOWORD(wParam))) {
        case IDOK:
            ReplaceDialogOk(dialog);
            return TRUE;
        case IDCANCEL:
            EndRunDialog(dialog, IDCANCEL, IDCANCEL);
            return TRUE;
        case IDC_FIND_AIMAI:
            EnableFindControls(dialog);
            return TRUE;
        case IDC_FIND_GRAB:
            GrabFromText(dialog, IDC_FIND_TEXT, &ReplaceGrab);
            return TRUE;
        default:
            return FALSE;
        }
    default:
        return FALSE;
    }
}

void ReplaceString(Document* doc)
{
    ReplaceAllAtOnce = 0;
    ReplaceCount = 0;
    SearchState.SearchFound = 0;
    if (doc && doc->SelectState == 1) {
        char text[INITIAL_TEXT_SIZE];
        if (GetSelectedLineText(doc, text, 55, 0) <= 0) {
            BeepUnlessMuted();
            return;
        }
        InitialTextFromSelection(doc);
        CancelSelection(doc);
    }
    if (RunDialog(ReplaceDialogProc, IDD_REPLACE, FrameWindow) != IDOK) return;
    UpdateAllWindows();
    doc = MakeActiveDocumentCurrent();
    if (!doc) return;
    int32_t startLine = -1;
    if (SearchState.GoBack) {
        RowInfo ri;
        if (GetRowInfo(doc, doc->CursorRow, 1, &ri, nullptr) && ri.Text) startLine = ri.LineNumber;
    }
    if (SearchState.FromTop) {
        BeginSearchOperation();
        GotoLineColumn(doc, 0, 0, 0x8000);
        EndSearchOperation();
    }
    RunReplace(doc);
    if (startLine >= 0) {
        PushJumpHistory(doc, doc->CursorRow);
        GotoLineColumn(doc, startLine, 0, 0x8002);
    }
    doc->UndoContinue = 0;
}

void ReplaceStringFromKeyMacro(Document* doc, const char* line)
{
    char fields[3][FIND_STRING_SIZE * 4];
    // The replacement runs from the 0x01 byte to the end of the line.
    const char* mark = std::strchr(line, '\x01');
    std::string head(line, mark ? size_t(mark - line) : std::strlen(line));
    if (SplitKeyMacroLine(head.c_str(), fields, 3) < 3) return;
    char replacement[FIND_STRING_SIZE * 4] = "";
    if (mark) std::snprintf(replacement, sizeof replacement, "%s", mark + 1);
    UnescapeKeyMacroArgument(fields[2]);
    UnescapeKeyMacroArgument(replacement);
    size_t n = std::strlen(fields[2]);
    char decoded[512];
    if (n == 0 || n > FIND_STRING_MAX || std::strlen(replacement) > FIND_STRING_MAX) return;
    if (DecodeEscapes(decoded, replacement) < 0) return;
    SetFindString(SearchState.LastFind, fields[2]);
    SetFindString(SearchState.LastRFind, fields[2]);
    SetFindString(SearchState.LastRReplace, replacement);
    SearchState.SearchChanged = 1;
    SearchState.Case = (fields[0][0] | 0x20) == 'c';
    SearchState.Word = (fields[1][0] | 0x20) == 'w';
    RunReplace(doc);
    if (doc) doc->UndoContinue = 0;
}

// ---------------------------------------------------------------------------
// Multi-pair runs

static void RemoveAllPairs()
{
    for (int k = 0; k < PATTERN_SLOTS; k++) {
        MultiPair[k] = false;
        MultiFind[k].clear();
        MultiReplace[k].clear();
        SearchState.Slots[k][0] = 0;
        Entries[k].Length = 0;
    }
}

int16_t AddMultiReplacePair(const char* find, const char* replacement)
{
    if (!find && !replacement) {
        RemoveAllPairs();
        return 1;
    }
    if (!find || !replacement) return 1;
    int k = 0;
    while (k < PATTERN_SLOTS && MultiPair[k]) k++;
    if (k == PATTERN_SLOTS) return 1;
    if (std::strlen(find) > FIND_STRING_MAX || std::strlen(replacement) > FIND_STRING_MAX) return 1;
    if (!CompilePattern(SearchState.Slots[k], PATTERN_CAPACITY, find, &SearchState.SlotFlags[k], nullptr)) {
        SearchState.Slots[k][0] = 0;
        return 1;
    }
    char decoded[512];
    int16_t n = DecodeEscapes(decoded, replacement);
    if (n < 0 || n > REPLACEMENT_SIZE) {
        SearchState.Slots[k][0] = 0;
        return 1;
    }
    std::memcpy(Entries[k].Text, decoded, size_t(n));
    Entries[k].Length = n;
    MultiFind[k] = find;
    MultiReplace[k] = replacement;
    MultiPair[k] = true;
    if (k + 1 < PATTERN_SLOTS && !MultiPair[k + 1]) SearchState.Slots[k + 1][0] = 0;
    SearchState.UsedEquivalence = 0;
    return 0;
}

int16_t RunMultiReplace(int16_t mode)
{
    ReplaceCount = 0;
    RunStopped = false;
    SearchState.SearchFound = 0;
    Document* doc = BeginSearchOperation();
    int16_t result = 0;
    if (doc && CannotEdit(doc)) {
        result = 1;
    } else if (doc) {
        if (mode == 1) ReplaceAllAtOnce = 1;
        SearchState.MultiPatternMode = 1;
        if (mode == 2) SearchAndReport(doc, 1, 1);
        else RunReplace(doc);
        SearchState.MultiPatternMode = 0;
        ReplaceAllAtOnce = 0;
        doc->UndoContinue = 0;
        EndSearchOperation();
        if (mode != 2) ReportReplaceCount(true);
        if (mode != 2 && RunStopped) result = 1;
    }
    // The set lasts for one run, whatever became of it.
    RemoveAllPairs();
    return result;
}

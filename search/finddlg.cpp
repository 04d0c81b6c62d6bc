// The find dialog, incremental search and the search commands.  The
// dialog's option boxes, its history combo box and the grab button are
// shared with the replace dialog.  Incremental search runs a step on every
// edit of the pattern: a pattern that grows extends the match in place,
// any other change starts again from where the dialog opened.
#include "search/finddlg.h"

#include "display/services.h"
#include "search/replace.h"

#include <cstdio>
#include <cstring>

#include "common/wstr.h"
#include "editing/commands.h"
#include "editing/keymacro.h"
#include "editing/select.h"
#include "editing/services.h"
#include "search/matcher.h"
#include "search/pattern.h"
#include "search/searchengine.h"
#include "search/searchset.h"
#include "search/searchsvc.h"
#include "search/services.h"
#include "shell/services.h"
#include "shell/settings/hosts.h"
#include "textstore/dialogrun.h"
#include "textstore/filecmds.h"
#include "textstore/kanjiconv.h"
#include "textstore/rows.h"
#include "textstore/scratch.h"
#include "textstore/winutil.h"

// Asks for a pattern and options, searches with them, and replays searches recorded as key macro
// lines. FindDialogSearch checks the pattern, stores it with the options in SearchState and closes
// the dialog; SearchString starts the search after that. Incremental mode instead searches while
// the dialog is open, with the options lent to SearchState for one step. Searching and recording
// read SearchState rather than the dialog, so the options have to be stored there first.
[[maybe_unused]] static const char Version[] = "@(#)finddlg.cpp version=2";

// Ends at Id 0. Each row points at the live option in SearchState, so one table serves both to
// fill the boxes and to read them back.
static const OptionCheckBox FIND_OPTIONS[] = {
    {IDC_FIND_AIMAI, &SearchState.Aimai},     {IDC_FIND_CASE, &SearchState.Case},
    {IDC_FIND_WORD, &SearchState.Word},       {IDC_FIND_STOP_MARK, &SearchState.StopMark},
    {IDC_FIND_SAME1, &SearchState.Same1},     {IDC_FIND_INCREMENTAL, &SearchState.Incremental},
    {0, nullptr},
};

// Options kept by the restore check box.
static struct {
    // True from a save until the next restore, so one save is restored once.
    bool Pending = false;
    bool WithReplaceOptions = false;
    int16_t Word, Case, StopMark, Same1, Aimai, FromTop, GoBack;
} Saved;

// Incremental search: the text of the last step, where the dialog opened,
// and the options of the last step (-1 none).
static struct {
    char Text[96];
    int32_t Row;
    int16_t Byte;
    // -1 equals neither 0 nor 1, so the first step after IncrementalSearchBegin counts as a change
    // of options and starts from the noted position.
    int16_t Case, Aimai, Same1;
} Step;

// Byte position, in the cursor's line, of the next character to grab; -1 until the first click.
static int16_t FindGrab = -1;

// Call it before new options are written to SearchState, as it copies what is there at that
// moment.
void SaveOptionsForRestore(int withReplaceOptions)
{
    const SearchStateRecord& s = SearchState;
    Saved.Word = s.Word;
    Saved.Case = s.Case;
    Saved.StopMark = s.StopMark;
    Saved.Same1 = s.Same1;
    Saved.Aimai = s.Aimai;
    Saved.FromTop = s.FromTop;
    Saved.GoBack = s.GoBack;
    Saved.WithReplaceOptions = withReplaceOptions != 0;
    Saved.Pending = true;
}

void RestoreSavedOptions(int withReplaceOptions)
{
    if (!Saved.Pending) return;
    SearchStateRecord& s = SearchState;
    s.Word = Saved.Word;
    s.Case = Saved.Case;
    s.StopMark = Saved.StopMark;
    s.Same1 = Saved.Same1;
    s.Aimai = Saved.Aimai;
    // Put back only when both the save and this call ask for them; the find dialog passes 0 and
    // leaves these two alone.
    if (withReplaceOptions && Saved.WithReplaceOptions) {
        s.FromTop = Saved.FromTop;
        s.GoBack = Saved.GoBack;
    }
    Saved.Pending = false;
}

void CheckBoxesFromOptions(HWND dialog, const OptionCheckBox* table)
{
    for (; table->Id; table++) CheckDlgButton(dialog, table->Id, *table->Option ? 1 : 0);
}

void OptionsFromCheckBoxes(HWND dialog, const OptionCheckBox* table)
{
    for (; table->Id; table++) *table->Option = IsDlgButtonChecked(dialog, table->Id) ? 1 : 0;
}

// With a null initial nothing is selected. An empty one selects the first history entry, and any
// other text then replaces that in the edit field.
void FillFindCombo(HWND dialog, int id, char* const* history, int count, const char* initial)
{
    HWND combo = GetDlgItem(dialog, id);
    SendMessage(combo, CB_SETEXTENDEDUI, 1, 0);
    SetItemFixedFont(dialog, id);
    SendMessage(combo, CB_LIMITTEXT, FIND_STRING_MAX, 0);
    ComboAddStrings(combo, history, count);
    if (!initial) return;
    SendMessage(combo, CB_SETCURSEL, 0, 0);
    if (initial[0]) SetWindowText(combo, initial);
}

void EnableFindControls(HWND dialog)
{
    // Incremental is stored at each click on its box, but Aimai reaches SearchState only when the
    // dialog is accepted, so its box is read instead. Aimai disables both Case and Word;
    // incremental search leaves Case available.
    bool incremental = SearchState.Incremental != 0;
    bool aimai = IsDlgButtonChecked(dialog, IDC_FIND_AIMAI) != 0;
    EnableDlgItem(dialog, IDC_FIND_GRAB, !incremental);
    EnableDlgItem(dialog, IDC_FIND_STOP_MARK, !incremental);
    EnableDlgItem(dialog, IDC_FIND_WORD, !incremental && !aimai);
    EnableDlgItem(dialog, IDC_FIND_UP, !incremental);
    EnableDlgItem(dialog, IDC_FIND_RESTORE, !incremental);
    EnableDlgItem(dialog, IDC_FIND_CASE, !aimai);
}

// The pattern form of the character at i of a line: what finds exactly it.
static int PatternFormAt(const char* text, int length, int i, char* out)
{
    uint8_t c = uint8_t(text[i]);
    // The byte after 0xFF carries the value here: FF 1B becomes \x1B and uses up both bytes. The
    // return value is the number of text bytes used, which GrabFromText adds to its position.
    if (c == 0xFF && EscapeSwitchOn() && DoubleByteMode() && i + 1 < length) {
        std::snprintf(out, 8, "\\x%02X", unsigned(uint8_t(text[i + 1])));
        return 2;
    }
    if (IsLeadByte(c) && i + 1 < length) {
        out[0] = char(c);
        out[1] = text[i + 1];
        out[2] = 0;
        return 2;
    }
    if (c == '$' || c == '*' || c == '?' || c == '\\' || c == '^') std::snprintf(out, 8, "\\%c", c);
    else if (c == '\t') std::strcpy(out, "\\t");
    else if (c < 0x20) std::snprintf(out, 8, "\\x%02X", unsigned(c));
    else {
        out[0] = char(c);
        out[1] = 0;
    }
    return 1;
}

void GrabFromText(HWND dialog, int id, int16_t* position)
{
    Document* doc = MakeActiveDocumentCurrent();
    if (!doc) return;
    RowInfo ri;
    if (!GetRowInfo(doc, doc->CursorRow, 1, &ri, nullptr) || !ri.Text) return;
    const char* text = LineText(ri.Line);
    int length = LineLength(ri.Line);
    // Only the first click reads the cursor; later ones go on from the stored position while the
    // cursor stays put. In a line of a, tab and b with the cursor at byte 1, the first click
    // appends \t, the second b, and a third does nothing.
    if (*position < 0) *position = int16_t(int(ri.Text - text) + doc->CursorByte);
    if (*position >= length) return;
    char form[8];
    int bytes = PatternFormAt(text, length, *position, form);
    char field[160];
    GetDlgItemText(dialog, id, field, sizeof field);
    if (std::strlen(field) + std::strlen(form) > FIND_STRING_MAX) {
        BeepUnlessMuted();
        return;
    }
    std::strcat(field, form);
    SetDlgItemText(dialog, id, field);
    int end = int(std::strlen(field));
    SendDlgItemMessage(dialog, id, CB_SETEDITSEL, 0, MAKELPARAM(end, end));
    *position = int16_t(*position + bytes);
}

void IncrementalSearchBegin()
{
    Document* doc = MakeActiveDocumentCurrent();
    Step.Text[0] = 0;
    Step.Row = doc ? doc->CursorRow : 0;
    Step.Byte = doc ? doc->CursorByte : 0;
    Step.Case = Step.Aimai = Step.Same1 = -1;
}

static void ReturnToStart(Document* doc)
{
    doc->CursorByte = Step.Byte;
    GotoLineColumn(doc, Step.Row, Step.Byte, 0xC014);
    // Set once more, so that the cursor byte is the noted one whatever the jump made of it.
    doc->CursorByte = Step.Byte;
}

void IncrementalSearchStep(const char* text)
{
    const SearchStateRecord& s = SearchState;
    if (std::strcmp(text, Step.Text) == 0 && s.Case == Step.Case && s.Aimai == Step.Aimai && s.Same1 == Step.Same1)
        return;
    Document* doc = BeginSearchOperation();
    if (!doc) return;
    // An emptied field puts the cursor back where the dialog opened.
    if (!text[0]) {
        ReturnToStart(doc);
        EndSearchOperation();
        Step.Text[0] = 0;
        return;
    }
    size_t previous = std::strlen(Step.Text);
    // Going from "ab" to "abc" extends the pattern and searches on from the current place. Going
    // to "a" or "xb" does not, and a changed option counts the same way, so these return to the
    // start first.
    bool extends = std::strlen(text) > previous && std::strncmp(text, Step.Text, previous) == 0;
    bool sameOptions = s.Case == Step.Case && s.Aimai == Step.Aimai && s.Same1 == Step.Same1;
    if (!extends || !sameOptions) ReturnToStart(doc);
    std::snprintf(Step.Text, sizeof Step.Text, "%s", text);
    StrTruncateDbcs(Step.Text, sizeof Step.Text - 1);
    Step.Case = s.Case;
    Step.Aimai = s.Aimai;
    Step.Same1 = s.Same1;
    SearchState.SearchFound = 0;
    SetFindString(SearchState.LastFind, text, FIND_STRING_MAX - 1);
    SearchAndReport(doc, 1, 0);
    EndSearchOperation();
}

// One incremental step with the dialog's Case, Aimai and Same1 and no
// whole-word or marked-line stop; the options are put back afterwards.
static void RunIncrementalStep(HWND dialog)
{
    SearchStateRecord& s = SearchState;
    // The search takes its options from SearchState, so the box values are lent to it for one
    // step. Putting the old values back keeps a later Cancel from leaving these five options
    // changed.
    int16_t word = s.Word, kase = s.Case, stop = s.StopMark, same1 = s.Same1, aimai = s.Aimai;
    s.Case = IsDlgButtonChecked(dialog, IDC_FIND_CASE) ? 1 : 0;
    s.Aimai = IsDlgButtonChecked(dialog, IDC_FIND_AIMAI) ? 1 : 0;
    s.Same1 = IsDlgButtonChecked(dialog, IDC_FIND_SAME1) ? 1 : 0;
    s.Word = 0;
    s.StopMark = 0;
    char text[160];
    GetDlgItemText(dialog, IDC_FIND_TEXT, text, sizeof text);
    IncrementalSearchStep(text);
    s.Word = word;
    s.Case = kase;
    s.StopMark = stop;
    s.Same1 = same1;
    s.Aimai = aimai;
    SetAndShowStatusMessage(GetStatusMessage());
}

static bool PatternAccepted(const char* text)
{
    size_t n = std::strlen(text);
    if (n == 0 || n > FIND_STRING_MAX) return false;
    SearchUnit units[PATTERN_CAPACITY];
    uint16_t flags;
    return CompilePattern(units, PATTERN_CAPACITY, text, &flags, nullptr) != 0;
}

// Blanks, commas and tabs would split the recorded line, so they are written as escapes that
// UnescapeKeyMacroArgument turns back: "a, b" becomes a\x2C\x20b.
void EscapeForKeyMacro(char* out, int size, const char* text)
{
    int n = 0;
    // The bound keeps room for a four-byte escape and the final null; longer text is cut.
    for (const uint8_t* p = reinterpret_cast<const uint8_t*>(text); *p && n + 5 < size; p++) {
        if (IsLeadByte(*p) && p[1]) {
            out[n++] = char(*p++);
            out[n++] = char(*p);
        } else if (*p == ' ' || *p == ',' || *p == '\t') {
            n += std::snprintf(out + n, size_t(size - n), "\\x%02X", unsigned(*p));
        } else {
            out[n++] = char(*p);
        }
    }
    out[n] = 0;
}

// A downward search with Case on, Word off and the pattern "a b" gives the line SearchString
// B,C,-,a\x20b. Case and Word come from SearchState, not from the caller.
void FormatSearchKeyMacroLine(char* line, int size, int up, const char* pattern)
{
    char escaped[FIND_STRING_SIZE * 4 + 8];
    EscapeForKeyMacro(escaped, sizeof escaped, pattern);
    std::snprintf(line, size_t(size), "%s %c,%c,%c,%s", "SearchString", up ? 'T' : 'B', SearchState.Case ? 'C' : '-',
                  SearchState.Word ? 'W' : '-', escaped);
}

static void RecordSearch(int up, const char* pattern)
{
    if (!KeyMacroRecording) return;
    char line[KEY_MACRO_LINE_SIZE];
    FormatSearchKeyMacroLine(line, sizeof line, up, pattern);
    RecordKeyMacroLine(0, "%s", line);
}

static void FindDialogInit(HWND dialog)
{
    SetProductCaption(dialog);
    // Comes before the boxes are filled, so that options meant for one search only do not show up
    // in the next dialog.
    RestoreSavedOptions(0);
    if (!HasEquivalenceTable()) SearchState.Same1 = 0;
    CheckBoxesFromOptions(dialog, FIND_OPTIONS);
    CheckDlgButton(dialog, IDC_FIND_RESTORE, 0);
    if (!HasEquivalenceTable()) EnableDlgItem(dialog, IDC_FIND_SAME1, 0);
    FillFindCombo(dialog, IDC_FIND_TEXT, SearchState.FindHistory, HISTORY_COUNT, SearchState.InitialText);
    FindGrab = -1;
    IncrementalSearchBegin();
    EnableFindControls(dialog);
}

static void FindDialogSearch(HWND dialog, int id)
{
    HWND combo = GetDlgItem(dialog, IDC_FIND_TEXT);
    // With the list dropped down, Enter only closes the list.
    if (id == IDOK && SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0)) {
        SendMessage(combo, CB_SHOWDROPDOWN, 0, 0);
        return;
    }
    char text[128];
    GetDlgItemText(dialog, IDC_FIND_TEXT, text, sizeof text);
    // An empty, overlong or invalid pattern leaves the dialog open.
    if (!PatternAccepted(text)) return;
    PushFindHistory(text);
    SetFindString(SearchState.LastFind, text);
    // Must precede OptionsFromCheckBoxes, or the new options would be saved in place of the old
    // ones.
    if (IsDlgButtonChecked(dialog, IDC_FIND_RESTORE)) SaveOptionsForRestore(0);
    OptionsFromCheckBoxes(dialog, FIND_OPTIONS);
    // Comes after the options are stored, because the recorded line takes Case and Word from
    // SearchState.
    RecordSearch(id == IDC_FIND_UP, text);
    SearchState.SearchChanged = 1;
    LastDialogCloseId = id;
    EndDialog(dialog, id);
    RefreshToolBarSearchCombo();
}

BOOL FindDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        FindDialogInit(dialog);
        return TRUE;
    case WM_COMMAND: {
        int id = int(LOWORD(wParam));
        // In the 16-bit message layout the notification code is the high word of lParam.
        int code = int(int16_t(HIWORD(lParam)));
        // Buttons also tell of their highlight: only a click counts.
        if (id != IDC_FIND_TEXT && code != BN_CLICKED) return FALSE;
        switch (id) {
        case IDOK:
        case IDC_FIND_UP:
            FindDialogSearch(dialog, id);
            return TRUE;
        case IDCANCEL:
            LastDialogCloseId = IDCANCEL;
            EndDialog(dialog, -1);
            return TRUE;
        case IDC_FIND_INCREMENTAL:
            SearchState.Incremental = IsDlgButtonChecked(dialog, IDC_FIND_INCREMENTAL) ? 1 : 0;
            EnableFindControls(dialog);
            SetFocus(GetDlgItem(dialog, IDC_FIND_TEXT));
            return TRUE;
        case IDC_FIND_AIMAI:
            EnableFindControls(dialog);
            if (SearchState.Incremental) RunIncrementalStep(dialog);
            return TRUE;
        case IDC_FIND_GRAB:
            GrabFromText(dialog, IDC_FIND_TEXT, &FindGrab);
            return TRUE;
        case IDC_FIND_CASE:
        case IDC_FIND_SAME1:
            if (SearchState.Incremental) RunIncrementalStep(dialog);
            return TRUE;
        case IDC_FIND_TEXT:
            if ((code == CBN_EDITCHANGE || code == CBN_SELCHANGE) && SearchState.Incremental)
                RunIncrementalStep(dialog);
            return TRUE;
        default:
            return FALSE;
        }
    }
    default:
        return FALSE;
    }
}

int InitialTextFromSelection(Document* doc)
{
    // Emptied first, so that without a usable selection the dialog does not offer text from an
    // earlier one.
    SearchState.InitialText[0] = 0;
    char text[INITIAL_TEXT_SIZE];
    if (!doc || GetSelectedLineText(doc, text, 55, 0) <= 0) return 0;
    if (!EscapeLiteral(text, 74)) return 0;
    std::snprintf(SearchState.InitialText, sizeof SearchState.InitialText, "%s", text);
    return 1;
}

void SearchString(Document* doc)
{
    SearchState.SearchFound = 0;
    InitialTextFromSelection(doc);
    int result = RunDialog(FindDialogProc, IDD_FIND, FrameWindow);
    // Incremental mode ends with the dialog, however it was closed.
    SearchState.Incremental = 0;
    if (result != IDOK && result != IDC_FIND_UP) return;
    UpdateAllWindows();
    // The pointer passed in is not relied on after the dialog has run; the document active now is
    // searched.
    doc = MakeActiveDocumentCurrent();
    if (!doc) return;
    SearchAndReport(doc, result == IDOK, 1);
}

void SearchRepeatDown(Document* doc)
{
    SearchState.SearchFound = 0;
    if (HasLastFindString()) SearchAndReport(doc, 1, 1);
}

void SearchRepeatUp(Document* doc)
{
    SearchState.SearchFound = 0;
    if (HasLastFindString()) SearchAndReport(doc, 0, 1);
}

// LastSearchKind 0 repeats downward, 1 upward and 2 the last replacement; any other value only
// clears SearchFound.
void SearchRepeat(Document* doc)
{
    SearchState.SearchFound = 0;
    switch (SearchState.LastSearchKind) {
    case 0:
        SearchRepeatDown(doc);
        break;
    case 1:
        SearchRepeatUp(doc);
        break;
    case 2:
        RepeatLastReplacement(doc);
        break;
    default:
        break;
    }
}

// Splits a recorded line at commas, blanks and tabs; the fields after the
// command's name.
int SplitKeyMacroLine(const char* line, char fields[][FIND_STRING_SIZE * 4], int count)
{
    auto separator = [](char c) { return c == ',' || c == ' ' || c == '\t'; };
    const char* p = line;
    while (*p && !separator(*p)) p++;  // the command's name
    int n = 0;
    // A run of separators counts as one, so empty fields do not arise: "SearchString B,C,-,abc"
    // gives B, C, - and abc, and the result is 4.
    while (n < count) {
        while (*p && separator(*p)) p++;
        if (!*p) break;
        int k = 0;
        while (*p && !separator(*p)) {
            // An overlong field is cut, but its rest is still skipped, so the next field starts in
            // the right place.
            if (k < FIND_STRING_SIZE * 4 - 1) fields[n][k++] = *p;
            p++;
        }
        fields[n][k] = 0;
        n++;
    }
    return n;
}

// Works in place, since no replacement is longer than what it replaces. Only the codes 20, 2C and
// 09 are turned back. Other backslash pairs are copied as a unit, so in an escaped backslash
// followed by x20 the second backslash does not start an escape.
void UnescapeKeyMacroArgument(char* text)
{
    char* out = text;
    for (const char* p = text; *p;) {
        if (p[0] == '\\' && p[1] == 'x' && p[2] == '2' && (p[3] == '0' || p[3] == 'C' || p[3] == 'c')) {
            *out++ = p[3] == '0' ? ' ' : ',';
            p += 4;
        } else if (p[0] == '\\' && p[1] == 'x' && p[2] == '0' && p[3] == '9') {
            *out++ = '\t';
            p += 4;
        } else if (p[0] == '\\' && p[1]) {
            *out++ = *p++;
            *out++ = *p++;
        } else {
            *out++ = *p++;
        }
    }
    *out = 0;
}

void SearchStringFromKeyMacro(Document* doc, const char* line)
{
    char fields[4][FIND_STRING_SIZE * 4];
    // Direction, Case, Word and pattern must all be present; otherwise the line is ignored.
    if (SplitKeyMacroLine(line, fields, 4) < 4) return;
    UnescapeKeyMacroArgument(fields[3]);
    size_t n = std::strlen(fields[3]);
    if (n == 0 || n > FIND_STRING_MAX) return;
    SetFindString(SearchState.LastFind, fields[3]);
    SearchState.SearchChanged = 1;
    // Setting the bit 0x20 makes letters small: C (0x43) becomes c (0x63), while - (0x2D) has the
    // bit already and so means off. Both options stay set after the search.
    SearchState.Case = (fields[1][0] | 0x20) == 'c';
    SearchState.Word = (fields[2][0] | 0x20) == 'w';
    SearchAndReport(doc, (fields[0][0] | 0x20) == 'b', 1);
}

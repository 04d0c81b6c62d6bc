// Search services: the option switches and the searches and replacements
// that macros ask for, the tool bar's search box, and the memo commands
// (memos are text in full-width braces ｛…｝).
#include "search/searchsvc.h"

#include <cstdio>
#include <cstring>

#include "display/services.h"
#include "editing/commands.h"
#include "editing/insert.h"
#include "editing/services.h"
#include "search/matcher.h"
#include "search/pattern.h"
#include "search/replace.h"
#include "search/searchengine.h"
#include "search/searchset.h"
#include "search/services.h"
#include "shell/services.h"
#include "textstore/winutil.h"

// Runs searches and replacements whose strings come from a macro, the tool bar or a fixed memo
// pattern. Nothing is passed to the engine as an argument: each entry point writes its strings
// into SearchState and then calls SearchAndReport or RunReplace. The macro and tool-bar text
// functions first make the active window's document current through BeginSearchOperation, while
// the command handlers work on the document they are given. The memo commands borrow the same
// strings and options, so they save them first and put them back afterwards.
[[maybe_unused]] static const char Version[] = "@(#)searchsvc.cpp version=2";

static const char MEMO_PATTERN[] = "｛*｝";

Document* BeginSearchOperation()
{
    if (!ActiveDocumentWindow) return nullptr;
    ExecuteInput(ActiveDocumentWindow, 0, INPUT_SELECT_AND_CLAMP);
    return CurrentDocument;
}

void EndSearchOperation()
{
    if (ActiveDocumentWindow) ExecuteInput(ActiveDocumentWindow, 0, INPUT_AFTER_CHANGE);
}

// Stores the value as given, without reducing it to 0 or 1, and returns the option as it stands
// after any change. With set 0 it is a plain read and value is ignored.
static int16_t Option(int16_t& option, int16_t set, int16_t value)
{
    if (set) option = value;
    return option;
}

int16_t FindOptionSame1(int16_t set, int16_t value) { return Option(SearchState.Same1, set, value); }
int16_t FindOptionAimai(int16_t set, int16_t value) { return Option(SearchState.Aimai, set, value); }
int16_t FindOptionWord(int16_t set, int16_t value) { return Option(SearchState.Word, set, value); }
int16_t FindOptionCase(int16_t set, int16_t value) { return Option(SearchState.Case, set, value); }
int16_t FindOptionFromTop(int16_t set, int16_t value) { return Option(SearchState.FromTop, set, value); }
int16_t FindOptionGoBack(int16_t set, int16_t value) { return Option(SearchState.GoBack, set, value); }
int16_t FindOptionStopMark(int16_t set, int16_t value) { return Option(SearchState.StopMark, set, value); }
int16_t FindOptionIncremental(int16_t set, int16_t value) { return Option(SearchState.Incremental, set, value); }

// Returns 0 on every path, so the return value says nothing about a match. SearchFound is cleared
// before the checks, so a refused text cannot leave the previous search's result standing.
int16_t SearchStringForMacro(const char* text, int16_t down)
{
    SearchState.SearchFound = 0;
    // A text over 64 bytes is refused here because SetFindString would cut it and the search would
    // look for something else. Exactly 64 bytes pass.
    if (!text || std::strlen(text) > FIND_STRING_MAX) return 0;
    Document* doc = BeginSearchOperation();
    if (!doc) return 0;
    SearchState.SearchChanged = 1;
    SetFindString(SearchState.LastFind, text);
    SearchAndReport(doc, down, 1);
    EndSearchOperation();
    return 0;
}

int16_t ReplaceStringForMacro(const char* find, const char* replacement, int16_t mode)
{
    ReplaceCount = 0;
    SearchState.SearchFound = 0;
    if (!find || !replacement || std::strlen(find) > FIND_STRING_MAX || std::strlen(replacement) > FIND_STRING_MAX)
        return 0;
    Document* doc = BeginSearchOperation();
    if (!doc) return 0;
    if (!CanEditDocument(doc) || doc->Window == BUFFER_WINDOW_HIDDEN) return 1;
    SearchState.SearchChanged = 1;
    // The find text goes into both the search string and the replacement's own find string, so a
    // later repeat of either kind starts from it.
    SetFindString(SearchState.LastFind, find);
    SetFindString(SearchState.LastRFind, find);
    SetFindString(SearchState.LastRReplace, replacement);
    if (mode == 1) ReplaceAllAtOnce = 1;
    RunReplace(doc);
    // Cleared straight after the run, so that mode 1 does not carry over into the next
    // replacement.
    ReplaceAllAtOnce = 0;
    doc->UndoContinue = 0;
    EndSearchOperation();
    ReportReplaceCount(true);
    return ReplaceRunStopped() ? 1 : 0;
}

void AddFindHistory(const char* text)
{
    if (!text || std::strlen(text) >= FIND_STRING_MAX) return;
    // The copy is escaped in place and may grow. The text is at most 63 bytes here, and the limit
    // of 65 given to EscapeLiteral is 64 bytes and the NUL.
    char literal[INITIAL_TEXT_SIZE];
    std::snprintf(literal, sizeof literal, "%s", text);
    // An escaped text that no longer fits would be stored cut, and find
    // something else: refused.
    if (!EscapeLiteral(literal, FIND_STRING_MAX + 1)) return;
    PushFindHistory(literal);
    SetFindString(SearchState.LastFind, literal);
    RefreshToolBarSearchCombo();
}

void FillFindHistoryCombo(HWND combo)
{
    if (!combo) return;
    SendMessage(combo, CB_RESETCONTENT, 0, 0);
    ComboAddStrings(combo, SearchState.FindHistory, HISTORY_COUNT);
    // Entry 0 is the most recent string, so the box shows that one after a refill.
    SendMessage(combo, CB_SETCURSEL, 0, 0);
}

static HWND ToolBarSearchCombo() { return GetToolBarSearchCombo(); }

void RefreshToolBarSearchCombo() { FillFindHistoryCombo(ToolBarSearchCombo()); }

// Returns 1 for a cancelled search and for a stop at a mark as well as for a match. The text
// enters the history after the search whatever the result, but not when it was refused for its
// length.
int16_t SearchToolBarText(const char* text, int16_t down)
{
    if (!ActiveDocumentWindow) return 0;
    SearchState.SearchFound = 0;
    if (!text || std::strlen(text) > FIND_STRING_MAX) return 0;
    Document* doc = BeginSearchOperation();
    if (!doc) return 0;
    SearchState.SearchChanged = 1;
    SetFindString(SearchState.LastFind, text);
    SearchResult r = SearchAndReport(doc, down, 1);
    EndSearchOperation();
    PushFindHistory(text);
    return r == SEARCH_FOUND || r == SEARCH_CANCELLED || r == SEARCH_MARK_STOP;
}

static void SearchCombo(Document* doc, int down)
{
    SearchState.SearchFound = 0;
    HWND combo = ToolBarSearchCombo();
    if (!combo) return;
    // Larger than the 64-byte limit on purpose: an overlong entry still arrives with more than 64
    // bytes and is refused, where a tight buffer would cut it to a length that passes.
    char text[96];
    GetWindowText(combo, text, sizeof text);
    if (std::strlen(text) > FIND_STRING_MAX) return;
    PushFindHistory(text);
    SetFindString(SearchState.LastFind, text);
    SearchAndReport(doc, int16_t(down), 1);
    FillFindHistoryCombo(combo);
}

void SearchComboDown(Document* doc) { SearchCombo(doc, 1); }
void SearchComboUp(Document* doc) { SearchCombo(doc, 0); }

// LastFind and the longest-match setting are restored at the end. Mode 2 also overwrites LastRFind
// and LastRReplace and leaves them so; ReplaceMemo saves those around its call.
void SearchMemo(Document* doc, int mode)
{
    char savedFind[FIND_STRING_SIZE];
    std::memcpy(savedFind, SearchState.LastFind, sizeof savedFind);
    int16_t savedLongest = GetLongestMatch();
    SetFindString(SearchState.LastFind, MEMO_PATTERN);
    // Shortest runs: each memo ends at its first closing brace.
    SetLongestMatch(0);
    if (mode == 0 || mode == 1) {
        SearchAndReport(doc, int16_t(mode == 0), 1);
    } else {
        // An empty replacement turns the run into a deletion of each memo it replaces.
        SearchState.LastRReplace[0] = 0;
        SetFindString(SearchState.LastRFind, MEMO_PATTERN);
        ReplaceCount = 0;
        RunReplace(doc);
        if (doc) doc->UndoContinue = 0;
        ReportReplaceCount(false);
    }
    SetLongestMatch(savedLongest);
    std::memcpy(SearchState.LastFind, savedFind, sizeof savedFind);
}

void SearchMemoDown(Document* doc) { SearchMemo(doc, 0); }
void SearchMemoUp(Document* doc) { SearchMemo(doc, 1); }

void ReplaceMemo(Document* doc)
{
    char savedFind[FIND_STRING_SIZE], savedReplace[FIND_STRING_SIZE];
    std::memcpy(savedFind, SearchState.LastRFind, sizeof savedFind);
    std::memcpy(savedReplace, SearchState.LastRReplace, sizeof savedReplace);
    int16_t aimai = SearchState.Aimai;
    // Switched off for the run and restored after it, since the option is shared with the user's
    // own searches.
    SearchState.Aimai = 0;
    SearchMemo(doc, 2);
    SearchState.Aimai = aimai;
    std::memcpy(SearchState.LastRFind, savedFind, sizeof savedFind);
    std::memcpy(SearchState.LastRReplace, savedReplace, sizeof savedReplace);
}

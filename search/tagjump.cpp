// Tag jumps: the file named on the cursor line (a compiler or grep
// message, an #include, or a tag-file line found for the word under the
// cursor) is opened at the line given there.  Every jump remembers where it
// started on a stack of ten positions, and the back commands return there.
// Every path built here is bounded by the path buffer; one that does not
// fit is refused like a line in the wrong form.
#include "search/tagjump.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/wstr.h"
#include "display/services.h"
#include "editing/commands.h"
#include "editing/services.h"
#include "search/searchengine.h"
#include "search/services.h"
#include "search/tagjump.rh"
#include "search/wordsearch.h"
#include "shell/services.h"
#include "textstore/dialogrun.h"
#include "textstore/errorlog.h"
#include "textstore/linereader.h"
#include "textstore/loader.h"
#include "textstore/opendoc.h"
#include "textstore/rows.h"
#include "textstore/scratch.h"
#include "textstore/settings.h"
#include "textstore/swapfile.h"
#include "textstore/winutil.h"

// Turns a line of text into a jump to a file and line, and keeps the way back. TagJump takes its
// text from the cursor line and TagJumpDirect from a tag-file line chosen by FindTagCandidates;
// both hand it to TagJumpCore, which parses it, finds and opens the file, records the origin and
// moves the cursor. TagJumpDirect then corrects the position by looking for the word nearby. The
// back commands read the same stack through JumpBack. Line numbers count from 1 in texts and
// messages, but from 0 in the stack and in calls on a document.
[[maybe_unused]] static const char Version[] = "@(#)tagjump.cpp version=1";

inline constexpr int TAG_LINE_SIZE = 256;
inline constexpr int TAG_CANDIDATE_LIMIT = 20;
inline constexpr int TAG_NEAR_LINES = 200;
inline constexpr int TAG_WORD_SIZE = 128;

static const char FORMAT_MESSAGE[] = "「ファイルネーム 行番号」の形式ではありません";
// Stands in for the path of a document without a file, also in the back stack, where every
// untitled document therefore has the same path and only Slot tells them apart.
static const char UNTITLED[] = "(無題)";

// The back stack: most recent first; an entry with an empty path ends it.
struct TagBackEntry {
    // Logical line, counted from 0.
    int32_t Line;
    // Index in DocumentTable. It matters only for untitled documents; a document with a path is
    // found again by its path.
    int16_t Slot;
    char Path[PATH_BUFFER_SIZE];
};
static_assert(sizeof(TagBackEntry) == 264);
// Null until the first push. Readers test it before looking at an entry.
static TagBackEntry* BackStack;
// When empty, FindTagCandidates fills in the name TAGS at the next lookup.
char TagFileName[TAG_FILE_NAME_SIZE];

// ---------------------------------------------------------------------------
// Reading a message line

static bool IsBlank(char c) { return c == ' ' || c == '\t'; }
static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Scans for the first number that can be a line number, then takes the file name from what
// precedes it. On success text is overwritten with the bare name and the line, at least 1, is
// returned; "foo.c(12): error" gives "foo.c" and 12. On -1 the text is untouched, which
// TagJumpCore needs in order to try ExtractFileName on the same buffer.
int32_t ParseFileLine(char* text)
{
    const int length = int(std::strlen(text));
    bool quoted = false;
    int number = -1;
    for (int i = 0; i < length; i++) {
        const uint8_t c = uint8_t(text[i]);
        // Skips both bytes of a double-byte character, so that its second byte is not tested as a
        // quote or digit.
        if (IsLeadByte(c) && i + 1 < length) {
            i++;
            continue;
        }
        // Digits inside quotes belong to the name: in "a 12.c" 30, with the name quoted, the 12 is
        // passed over and 30 is the line.
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (quoted || !IsDigit(char(c))) continue;
        int end = i;
        while (end < length && IsDigit(text[end])) end++;
        const char before = i > 0 ? text[i - 1] : 0;
        // The number needs a separator before it and at least one character before that. In
        // "foo2.c 10" the 2 follows a letter, so the scan goes on to 10.
        bool candidate = i >= 2 && (IsBlank(before) || before == '(' || before == ':' || before == ',');
        if (candidate && before == '(') {
            // A line and column pair such as (12,5) is accepted as it stands; the number before
            // the comma is the line.
            if (text[end] == ',') {
            } else if (text[end] == ')' && (IsBlank(text[end + 1]) || text[end + 1] == ':' || !text[end + 1])) {
                int k = end + 1;
                while (IsBlank(text[k])) k++;
                candidate = !IsDigit(text[k]);
            } else {
                candidate = false;
            }
        }
        if (candidate) {
            number = i;
            break;
        }
        i = end - 1;
    }
    if (number < 0) return -1;
    int32_t line = 0;
    // Stops taking digits once the value reaches 100000000, so the largest possible result is
    // 999999999 and the 32-bit value cannot overflow.
    for (int i = number; IsDigit(text[i]) && line < 100000000; i++) line = line * 10 + (text[i] - '0');
    if (line == 0) return -1;

    // The name precedes the character before the number.
    std::string name(text, size_t(number - 1));
    auto trimBlanks = [&] {
        while (!name.empty() && IsBlank(name.back())) name.pop_back();
    };
    while (!name.empty() && (IsBlank(name.back()) || name.back() == ',')) name.pop_back();
    if (name.size() >= 4 && strncasecmp(name.c_str() + name.size() - 4, "line", 4) == 0) {
        name.resize(name.size() - 4);
        trimBlanks();
    }
    if (!name.empty() && name.back() == ',') {
        name.pop_back();
        trimBlanks();
    }
    if (!name.empty() && name.back() == '"') {
        // Takes the text between the last two quotes. Without an opening quote the name becomes
        // empty and the line is refused below.
        const size_t open = name.rfind('"', name.size() - 2);
        name = open == std::string::npos ? std::string() : name.substr(open + 1, name.size() - open - 2);
    } else {
        // An unquoted name is the last word before the number, so "Error foo.c 12" gives foo.c.
        size_t start = name.size();
        while (start > 0 && !IsBlank(name[start - 1])) start--;
        name = name.substr(start);
    }
    if (name.empty()) return -1;
    std::memmove(text, name.c_str(), name.size() + 1);
    return line;
}

// Fallback for a text without a line number; edits it in place. An unquoted name is the first word
// without trailing colons, so "foo.c: warning" gives "foo.c". A text that is empty or starts with
// a blank is refused.
int16_t ExtractFileName(char* text)
{
    if (text[0] == '"') {
        char* close = std::strchr(text + 1, '"');
        // A quoted name must fill the whole text: anything after the closing quote, or nothing
        // between the quotes, is refused.
        if (!close || close[1] || close == text + 1) return 0;
        const size_t n = size_t(close - text - 1);
        std::memmove(text, text + 1, n);
        text[n] = 0;
        return 1;
    }
    if (!text[0] || IsBlank(text[0])) return 0;
    size_t n = 0;
    while (text[n] && !IsBlank(text[n])) n++;
    while (n > 0 && text[n - 1] == ':') n--;
    text[n] = 0;
    return n ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Jumping

static void FormatError()
{
    BeepUnlessMuted();
    SetStatusMessageF("%s", FORMAT_MESSAGE);
}

static bool Readable(const std::string& path) { return _access(path.c_str(), 4) == 0; }

// The directory a relative name is taken from: the document file's, or
// the work directory for an untitled document.
static std::string BaseDirectory(const Document* doc)
{
    if (doc && doc->Pathname && doc->Pathname[0] && std::strcmp(doc->Pathname, UNTITLED) != 0) {
        std::string path = doc->Pathname;
        const size_t slash = path.rfind('/');
        // Keeps the final slash, so that a name can be appended directly: "/src/a.c" gives
        // "/src/". A path without a slash gives an empty base.
        return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    }
    std::string dir = WorkDirectory;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

static std::string JoinPath(const std::string& dir, const char* name)
{
    if (dir.empty() || dir.back() == '/' || dir.back() == '\\') return dir + name;
    return dir + "/" + name;
}

// Puts the document's current line on top of the back stack. An equal entry further down is moved
// up instead of appearing twice, and otherwise the oldest of a full stack falls off.
void PushTagJumpBack(Document* doc)
{
    if (!doc) return;
    if (!BackStack) {
        // Ten entries of 264 bytes are 2640, well within the 16-bit size. If the allocation fails
        // the jump still goes ahead, only without a way back.
        BackStack = static_cast<TagBackEntry*>(AllocZeroed(uint16_t(sizeof(TagBackEntry) * TAG_BACK_COUNT)));
        if (!BackStack) {
            LogInternalError(Version, __LINE__, "no memory for the tag-jump back stack");
            return;
        }
    }
    TagBackEntry entry{};
    entry.Line = RowToLine(doc, doc->CursorRow);
    // The pointer difference is a valid index only while doc is an element of DocumentTable.
    entry.Slot = int16_t(doc - DocumentTable.data());
    const bool untitled = !doc->Pathname || !doc->Pathname[0] || std::strcmp(doc->Pathname, UNTITLED) == 0;
    StrCopyN(entry.Path, untitled ? UNTITLED : doc->Pathname, sizeof entry.Path);
    // Index of the entry to be overwritten: the last one unless a duplicate is found. With A, B, C
    // stored and B pushed again, drop is 1, so only A moves down and the result is B, A, C.
    int drop = TAG_BACK_COUNT - 1;
    for (int i = 0; i < TAG_BACK_COUNT && BackStack[i].Path[0]; i++) {
        const TagBackEntry& e = BackStack[i];
        if (e.Line == entry.Line && std::strcmp(e.Path, entry.Path) == 0 && (!untitled || e.Slot == entry.Slot)) {
            drop = i;
            break;
        }
    }
    std::memmove(&BackStack[1], &BackStack[0], sizeof(TagBackEntry) * size_t(drop));
    BackStack[0] = entry;
}

int CanTagJumpBack() { return BackStack && BackStack[0].Path[0] ? 1 : 0; }

void FreeTagJumpBackStack()
{
    FreeZeroed(BackStack);
    // Lets a later push allocate a new stack and makes CanTagJumpBack answer 0.
    BackStack = nullptr;
}

// The cursor to the start of a logical line (from 0) of the current
// document, when it has that line; the caret follows.
static void GoToLineStart(Document* doc, int32_t line)
{
    // Loading comes first, because the count below covers only the rows known so far. The request
    // goes 1000 rows past the line number, as a logical line can take more than one row.
    LoadUpToRow(doc, line + 1000);
    const int32_t lines = doc->RowCount > 0 ? RowToLine(doc, doc->RowCount - 1) + 1 : 0;
    if (line < lines) GotoLineColumn(doc, line, 0, 0x8002);
    UpdateCaret(doc, nullptr);
}

// Returns 1 once the file is open, else 0. Mode 1 is an #include: it searches the include
// directories and does not move the cursor. Modes 0 and 2 are treated alike here.
int16_t TagJumpCore(Document* doc, const char* text, int mode)
{
    SetStatusMessage("");
    char name[TAG_LINE_SIZE];
    StrCopyN(name, text, sizeof name);
    int32_t line = ParseFileLine(name);
    if (line < 0) {
        if (!ExtractFileName(name)) {
            FormatError();
            return 0;
        }
        // 0 marks a text without a line number; a parsed line is never 0.
        line = 0;
    }
    const bool absolute = name[0] == '/' || name[0] == '\\';
    std::string path = absolute ? std::string(name) : BaseDirectory(doc) + name;
    if (!Readable(path)) {
        // The name as it stands is tried next, relative to the current directory. In mode 1 the
        // include directories replace it; if none has the file, the last path tried goes to
        // OpenDocument, which then fails.
        path = name;
        if (mode == 1 && CommonSettings.IncludeDir[0] && !absolute) {
            std::string dirs = CommonSettings.IncludeDir;
            size_t at = 0;
            // Runs through the entries between semicolons. For "/a;/b" at goes 0, 3, 6 and stops
            // past the length 5. A trailing semicolon only gives an empty entry, which is skipped.
            while (at <= dirs.size()) {
                size_t end = dirs.find(';', at);
                if (end == std::string::npos) end = dirs.size();
                const std::string dir = dirs.substr(at, end - at);
                at = end + 1;
                if (dir.empty()) continue;
                path = JoinPath(dir, name);
                if (Readable(path)) break;
            }
        }
    }
    char full[PATH_BUFFER_SIZE];
    // Checked before the copy, since a cut path could name a different file.
    if (path.size() >= sizeof full) {
        FormatError();
        return 0;
    }
    StrCopyN(full, path.c_str(), sizeof full);
    if (CanonicalizePath(full) != 0) {
        FormatError();
        return 0;
    }
    const bool applyLine = line != 0 && mode != 1;
    switch (OpenDocument(full, applyLine ? OPEN_EXISTING : OPEN_EXISTING_AT_PLACE, -1)) {
    case OPENDOC_DONE: break;
    case OPENDOC_MISSING: {
        char shown[81];
        StrCopyNDbcs(shown, name, sizeof shown);
        BeepUnlessMuted();
        SetStatusMessageF("ファイルが見つかりません %s", shown);
        return 0;
    }
    case OPENDOC_NO_SLOT:
        BeepUnlessMuted();
        SetStatusMessageF("%s", "これ以上ファイルを開けません");
        return 0;
    default: return 0;
    }
    // Pushed only after the open succeeded, so a failed jump leaves no entry, and before the
    // cursor moves, because the target may be the same document and its old line would be lost.
    PushTagJumpBack(doc);
    if (applyLine && ActiveDocumentWindow) {
        // The opened file's window is the active one by now, and this makes its document current
        // before the cursor is set.
        ExecuteInput(ActiveDocumentWindow, 0, INPUT_SELECT_AND_CLAMP);
        if (Document* target = CurrentDocument) GoToLineStart(target, line - 1);
        ExecuteInput(ActiveDocumentWindow, 0, INPUT_AFTER_CHANGE);
    }
    ViewUpkeepPending = 0;
    return 1;
}

// The cursor line's logical line, at most size - 1 bytes.
static bool CursorLine(Document* doc, char* out, int size)
{
    RowInfo ri{};
    if (!doc || !GetRowInfo(doc, doc->CursorRow, 1, &ri, nullptr) || !ri.Text) {
        LogInternalError(Version, __LINE__, "cursor row");
        return false;
    }
    const int n = LineLength(ri.Line) < size - 1 ? LineLength(ri.Line) : size - 1;
    std::memcpy(out, LineText(ri.Line), size_t(n));
    out[n] = 0;
    // The cut may fall in the middle of a double-byte character; this removes the stray first
    // byte.
    StrTruncateDbcs(out, uint16_t(n + 1));
    return true;
}

static void ControlsToBlanks(char* text)
{
    // The cast matters where char is signed: bytes from 0x80 up would compare as negative and
    // double-byte text would be blanked.
    for (char* p = text; *p; p++)
        if (uint8_t(*p) < 0x20) *p = ' ';
}

// An #include line jumps to the named file, and any other line is read as a message. An #include
// without < or a quote after it is treated as a message too.
void TagJump(Document* doc)
{
    ResetCurrentDir();
    char line[TAG_LINE_SIZE + 4];
    if (!CursorLine(doc, line, TAG_LINE_SIZE)) return;
    const char* p = line;
    while (IsBlank(*p)) p++;
    if (*p == '#') {
        p++;
        while (IsBlank(*p)) p++;
        if (std::strncmp(p, "include", 7) == 0) {
            p += 7;
            while (IsBlank(*p)) p++;
            if (*p == '<' || *p == '"') {
                const char close = *p == '<' ? '>' : '"';
                const char* start = p + 1;
                const char* end = std::strchr(start, close);
                // Without the closing character the rest of the line is the name.
                if (!end) end = start + std::strlen(start);
                std::string name(start, size_t(end - start));
                // Gives the text the name and number form that ParseFileLine takes, as in "stdio.h
                // 1". Mode 1 ignores the number.
                name += " 1";
                TagJumpCore(doc, name.c_str(), 1);
                return;
            }
        }
    }
    char shown[TAG_LINE_SIZE + 4];
    std::strcpy(shown, line);
    if (TagJumpCore(doc, line, 0)) {
        ControlsToBlanks(shown);
        // Shown after the jump, because TagJumpCore clears the status line. It goes through "%s"
        // so that a percent sign in the message is not taken as a format.
        SetStatusMessageF("%s", shown);
    }
}

// ---------------------------------------------------------------------------
// The tag file

static std::vector<std::string> Candidates;

// The two choice dialogs: the entries of ChoiceItems in list ChoiceList,
// the first selected; the result is the chosen entry + 1, 0 when cancelled.
static const std::vector<std::string>* ChoiceItems;
static int ChoiceList;

static BOOL CALLBACK ChoiceDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        SetProductCaption(dialog);
        SetItemFixedFont(dialog, ChoiceList);
        for (const std::string& item : *ChoiceItems) SendDlgItemMessage(dialog, ChoiceList, LB_ADDSTRING, 0, LPARAM(item.c_str()));
        SendDlgItemMessage(dialog, ChoiceList, LB_SETCURSEL, 0, 0);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || (LOWORD(wParam) == ChoiceList && HIWORD(lParam) == LBN_DBLCLK)) {
            // With nothing selected LB_GETCURSEL gives -1, so the result is 0, the same as
            // cancelling.
            EndDialog(dialog, int(SendDlgItemMessage(dialog, ChoiceList, LB_GETCURSEL, 0, 0)) + 1);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

// Runs a list dialog with the input method of the active document closed.
static int RunListDialog(Document* doc, int id, int list, const std::vector<std::string>& items)
{
    // Only a pointer to the caller's list is kept, so the list must live until the dialog closes.
    // The two static variables also mean one choice dialog at a time.
    ChoiceItems = &items;
    ChoiceList = list;
    const int open = doc ? SetDocumentImeOpen(doc, 0) : 0;
    const int result = RunDialog(ChoiceDialogProc, id, FrameWindow);
    // Reopened only if it was open before.
    if (doc && open) SetDocumentImeOpen(doc, open);
    return result;
}

static std::string TagDirectory()
{
    std::string dir = CommonSettings.TagDirectory[0] ? CommonSettings.TagDirectory : WorkDirectory;
    if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';
    return dir;
}

// Collects the tag-file lines that contain the word between the two given characters and copies
// the chosen one to result, which must hold TAG_LINE_SIZE bytes. Returns 0 with a status message
// on failure, but without one when the user cancels the choice.
int16_t FindTagCandidates(Document* doc, const char* word, char before, char after, char* result)
{
    if (!word[0]) {
        BeepUnlessMuted();
        SetStatusMessageF("%s", "関数名が誤っています");
        return 0;
    }
    if (!TagFileName[0]) StrCopyN(TagFileName, "TAGS", sizeof TagFileName);
    const std::string path = TagDirectory() + TagFileName;
    // A path too long for the path buffer is handled like a file that cannot be opened.
    HFILE file = path.size() < PATH_BUFFER_SIZE ? _lopen(path.c_str(), OF_READ) : HFILE_ERROR;
    if (file == HFILE_ERROR) {
        BeepUnlessMuted();
        SetStatusMessageF("%s がありません", path.c_str());
        return 0;
    }
    std::string key;
    // The enclosing characters make the match exact: "main" becomes "[main]", which does not occur
    // in "[domain]".
    key += before;
    key += word;
    key += after;
    Candidates.clear();
    char line[TAG_LINE_SIZE];
    ResetLineReader();
    // Reading stops at 20 matches; later ones in the file are not offered.
    while (Candidates.size() < TAG_CANDIDATE_LIMIT && ReadTextLine(file, line, 255) > 0) {
        if (!FindTextInRange(line, int(std::strlen(line)), key.c_str())) continue;
        ControlsToBlanks(line);
        std::string text = line;
        while (!text.empty() && text.back() == ' ') text.pop_back();
        Candidates.push_back(text);
    }
    _lclose(file);
    if (Candidates.empty()) {
        BeepUnlessMuted();
        SetStatusMessageF("%s", "定義が見つかりません");
        return 0;
    }
    size_t chosen = 0;
    // A single match is taken without asking.
    if (Candidates.size() > 1) {
        const int r = RunListDialog(doc, IDD_DIRECT_TAG, IDC_TAG_CANDIDATES, Candidates);
        if (r <= 0 || size_t(r) > Candidates.size()) return 0;
        chosen = size_t(r - 1);
    }
    std::string text = Candidates[chosen];
    // Names in the tag file are relative to the tag directory. Left relative, TagJumpCore would
    // look in the document's directory first.
    if (text[0] != '/' && text[0] != '\\') text = TagDirectory() + text;
    if (text.size() >= TAG_LINE_SIZE) {
        FormatError();
        return 0;
    }
    StrCopyN(result, text.c_str(), TAG_LINE_SIZE);
    return 1;
}

// The containing line nearest to line among the 200 above and below: the
// first at or below it, unless one above is nearer; -1 when none.
static int32_t NearestLineWith(Document* doc, int32_t line, const char* word)
{
    const int32_t first = line > TAG_NEAR_LINES ? line - TAG_NEAR_LINES : 0;
    int32_t above = -1;
    LineIter it;
    int32_t n = first;
    for (LineRecord* r = LineIterBegin(doc, first, &it); r && n <= line + TAG_NEAR_LINES; r = LineIterNext(&it), n++) {
        // Swap trouble ends the scan early; the result is then the best line above found so far.
        if (SwapSpaceWarning || SwapErrorPending) break;
        if (!FindTextInRange(LineText(r), LineLength(r), word)) continue;
        if (n < line) {
            // Each later hit above replaces the earlier one, so the nearest is kept.
            above = n;
            continue;
        }
        if (above >= 0 && line - above < n - line) return above;
        return n;
    }
    return above;
}

// Jumps to the definition of the word under the cursor. The line in the tag file may no longer fit
// the text, so after the jump the word is looked for around the place reached and the cursor moves
// to the nearest line containing it.
void TagJumpDirect(Document* doc)
{
    char word[TAG_WORD_SIZE];
    int16_t count = 0;
    if (!doc || !GetWordAtCursor(doc, &count, word, sizeof word, 2)) return;
    char target[TAG_LINE_SIZE];
    if (!FindTagCandidates(doc, word, '[', ']', target)) return;
    if (!TagJumpCore(doc, target, 2)) {
        BeepUnlessMuted();
        return;
    }
    if (!ActiveDocumentWindow) return;
    ExecuteInput(ActiveDocumentWindow, 0, INPUT_SELECT_AND_CLAMP);
    Document* reached = CurrentDocument;
    if (reached) {
        const int32_t line = RowToLine(reached, reached->CursorRow);
        const int32_t found = NearestLineWith(reached, line, word);
        // If the word is not found nearby, or is already on this line, the cursor stays where the
        // tag line put it.
        if (found >= 0 && found != line) {
            GotoLineColumn(reached, found, 0, 0x8002);
            UpdateCaret(reached, nullptr);
            SetStatusMessageF("%s が %ld行に見つからなかったため %ld行に移動しました", word, long(line + 1), long(found + 1));
        }
    }
    ExecuteInput(ActiveDocumentWindow, 0, INPUT_AFTER_CHANGE);
}

void TagJumpMark(Document*) {}

// ---------------------------------------------------------------------------
// Going back

void JumpBack(int index)
{
    // Also refuses an index past the last used entry, since unused entries have an empty path.
    if (!BackStack || index < 0 || index >= TAG_BACK_COUNT || !BackStack[index].Path[0]) return;
    const TagBackEntry entry = BackStack[index];
    bool there = false;
    if (std::strcmp(entry.Path, UNTITLED) != 0) {
        there = OpenDocument(entry.Path, OPEN_EXISTING, -1) == OPENDOC_DONE;
    } else if (entry.Slot >= 0 && entry.Slot < int16_t(DocumentTable.size())) {
        Document* d = &DocumentTable[entry.Slot];
        // The slot may have been closed or taken over by a file since the push, so it must still
        // have a window and be untitled.
        if (d->Window && (!d->Pathname || !d->Pathname[0] || std::strcmp(d->Pathname, UNTITLED) == 0)) {
            SendMessage(MdiClientWindow, WM_MDIACTIVATE, WPARAM(d->Window), 0);
            there = true;
        }
    }
    if (there && ActiveDocumentWindow) {
        ExecuteInput(ActiveDocumentWindow, 0, INPUT_SELECT_AND_CLAMP);
        // The stored line already counts from 0, so nothing is subtracted as it is in TagJumpCore.
        if (Document* d = CurrentDocument) GoToLineStart(d, entry.Line);
        ExecuteInput(ActiveDocumentWindow, 0, INPUT_AFTER_CHANGE);
        ViewUpkeepPending = 0;
    }
    // Only the top entry is removed, and even when its document could not be reached, so that it
    // does not block the older ones. Going to a deeper entry leaves the stack as it is.
    if (index == 0) {
        std::memmove(&BackStack[0], &BackStack[1], sizeof(TagBackEntry) * (TAG_BACK_COUNT - 1));
        // Clearing the last place keeps an empty path at the end; after a pop from a full stack
        // the oldest entry would otherwise appear twice.
        BackStack[TAG_BACK_COUNT - 1] = TagBackEntry{};
    }
}

void TagJumpBack(Document* doc)
{
    if (!CanTagJumpBack()) return;
    std::vector<std::string> items;
    char item[PATH_BUFFER_SIZE + 16];
    // Stops at the first empty path, so list positions equal stack indexes and the dialog's result
    // less 1 can go straight to JumpBack.
    for (int i = 0; i < TAG_BACK_COUNT && BackStack[i].Path[0]; i++) {
        std::snprintf(item, sizeof item, "%6ld行 %s", long(BackStack[i].Line + 1), BackStack[i].Path);
        items.push_back(item);
    }
    const int r = RunListDialog(doc, IDD_BACK_TAG, IDC_TAG_BACK_LIST, items);
    if (r > 0) JumpBack(r - 1);
}

void TagJumpBack1(Document*)
{
    if (CanTagJumpBack()) JumpBack(0);
}

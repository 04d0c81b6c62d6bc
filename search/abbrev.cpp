// Abbreviation input: up to three abbreviation files of keys and the texts
// they stand for, shown one at a time in a modeless palette; and the
// expansion of inserted texts (abbreviations, key-bound strings, macro
// insertions) with their backslash escapes: the cursor mark, line breaks,
// tabs, date, time and file values, and alternatives picked from a popup
// menu.  A whole expansion undoes in one step.
#include "search/abbrev.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "display/services.h"
#include "editing/cmdids.h"
#include "editing/commands.h"
#include "editing/insert.h"
#include "editing/linebreak.h"
#include "search/abbrev.rh"
#include "search/completion.h"
#include "shell/print/headers.h"
#include "shell/services.h"
#include "shell/tools/help.h"
#include "textstore/dialogrun.h"
#include "textstore/errorlog.h"
#include "textstore/linereader.h"
#include "textstore/scratch.h"
#include "textstore/settings.h"
#include "textstore/winutil.h"
#include "common/wstr.h"

// Loads key and text lists from a file, shows one in a modeless palette, and inserts texts after
// resolving their backslash escapes. Opening a palette fills the shared block and table, which the
// dialog displays and releases again when it is destroyed. A chosen entry is copied and passed
// through InsertExpansionText to ExpandAndInsert, which first offers a popup menu if the text
// holds two or more alternatives. Otherwise it scans the text, collects plain characters into a
// piece, and flushes that piece whenever a line break or cursor move has to run as an editor
// command. The pieces and commands are chained through the document's UndoContinue flag.
[[maybe_unused]] static const char Version[] = "@(#)abbrev.cpp version=1";

// Loading stops once ABBREV_BLOCK_STOP bytes are used, 1000 short of the block's end. One entry
// takes at most an offset byte, a line of 255 bytes, the arrow and a terminator, so an entry begun
// just below the mark still fits. The entry limit likewise stays 10 below the table size.
inline constexpr uint16_t ABBREV_BLOCK_SIZE = 64512;
inline constexpr int ABBREV_ENTRY_LIMIT = 4086;
inline constexpr int ABBREV_TABLE_SIZE = 4096;
inline constexpr int ABBREV_BLOCK_STOP = 63512;
inline constexpr int ABBREV_LINE_SIZE = 256;
// Texts this long are inserted as they stand.
inline constexpr size_t EXPANSION_RAW_LENGTH = 256;
// The most an expanded text (or one alternative) may grow to.
inline constexpr size_t EXPANSION_LIMIT = 512;
inline constexpr int ALTERNATIVE_LIMIT = 50;
inline constexpr int PALETTE_COLUMN_WIDTH = 150;

static const char* const ARROW = " → ";

// The loaded list: one offset byte before each key gives the distance from
// the key to the text it inserts (0: the key itself).
static char* AbbrevBlock;
static char** AbbrevTable;
static int AbbrevCount;
static HWND PaletteWindow;
// -1 while no palette is open; otherwise 0 to 2, the index into LastChosen and the three file
// settings.
static int PaletteList = -1;
// Outlives the palette, so reopening a list selects the row last inserted from it.
static int16_t LastChosen[3];
static DialogRect PaletteRect;

HWND AbbrevPaletteWindow() { return PaletteWindow; }

static void FreeAbbreviationList()
{
    FreeZeroed(AbbrevBlock);
    FreeZeroed(AbbrevTable);
    AbbrevBlock = nullptr;
    AbbrevTable = nullptr;
    AbbrevCount = 0;
}

// Returns the number of entries, or 0 on failure or when no line has a key. The previous list is
// dropped before the file is opened, so a failed load leaves no list behind.
int16_t LoadAbbreviationFile(const char* name)
{
    FreeAbbreviationList();
    HFILE file = _lopen(name, OF_READ);
    if (file == HFILE_ERROR) {
        BeepUnlessMuted();
        SetStatusMessageF("%s を使用できません", name);
        return 0;
    }
    AbbrevBlock = static_cast<char*>(AllocZeroed(ABBREV_BLOCK_SIZE));
    AbbrevTable = static_cast<char**>(AllocZeroed(uint16_t(ABBREV_TABLE_SIZE * sizeof(char*))));
    if (!AbbrevBlock || !AbbrevTable) {
        LogInternalError(Version, __LINE__, "no memory for the abbreviation list");
        FreeAbbreviationList();
        _lclose(file);
        return 0;
    }
    ResetLineReader();
    char line[ABBREV_LINE_SIZE];
    int used = 0;
    const size_t arrow = std::strlen(ARROW);
    while (AbbrevCount < ABBREV_ENTRY_LIMIT && used < ABBREV_BLOCK_STOP &&
           ReadTextLine(file, line, sizeof line) > 0) {
        // An empty line, or one starting with a tab or another control character, has no key. The
        // unsigned cast keeps bytes from 0x80 up, which may be negative as char, from counting as
        // control characters.
        if (uint8_t(line[0]) < 0x20) continue;
        size_t keyLength = 0;
        while (uint8_t(line[keyLength]) >= 0x20) keyLength++;
        const char* text = line + keyLength;
        size_t textLength = 0;
        // Several tabs in a row count as one separator, and the text ends at the next control
        // character, so a second tabbed column is ignored.
        if (*text == '\t') {
            while (*text == '\t') text++;
            while (uint8_t(text[textLength]) >= 0x20) textLength++;
        }
        // The offset byte cannot reach past a key this long: it inserts itself.
        if (keyLength + arrow > 255) textLength = 0;
        char* entry = AbbrevBlock + used;
        // Key "abc" with text "xyz" is stored as offset, "abc", ARROW, "xyz", 0. The offset is 3
        // plus the arrow's length, which leads from the "a" to the "x".
        entry[0] = char(textLength ? keyLength + arrow : 0);
        std::memcpy(entry + 1, line, keyLength);
        size_t at = 1 + keyLength;
        if (textLength) {
            std::memcpy(entry + at, ARROW, arrow);
            std::memcpy(entry + at + arrow, text, textLength);
            at += arrow + textLength;
        }
        entry[at] = 0;
        // The table points past the offset byte, so the palette shows the key, arrow and text as
        // one string while key[-1] still reaches the offset.
        AbbrevTable[AbbrevCount++] = entry + 1;
        used += int(at + 1);
    }
    _lclose(file);
    return int16_t(AbbrevCount);
}

// The text an entry inserts: after its arrow, or the key itself.
static const char* EntryText(int index)
{
    const char* key = AbbrevTable[index];
    // Offsets run up to 255; without the unsigned cast, those above 127 could turn negative and
    // point before the key.
    return key + uint8_t(key[-1]);
}

// ---------------------------------------------------------------------------
// The palette

static void InsertChosenEntry(HWND dialog, bool close)
{
    ListBoxState state{};
    if (!GetListBoxState(GetDlgItem(dialog, IDC_ABBREV_LIST), &state) || state.Current < 0 ||
        state.Current >= AbbrevCount || PaletteList < 0)
        return;
    LastChosen[PaletteList] = state.Current;
    // The entry is copied: the insertion may close the palette and its list.
    char text[ABBREV_LINE_SIZE];
    StrCopyN(text, EntryText(state.Current), sizeof text);
    // The null document makes ExpandAndInsert take the current one. If nothing could be inserted,
    // the palette stays open even when closing was asked for.
    if (InsertExpansionText(nullptr, text, 0) && close) DestroyWindow(dialog);
}

static BOOL CALLBACK ShortInputPaletteProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    HandleDialogSizing(dialog, message, wParam, lParam, IDC_ABBREV_LIST, &PaletteRect);
    switch (message) {
    case WM_INITDIALOG: {
        SetProductCaption(dialog);
        SetItemFixedFont(dialog, IDC_ABBREV_LIST);
        ListBoxState state{};
        state.MaxMarked = -1;
        state.Count = int16_t(AbbrevCount);
        state.Items = AbbrevTable;
        state.Columns = 1;
        state.Rows = -1;
        state.Margin = 2;
        state.ColumnWidth = PALETTE_COLUMN_WIDTH;
        // The file may have become shorter since the last choice; a row past its end falls back to
        // the first.
        const int16_t last = PaletteList >= 0 ? LastChosen[PaletteList] : 0;
        state.Current = last < AbbrevCount ? last : 0;
        SetListBoxState(GetDlgItem(dialog, IDC_ABBREV_LIST), &state);
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_ABBREV_INSERT_CLOSE: InsertChosenEntry(dialog, true); return TRUE;
        case IDC_ABBREV_INSERT:
        case IDOK: InsertChosenEntry(dialog, false); return TRUE;
        case IDCANCEL: DestroyWindow(dialog); return TRUE;
        case IDC_DIALOG_HELP: OpenContextHelp(IDD_ABBREV_PALETTE); return TRUE;
        }
        break;
    // Every way of closing the palette ends here. Clearing the window and list index lets
    // OpenShortInputPalette tell that none is open.
    case WM_DESTROY:
        CommonSettings.ShortDlgL = uint16_t(PaletteRect.Left);
        CommonSettings.ShortDlgT = uint16_t(PaletteRect.Top);
        CommonSettings.ShortDlgR = uint16_t(PaletteRect.Right);
        CommonSettings.ShortDlgB = uint16_t(PaletteRect.Bottom);
        FreeAbbreviationList();
        PaletteWindow = 0;
        PaletteList = -1;
        return FALSE;
    }
    return FALSE;
}

void OpenShortInputPalette(Document* doc, int list)
{
    const char* const files[] = {CommonSettings.ShortFile1, CommonSettings.ShortFile2, CommonSettings.ShortFile3};
    // The range test on list must come before files[list] is read. An empty file name means that
    // list is not set up.
    if (!doc || list < 0 || list > 2 || !CanEditDocument(doc) || !files[list][0]) return;
    if (PaletteWindow && PaletteList == list) {
        SetFocus(PaletteWindow);
        return;
    }
    // DestroyWindow runs the WM_DESTROY branch before it returns, and that frees the list. Loading
    // first would have the new list freed here along with the old palette.
    if (PaletteWindow) DestroyWindow(PaletteWindow);
    if (!LoadAbbreviationFile(files[list])) return;
    // Both must be set before the dialog is created, because WM_INITDIALOG arrives during creation
    // and uses PaletteList to select the starting row.
    PaletteList = list;
    PaletteRect = {int16_t(CommonSettings.ShortDlgL), int16_t(CommonSettings.ShortDlgT),
                   int16_t(CommonSettings.ShortDlgR), int16_t(CommonSettings.ShortDlgB)};
    PaletteWindow = CreateModelessDialog(hInstance, MAKEINTRESOURCE(IDD_ABBREV_PALETTE), FrameWindow,
                                         ShortInputPaletteProc, 0);
    if (!PaletteWindow) {
        FreeAbbreviationList();
        PaletteList = -1;
        return;
    }
    ShowWindow(PaletteWindow, SW_SHOW);
}

void CharShort1(Document* doc) { OpenShortInputPalette(doc, 0); }
void CharShort2(Document* doc) { OpenShortInputPalette(doc, 1); }
void CharShort3(Document* doc) { OpenShortInputPalette(doc, 2); }

// ---------------------------------------------------------------------------
// Expansion

// The current date and time and the document file's, for the value escapes.
static FileDateTimeRecord TakeEscapeTimes(Document* doc)
{
    FileDateTimeRecord file{};
    TakeCurrentDateTime();
    TakeFileDateTime(doc, &file);
    return file;
}

// The value of a date, time or file escape at text (the character after
// the backslash, "0" first for leading zeros); the bytes it takes.
static int EscapeValue(Document* doc, const FileDateTimeRecord& file, const char* text, char* value)
{
    // A "0" counts as a prefix only if another character follows, so "\0" at the end of a text is
    // looked up as the character 0 itself.
    const bool zero = text[0] == '0' && text[1];
    const char c = zero ? text[1] : text[0];
    // These belong to the callers' scanning loops. The test also covers the prefixed forms: "\0n"
    // yields no value, and the caller keeps "\0" literally, followed by a plain n.
    if (c == 'L' || c == 'n' || c == 't' || c == '!' || c == '\\') return 0;
    if (!ExpandEscapeChar(doc, value, c, 0, &file, 0, zero ? 1 : 0)) return 0;
    return zero ? 2 : 1;
}

void ShowPopupAtCaret(Document* doc, HMENU menu)
{
    if (!doc || !doc->Window || !menu) return;
    // The menu opens 20 pixels below the caret position, or in vertical text 20 pixels to its
    // left, where lines advance from the right edge. With a client width of 800, CaretX 50 and
    // CaretY 100, that is (50, 120) or (680, 50).
    POINT p = {doc->CaretX, int(doc->CaretY) + 20};
    if (doc->TateYoko) {
        RECT client{};
        GetClientRect(doc->Window, &client);
        p = {client.right - doc->CaretY - 20, doc->CaretX};
    }
    ClientToScreen(doc->Window, &p);
    TrackPopupMenu(menu, TPM_LEFTBUTTON, p.x, p.y, 0, FrameWindow ? FrameWindow : doc->Window, nullptr);
}

// Returns 1 once a menu has been shown, whether or not something was picked, and 0 if there are
// fewer than two alternatives. "a\!b" gives a menu; "a\!" gives 0, and the caller inserts it as
// ordinary text.
int16_t ShowAlternativesMenu(Document* doc, const char* text)
{
    FreePopupItems();
    std::string alternatives[ALTERNATIVE_LIMIT];
    int count = 0;
    const FileDateTimeRecord file = TakeEscapeTimes(doc);
    std::string current;
    auto close = [&] {
        // Empty alternatives are dropped, so doubled or trailing separators add no blank menu
        // lines.
        if (!current.empty() && count < ALTERNATIVE_LIMIT) alternatives[count++] = current;
        current.clear();
    };
    char value[ESCAPE_TEXT_SIZE];
    for (const char* p = text; *p;) {
        // The second byte of a double-byte character can have the value of a backslash, so the
        // pair is copied whole and never read as an escape.
        if (IsLeadByte(uint8_t(*p)) && p[1]) {
            current.append(p, 2);
            p += 2;
            continue;
        }
        if (*p != '\\' || !p[1]) {
            current += *p++;
            continue;
        }
        if (p[1] == '!') {
            close();
            p += 2;
        } else if (p[1] == '\\') {
            current += '\\';
            p += 2;
        } else if (int taken = EscapeValue(doc, file, p + 1, value);
                   taken && current.size() + std::strlen(value) <= EXPANSION_LIMIT) {
            current += value;
            p += 1 + taken;
        } else {
            // Escapes such as \L, \n and \t stay in the alternative with their backslash;
            // ExpandAndInsert is what turns them into moves, breaks and tabs.
            current.append(p, 2);
            p += 2;
        }
        if (current.size() > EXPANSION_LIMIT) current.resize(EXPANSION_LIMIT);
    }
    close();
    if (count < 2) return 0;
    HMENU menu = CreatePopupMenu();
    if (!menu) return 0;
    char item[EXPANSION_LIMIT + 16];
    for (int i = 0; i < count; i++) {
        StorePopupItem(i, alternatives[i].c_str(), nullptr);
        // All alternatives are stored, but only the first ten get a menu line. Their access keys
        // run 1 to 9 and then 0, since (9 + 1) % 10 is 0, with command ids 7051 to 7060.
        if (i >= 10) continue;
        std::snprintf(item, sizeof item, "&%d : %s", (i + 1) % 10, alternatives[i].c_str());
        AppendMenu(menu, MF_STRING, 7051 + i, item);
    }
    SetAlternativesMode();
    ShowPopupAtCaret(doc, menu);
    DestroyMenu(menu);
    return 1;
}

// Inserts a piece of the expansion; from the second piece on it joins the
// first one's undo step.
static void InsertPiece(Document* doc, std::string& piece, bool forced, int* pieces)
{
    if (piece.empty()) return;
    // Empty pieces return before this count, so the flag is set only when something has gone in
    // before.
    if ((*pieces)++) doc->UndoContinue = 1;
    const int16_t n = int16_t(piece.size());
    if (forced) InsertStringForced(doc, piece.data(), n, true);
    else InsertString(doc, piece.data(), n);
    piece.clear();
}

// Returns 0 if the input state or document does not allow an insertion, and 1 once the text was
// inserted or offered as a menu. Pass alternative as true for a text that is itself one
// alternative: no menu is offered again and value escapes are left as they stand.
int16_t ExpandAndInsert(Document* doc, const char* text, int16_t forced, bool alternative)
{
    HWND window = ActiveDocumentWindow;
    if (!text || !window || (FrameWindow && !IsWindowEnabled(FrameWindow))) return 0;
    // Each way out from here on runs INPUT_AFTER_CHANGE to match this call; a new early return
    // must do the same.
    ExecuteInput(window, 0, INPUT_SELECT_AND_CLAMP);
    if (!doc) doc = CurrentDocument;
    if (!doc || !CanEditDocument(doc)) {
        ExecuteInput(window, 0, INPUT_AFTER_CHANGE);
        return 0;
    }
    std::string piece;
    int pieces = 0;
    if (std::strlen(text) >= EXPANSION_RAW_LENGTH) {
        piece = text;
        InsertPiece(doc, piece, forced, &pieces);
        ExecuteInput(window, 0, INPUT_AFTER_CHANGE);
        return 1;
    }
    if (!alternative && ShowAlternativesMenu(doc, text)) {
        ExecuteInput(window, 0, INPUT_AFTER_CHANGE);
        return 1;
    }
    const FileDateTimeRecord file = TakeEscapeTimes(doc);
    // What the text has grown to so far, pieces already inserted included.
    size_t expanded = 0;
    char value[ESCAPE_TEXT_SIZE];
    for (const char* p = text; *p;) {
        if (IsLeadByte(uint8_t(*p)) && p[1]) {
            piece.append(p, 2);
            expanded += 2;
            p += 2;
            continue;
        }
        if (*p != '\\' || !p[1]) {
            piece += *p++;
            expanded++;
            continue;
        }
        const char c = p[1];
        if (c == 'L' || c == 'n') {
            // The text collected so far has to be in the document before the caret moves or the
            // line breaks. "()\L" inserts both parentheses, then steps back between them.
            InsertPiece(doc, piece, forced, &pieces);
            ExecuteInput(window, 0, INPUT_AFTER_CHANGE);
            // The command counts as a piece too: in "a\nb" the break joins the undo step of "a",
            // and "b" joins both.
            if (pieces++) doc->UndoContinue = 1;
            if (c == 'L') ExecuteInput(window, IDM_MoveLeftChar, INPUT_COMMAND);
            else CharReturn2(doc);
            ExecuteInput(window, 0, INPUT_SELECT_AND_CLAMP);
            // The command may have changed the current document, so the pointer is fetched again
            // before the next piece.
            doc = CurrentDocument ? CurrentDocument : doc;
            p += 2;
            continue;
        }
        if (c == 't' || c == '\\') {
            piece += c == 't' ? '\t' : '\\';
            expanded++;
            p += 2;
            continue;
        }
        if (c == '!') {  // a lone alternative: the separator goes
            p += 2;
            continue;
        }
        if (!alternative) {
            if (int taken = EscapeValue(doc, file, p + 1, value)) {
                const size_t length = std::strlen(value);
                // The unscanned rest is counted at its raw length. With 400 bytes so far, a value
                // of 100 and 20 bytes left, the sum of 520 passes 512, so this escape and
                // everything after it go in unexpanded.
                if (expanded + length + std::strlen(p + 1 + taken) > EXPANSION_LIMIT) {
                    piece += p;  // the rest goes in as it stands
                    break;
                }
                piece += value;
                expanded += length;
                p += 1 + taken;
                continue;
            }
        }
        // An escape that gives no value keeps its backslash and the character after it.
        piece.append(p, 2);
        expanded += 2;
        p += 2;
    }
    InsertPiece(doc, piece, forced, &pieces);
    // Cleared so that the next edit does not join this expansion's undo step.
    doc->UndoContinue = 0;
    ExecuteInput(window, 0, INPUT_AFTER_CHANGE);
    return 1;
}

int16_t InsertExpansionText(Document* doc, const char* text, int16_t forced)
{
    return ExpandAndInsert(doc, text, forced, false);
}

// The extended list box "VJExListBox": a grid of the dialog's entries in a
// fixed-pitch font, with a current entry, optional marks and type-ahead.
// The control owns only its ListBoxState (a local block); the entry texts
// and the mark bytes belong to the dialog, which copies the state in and
// out with SetListBoxState / GetListBoxState.
// Invariants after every key, scroll and click: 0 <= Current <= max(Count-1, 0)
// and Current lies inside the view that starts at Top.
#include "shell/controls/exlistbox.h"

#include <cstring>

#include "common/wstr.h"
#include "textstore/trace.h"
#include "textstore/winutil.h"

// Window messages enter ExListBoxProc, which hands them to small handlers that lock the state
// block for as long as they run. A handler that moves the current entry notes the old Current and
// Top, lets a mover such as MoveUp or PageBy change them freely, and then calls AfterChange, which
// clamps the result, invalidates what changed and tells the parent. Painting reads the same state,
// and the first paint fixes the number of rows while Rows is still -1. The font, cell size, flags
// and last drag position live in window words, so they can be used without the lock.
[[maybe_unused]] static const char Version[] = "@(#)exlistbox.cpp version=1";

namespace {

// Window words.
constexpr int WORD_STATE = 0;
// The offsets step by two because each slot is one 16-bit word; a new slot must also raise
// EXTRA_BYTES, which reserves the space at registration.
constexpr int WORD_CHAR_WIDTH = 2;
constexpr int WORD_CHAR_HEIGHT = 4;
constexpr int WORD_FONT = 6;
constexpr int WORD_FLAGS = 8;
constexpr int WORD_DRAG_Y = 10;
constexpr int EXTRA_BYTES = 12;

// WORD_FLAGS bits.
constexpr WORD FLAG_IME_WAS_OPEN = 1;
constexpr WORD FLAG_SKIP_UP = 2;   // the button-up that follows a double click
constexpr WORD FLAG_DRAGGING = 4;  // the drag-scroll timer runs

constexpr UINT DRAG_TIMER = 1;
constexpr UINT DRAG_INTERVAL = 60;
// Bounds the stack buffer in DrawCell; a wider column is drawn with this many bytes.
constexpr int MAX_CELL_BYTES = 502;

// Notifications in the high word of WM_COMMAND's lParam.
constexpr WORD NOTIFY_MARK = 1;
constexpr WORD NOTIFY_CURRENT = 2;
// The low word of this code carries a virtual key, or 2 for the right button. Codes 1 and 2 carry
// the window handle instead.
constexpr WORD NOTIFY_KEY = 3;
constexpr WORD NOTIFY_BEFORE_MARK = 4;

struct Metrics {
    int width, height;
};

// Both sizes are raised to at least 1 because EntryAt and ComputeRows divide by them.
Metrics CharSize(HWND w)
{
    Metrics m{int16_t(GetWindowWord(w, WORD_CHAR_WIDTH)), int16_t(GetWindowWord(w, WORD_CHAR_HEIGHT))};
    if (m.width < 1) m.width = 1;
    if (m.height < 1) m.height = 1;
    return m;
}

WORD Flags(HWND w) { return GetWindowWord(w, WORD_FLAGS); }
void SetFlag(HWND w, WORD flag, bool on) { SetWindowWord(w, WORD_FLAGS, WORD(on ? Flags(w) | flag : Flags(w) & ~flag)); }

// A zero font word stands for the system fixed font, so drawing gets a usable font while
// WM_GETFONT still reports 0.
HFONT FontOf(HWND w)
{
    HFONT f = HFONT(GetWindowWord(w, WORD_FONT));
    return f ? f : HFONT(GetStockObject(SYSTEM_FIXED_FONT));
}

void MeasureFont(HFONT font, TEXTMETRIC* tm)
{
    HDC dc = GetDC(0);
    HGDIOBJ old = SelectObject(dc, font);
    GetTextMetrics(dc, tm);
    SelectObject(dc, old);
    ReleaseDC(0, dc);
}

// Stores the font word as given, even 0, but measures the font that will really be drawn. The cell
// size words therefore have to be set together with the font word.
void UseFont(HWND w, HFONT font)
{
    TEXTMETRIC tm{};
    MeasureFont(font ? font : HFONT(GetStockObject(SYSTEM_FIXED_FONT)), &tm);
    SetWindowWord(w, WORD_FONT, WORD(font));
    SetWindowWord(w, WORD_CHAR_WIDTH, WORD(tm.tmAveCharWidth));
    SetWindowWord(w, WORD_CHAR_HEIGHT, WORD(tm.tmHeight));
}

// The locked state for the length of one message.
struct Locked {
    HWND window;
    HLOCAL block;
    ListBoxState* s;
    // Local locks are counted, so handlers may nest: SetFocus or a notification can bring another
    // message into this window while the outer handler still holds its lock. The pointer is null
    // when no block is stored, and users must test it.
    explicit Locked(HWND w) : window(w), block(HLOCAL(GetWindowWord(w, WORD_STATE)))
    {
        s = block ? static_cast<ListBoxState*>(LocalLock(block)) : nullptr;
    }
    ~Locked()
    {
        if (s) LocalUnlock(block);
    }
    // A copy would unlock the block a second time when it is destroyed.
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
};

// A column count of zero or less counts as 1, which keeps the divisions by it valid.
int Columns(const ListBoxState* s) { return s->Columns > 0 ? s->Columns : 1; }
// Before the first paint Rows is -1 and counts as 1 here; code that must tell the two apart reads
// s->Rows itself.
int Rows(const ListBoxState* s) { return s->Rows > 0 ? s->Rows : 1; }
// MaxMarked of -1 turns marking off even when a mark array is present.
bool HasMarks(const ListBoxState* s) { return s->MaxMarked != -1 && s->Marks; }
bool Marked(const ListBoxState* s, int i) { return HasMarks(s) && i >= 0 && i < s->Count && s->Marks[i]; }
const char* ItemText(const ListBoxState* s, int i)
{
    if (!s->Items || i < 0 || i >= s->Count || !s->Items[i]) return "";
    return s->Items[i];
}
// Reads Marks without a test, so callers check HasMarks first.
int MarkedCount(const ListBoxState* s)
{
    int n = 0;
    for (int i = 0; i < s->Count; i++) n += s->Marks[i] ? 1 : 0;
    return n;
}

void Notify(HWND w, WORD code, WORD low)
{
    HWND parent = GetParent(w);
    if (parent) SendMessage(parent, WM_COMMAND, WPARAM(GetDlgCtrlID(w)), MAKELPARAM(low, code));
}

// A notification the parent may answer through its dialog result.
bool AskParent(HWND w, WORD code, WORD low)
{
    HWND parent = GetParent(w);
    if (!parent) return false;
    // The result is cleared before sending, so a parent that does not answer counts as "no
    // objection" and a stale result from an earlier message is not taken for a refusal.
    SetWindowLong(parent, DWL_MSGRESULT, 0);
    SendMessage(parent, WM_COMMAND, WPARAM(GetDlgCtrlID(w)), MAKELPARAM(low, code));
    return GetWindowLong(parent, DWL_MSGRESULT) != 0;
}

// TypedEnd is the caret's text column; with nothing typed it returns to the column where matching
// starts.
void ClearTyped(ListBoxState* s)
{
    s->Typed[0] = 0;
    s->TypedEnd = s->MatchColumn;
}

// With 3 columns of 20 characters, a margin of 3, cells of 8 by 16 and Top 6, index 10 is cell 4,
// thus row 1, column 1: x is 3 + 8 * 21 = 171 and y is 3 + 16 = 19. The extra character in the
// pitch is the gap; the rectangle leaves it out.
RECT CellRect(HWND w, const ListBoxState* s, int index)
{
    Metrics m = CharSize(w);
    int cell = index - s->Top;
    int row = cell / Columns(s), column = cell % Columns(s);
    int x = s->Margin + column * m.width * (s->ColumnWidth + 1);
    int y = s->Margin + row * m.height;
    return RECT{x, y, x + m.width * s->ColumnWidth, y + m.height};
}

// Does not look at Count, so an empty cell past the last entry is visible too and can be
// invalidated.
bool Visible(const ListBoxState* s, int index)
{
    return index >= s->Top && index < s->Top + Rows(s) * Columns(s);
}

void InvalidateEntry(HWND w, const ListBoxState* s, int index)
{
    if (!Visible(s, index)) return;
    RECT r = CellRect(w, s, index);
    InvalidateRect(w, &r, FALSE);
}

void PlaceCaret(HWND w, const ListBoxState* s)
{
    // The caret is shared between windows, so a list without the focus must not move it.
    if (GetFocus() != w) return;
    Metrics m = CharSize(w);
    RECT r = CellRect(w, s, s->Current);
    int offset = s->TypedEnd;
    const char* text = ItemText(s, s->Current);
    // EntryMatches skips a leading '/' unless one was typed, so the caret skips it as well. The
    // bounded length test keeps a text shorter than MatchColumn from being read past its end.
    if (int(strnlen(text, s->MatchColumn + 1)) > s->MatchColumn && text[s->MatchColumn] == '/' && s->Typed[0] != '/')
        offset++;
    SetCaretPos(r.left + offset * m.width, r.top);
}

void UpdateScrollBar(HWND w, const ListBoxState* s)
{
    // The bar works in thousandths of the hidden part. With 50 entries in 3 columns and 10 visible
    // rows there are 17 rows in all, so 51 - 30 = 21 entries are hidden; Top 9 gives 428 and Top
    // 21 gives 1000. When nothing is hidden the division is skipped.
    if (s->Rows < 0) return;
    int columns = Columns(s);
    int totalRows = (s->Count + columns - 1) / columns;
    int hidden = totalRows * columns - Rows(s) * columns;
    if (hidden > 0) SetScrollPos(w, SB_VERT, s->Top * 1000 / hidden, TRUE);
}

// Keeps Current in 0..Count-1 (0 in an empty list) and inside the view.
void KeepInView(ListBoxState* s)
{
    int columns = Columns(s), rows = Rows(s);
    // The upper bound comes first: in an empty list it yields -1, which the next line turns into
    // 0.
    if (s->Current >= s->Count) s->Current = int16_t(s->Count - 1);
    if (s->Current < 0) s->Current = 0;
    if (s->Top < 0) s->Top = 0;
    // Top must be the first entry of a row, or CellRect would put entries in the wrong columns.
    // With 3 columns, 7 becomes 6; with 4 rows and Top 0, a Current of 13 then moves Top to 3.
    s->Top = int16_t(s->Top - s->Top % columns);
    while (s->Current >= s->Top + rows * columns) s->Top = int16_t(s->Top + columns);
    while (s->Current < s->Top) s->Top = int16_t(s->Top - columns);
    if (s->Top < 0) s->Top = 0;
}

// Repaints what a change from (oldCurrent, oldTop) needs and sends
// notification 2 when the current entry moved.
void AfterChange(HWND w, ListBoxState* s, int oldCurrent, int oldTop)
{
    // The movers may leave Current past the end or outside the view, so clamping has to precede
    // every comparison with the old values.
    KeepInView(s);
    if (s->Top == oldTop) {
        if (s->Current != oldCurrent) {
            InvalidateEntry(w, s, oldCurrent);
            InvalidateEntry(w, s, s->Current);
        }
    } else if (s->Rows > 0 && (s->Top - oldTop == Columns(s) || oldTop - s->Top == Columns(s))) {
        // A shift of exactly one row moves the existing pixels and repaints little; larger jumps
        // repaint the whole window below.
        Metrics m = CharSize(w);
        RECT grid{s->Margin, s->Margin, s->Margin + Columns(s) * m.width * (s->ColumnWidth + 1),
                  s->Margin + Rows(s) * m.height};
        // The caret is drawn into the window, so it is hidden during the scroll to keep its image
        // from being moved along with the text.
        HideCaret(w);
        ScrollWindow(w, 0, s->Top > oldTop ? -m.height : m.height, &grid, &grid);
        ShowCaret(w);
        // Top has already changed, so this addresses the old entry at the place its pixels were
        // scrolled to.
        InvalidateEntry(w, s, oldCurrent);
        InvalidateEntry(w, s, s->Current);
        // The row that came into view.
        int first = s->Top > oldTop ? s->Top + (Rows(s) - 1) * Columns(s) : s->Top;
        for (int i = 0; i < Columns(s); i++) InvalidateEntry(w, s, first + i);
    } else if (s->Top != oldTop) {
        InvalidateRect(w, nullptr, TRUE);
    }
    if (s->Top != oldTop) UpdateScrollBar(w, s);
    PlaceCaret(w, s);
    // Sent last, when state, scroll bar and caret agree, because the parent handles it before the
    // call returns and may query the list.
    if (s->Current != oldCurrent) Notify(w, NOTIFY_CURRENT, WORD(w));
}

// Switches the current entry's mark as Space does; true when it switched.
bool SwitchMark(HWND w, ListBoxState* s)
{
    int i = s->Current;
    if (!HasMarks(s) || i < 0 || i >= s->Count) return false;
    // The limit applies to setting a mark; removing one is possible even when the limit is
    // reached.
    if (!s->Marks[i] && MarkedCount(s) >= s->MaxMarked) return false;
    // A nonzero answer refuses the switch. The parent is asked before the byte in its own mark
    // array changes.
    if (AskParent(w, NOTIFY_BEFORE_MARK, 0)) return false;
    s->Marks[i] = s->Marks[i] ? 0 : 1;
    // Marks change the colours of the current entry too.
    InvalidateRect(w, nullptr, FALSE);
    Notify(w, NOTIFY_MARK, WORD(w));
    return true;
}

// Moves by whole rows (negative up), scrolling first while the view can.
void PageBy(ListBoxState* s, int rows)
{
    // Works one row at a time so that a page turns from scrolling to moving at the list's end.
    // With one column, 10 rows, 25 entries, Top 0 and Current 4, the first page gives Top 10 and
    // Current 14; the next scrolls 5 rows to Top 15 and Current 19, then moves Current alone to
    // 24.
    int columns = Columns(s);
    for (int k = 0; k < (rows < 0 ? -rows : rows); k++) {
        if (rows < 0) {
            if (s->Top >= columns) {
                s->Top = int16_t(s->Top - columns);
                s->Current = int16_t(s->Current - columns);
            } else if (s->Current - columns >= 0) {
                s->Current = int16_t(s->Current - columns);
            }
        } else {
            if (s->Top + Rows(s) * columns < s->Count) {
                s->Top = int16_t(s->Top + columns);
                // Above a short last row there may be no entry in this column; Current then stays
                // and KeepInView corrects it if it left the view.
                if (s->Current + columns < s->Count) s->Current = int16_t(s->Current + columns);
            } else if (s->Current + columns < s->Count) {
                s->Current = int16_t(s->Current + columns);
            }
        }
    }
}

// With scroll set, the view and the entry shift together, and nothing happens once the last row
// shows. Current may then point past a short last row, so AfterChange must follow.
void MoveDown(ListBoxState* s, bool scroll)
{
    int columns = Columns(s);
    if (scroll) {
        if (s->Top + Rows(s) * columns < s->Count) {
            s->Top = int16_t(s->Top + columns);
            s->Current = int16_t(s->Current + columns);
        }
        return;
    }
    // When the row below is too short, the move goes to the last entry: with 3 columns and 8
    // entries, Down from 5 goes to 7. From within the last row nothing moves.
    if (s->Current + columns < s->Count) s->Current = int16_t(s->Current + columns);
    else if (s->Count > 0 && s->Current / columns != (s->Count - 1) / columns) s->Current = int16_t(s->Count - 1);
}

void MoveUp(ListBoxState* s, bool scroll)
{
    int columns = Columns(s);
    if (scroll) {
        if (s->Top >= columns) {
            s->Top = int16_t(s->Top - columns);
            s->Current = int16_t(s->Current - columns);
        }
        return;
    }
    if (s->Current - columns >= 0) s->Current = int16_t(s->Current - columns);
}

void OnKeyDown(HWND w, UINT key)
{
    // The parent sees the key first and swallows it with a nonzero answer. Asking before the lock
    // and before the old values are read means that state changed by the parent is picked up.
    if (AskParent(w, NOTIFY_KEY, WORD(key))) return;
    Locked l(w);
    ListBoxState* s = l.s;
    if (!s) return;
    int oldCurrent = s->Current, oldTop = s->Top;
    bool scroll = GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_SHIFT) < 0;
    switch (key) {
    case VK_LEFT:
        if (s->Current > 0) s->Current--;
        break;
    case VK_RIGHT:
        if (s->Current < s->Count - 1) s->Current++;
        break;
    case VK_UP: MoveUp(s, scroll); break;
    case VK_DOWN: MoveDown(s, scroll); break;
    case VK_PRIOR: PageBy(s, -Rows(s)); break;
    case VK_NEXT: PageBy(s, Rows(s)); break;
    case VK_SPACE:
        // Without marks a space is an ordinary character for type-ahead, so the typed prefix must
        // survive until its WM_CHAR arrives.
        if (!HasMarks(s)) return;
        // The entry moves on only after a switch that took place, so repeated Space marks a run of
        // entries and stops at a refusal.
        if (SwitchMark(w, s) && s->Current < s->Count - 1) s->Current++;
        break;
    default:
        // Letter keys pass here before their WM_CHAR; clearing the prefix for them would limit
        // type-ahead to one character.
        return;
    }
    ClearTyped(s);
    AfterChange(w, s, oldCurrent, oldTop);
}

// Compares an entry with the typed prefix: letters without regard to case,
// double-byte characters byte for byte.
bool StartsWith(const char* text, const char* typed)
{
    for (int i = 0; typed[i]; i++) {
        unsigned char a = text[i], b = typed[i];
        if (!a) return false;
        // A double-byte character is compared as a pair without case folding, since its second
        // byte may have the code of a letter. A prefix that ends after a matching first byte
        // counts as a match.
        if (IsLeadByte(a)) {
            if (a != b || !typed[i + 1] || text[i + 1] != typed[i + 1]) return a == b && !typed[i + 1];
            i++;
            continue;
        }
        if (a >= 'a' && a <= 'z') a = uint8_t(a - 32);
        if (b >= 'a' && b <= 'z') b = uint8_t(b - 32);
        if (a != b) return false;
    }
    return true;
}

bool EntryMatches(const ListBoxState* s, int i)
{
    const char* text = ItemText(s, i);
    int length = int(std::strlen(text));
    if (length < s->MatchColumn) return false;
    text += s->MatchColumn;
    // An entry "/SRC" is found by typing S as well as by typing '/'.
    if (text[0] == '/' && s->Typed[0] != '/') text++;
    return StartsWith(text, s->Typed);
}

int FindTyped(const ListBoxState* s)
{
    // The search starts at the current entry, so a longer prefix stays there while it still fits.
    // It runs to the end first, then backwards from the current entry to the start.
    for (int i = s->Current; i < s->Count; i++)
        if (EntryMatches(s, i)) return i;
    for (int i = s->Current - 1; i >= 0; i--)
        if (EntryMatches(s, i)) return i;
    return -1;
}

void TypeAhead(HWND w, ListBoxState* s, unsigned c)
{
    int n = int(strnlen(s->Typed, sizeof s->Typed - 1));
    // The prefix grows to at most 19 bytes; further characters are ignored.
    if (n >= 19) return;
    // A result of 2 means that the prefix ends in an unfinished double-byte character, so this
    // byte completes it and must not be changed to upper case.
    bool trail = n > 0 && StrEndsInLeadByte(s->Typed, uint16_t(n)) == 2;
    if (!trail && c < 128 && c >= 'a' && c <= 'z') c -= 32;
    s->Typed[n] = char(c);
    s->Typed[n + 1] = 0;
    // A lead byte waits for its trail byte before anything is searched.
    if (!trail && IsLeadByte(uint8_t(c))) {
        s->TypedEnd = int16_t(s->MatchColumn + n + 1);
        return;
    }
    int found = FindTyped(s);
    if (found < 0) {
        // A character that matches nothing is taken back, both bytes of it if it is double-byte,
        // so the prefix keeps matching some entry.
        s->Typed[trail ? n - 1 : n] = 0;
        return;
    }
    int oldCurrent = s->Current, oldTop = s->Top;
    s->Current = int16_t(found);
    s->TypedEnd = int16_t(s->MatchColumn + std::strlen(s->Typed));
    InvalidateEntry(w, s, s->Current);
    AfterChange(w, s, oldCurrent, oldTop);
}

void CopyToClipboard(HWND w, const ListBoxState* s)
{
    // Entries are cut to the column width, and both passes must measure them alike or the copy
    // would overrun the block. "ab" and "cde" need 1 + 4 + 5 = 10 bytes: the texts, a line end for
    // each and the final zero.
    int width = s->ColumnWidth > 0 ? s->ColumnWidth : 0;
    DWORD size = 1;
    for (int i = 0; i < s->Count; i++) size += DWORD(strnlen(ItemText(s, i), size_t(width)) + 2);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, size);
    if (!block) return;
    char* out = static_cast<char*>(GlobalLock(block));
    if (!out) {
        GlobalFree(block);
        return;
    }
    for (int i = 0; i < s->Count; i++) {
        size_t n = strnlen(ItemText(s, i), size_t(width));
        std::memcpy(out, ItemText(s, i), n);
        out += n;
        *out++ = '\r';
        *out++ = '\n';
    }
    *out = 0;
    GlobalUnlock(block);
    if (OpenClipboard(w)) {
        EmptyClipboard();
        // From here the clipboard owns the block, so it is freed only on the branch where the
        // clipboard could not be opened.
        SetClipboardData(CF_TEXT, block);
        CloseClipboard();
    } else {
        GlobalFree(block);
    }
}

void OnChar(HWND w, unsigned c)
{
    // Ctrl+E, Ctrl+X, Ctrl+S and Ctrl+D move like the arrow keys. They call the movers with scroll
    // off, because Ctrl is necessarily down and would otherwise turn each step into a scroll.
    static constexpr struct { unsigned Char; UINT Key; } CONTROL_KEYS[] = {
        {5, VK_UP}, {24, VK_DOWN}, {19, VK_LEFT}, {4, VK_RIGHT}};
    for (const auto& k : CONTROL_KEYS)
        if (c == k.Char) {
            Locked l(w);
            if (!l.s) return;
            int oldCurrent = l.s->Current, oldTop = l.s->Top;
            if (k.Key == VK_UP) MoveUp(l.s, false);
            else if (k.Key == VK_DOWN) MoveDown(l.s, false);
            else if (k.Key == VK_LEFT && l.s->Current > 0) l.s->Current--;
            else if (k.Key == VK_RIGHT && l.s->Current < l.s->Count - 1) l.s->Current++;
            ClearTyped(l.s);
            AfterChange(w, l.s, oldCurrent, oldTop);
            return;
        }
    Locked l(w);
    ListBoxState* s = l.s;
    if (!s) return;
    if (c == 3) {
        CopyToClipboard(w, s);
        return;
    }
    if (c == 8) {
        int n = int(strnlen(s->Typed, sizeof s->Typed - 1));
        if (n == 0) return;
        n--;
        // If what remains ends in a lead byte, the byte just dropped was its trail byte, so the
        // lead byte goes too. The current entry stays where it is; no new search is made.
        if (n > 0 && StrEndsInLeadByte(s->Typed, uint16_t(n)) == 2) n--;
        s->Typed[n] = 0;
        s->TypedEnd = int16_t(s->MatchColumn + n);
        InvalidateEntry(w, s, s->Current);
        PlaceCaret(w, s);
        return;
    }
    // Space marks in a list with marks (handled with its key).
    if (c == ' ' && HasMarks(s)) return;
    if (c >= 32 && c <= 255) TypeAhead(w, s, c);
}

// The entry under a point of the client area, or -1 (gaps and outside).
int EntryAt(HWND w, const ListBoxState* s, int x, int y)
{
    Metrics m = CharSize(w);
    x -= s->Margin;
    y -= s->Margin;
    // Tested before dividing, because division rounds toward zero and would place a point just
    // left of or above the grid in column or row 0.
    if (x < 0 || y < 0) return -1;
    int pitch = m.width * (s->ColumnWidth + 1);
    int column = x / pitch, row = y / m.height;
    // With cells of 8 pixels and 20 characters the pitch is 168 and the text 160 wide, so an
    // offset of 162 lies in the gap and hits nothing.
    if (column >= Columns(s) || row >= Rows(s) || x % pitch >= m.width * s->ColumnWidth) return -1;
    int index = s->Top + row * Columns(s) + column;
    return index < s->Count ? index : -1;
}

// Picks the entry under the point; true when there was one.
bool Pick(HWND w, ListBoxState* s, int x, int y)
{
    int i = EntryAt(w, s, x, y);
    if (i < 0) return false;
    int oldCurrent = s->Current, oldTop = s->Top;
    s->Current = int16_t(i);
    ClearTyped(s);
    AfterChange(w, s, oldCurrent, oldTop);
    return true;
}

// One step of the drag above or below the grid; false when the pointer is
// over the grid's rows.
bool DragStep(HWND w, ListBoxState* s, int y)
{
    // Only the height counts here. The result is true outside the rows even when the list cannot
    // scroll further, so a drag keeps its timer until the pointer returns.
    Metrics m = CharSize(w);
    int oldCurrent = s->Current, oldTop = s->Top;
    if (y < s->Margin) MoveUp(s, true);
    else if (y >= s->Margin + Rows(s) * m.height) MoveDown(s, true);
    else return false;
    ClearTyped(s);
    AfterChange(w, s, oldCurrent, oldTop);
    return true;
}

void StopDrag(HWND w)
{
    if (Flags(w) & FLAG_DRAGGING) KillTimer(w, DRAG_TIMER);
    SetFlag(w, FLAG_DRAGGING, false);
}

void OnMouse(HWND w, UINT message, int x, int y)
{
    Locked l(w);
    ListBoxState* s = l.s;
    if (!s) return;
    switch (message) {
    case WM_LBUTTONDOWN:
        // SetFocus runs OnFocus before it returns, and that takes a second lock on the same state.
        SetFocus(w);
        SetCapture(w);
        Pick(w, s, x, y);
        break;
    case WM_MOUSEMOVE:
        if (GetCapture() != w) break;
        if (!Pick(w, s, x, y) && DragStep(w, s, y)) {
            // A resting pointer sends no mouse moves, so the timer repeats the step with this
            // saved height. It can be negative above the window, hence the signed conversion here
            // and on reading.
            SetWindowWord(w, WORD_DRAG_Y, WORD(int16_t(y)));
            if (!(Flags(w) & FLAG_DRAGGING)) {
                SetTimer(w, DRAG_TIMER, DRAG_INTERVAL, nullptr);
                SetFlag(w, FLAG_DRAGGING, true);
            }
        } else {
            StopDrag(w);
        }
        break;
    case WM_LBUTTONUP: {
        bool captured = GetCapture() == w;
        StopDrag(w);
        if (captured) ReleaseCapture();
        // The double click has already dealt with the mark; switching it again on this release
        // would undo that.
        if (Flags(w) & FLAG_SKIP_UP) {
            SetFlag(w, FLAG_SKIP_UP, false);
            break;
        }
        // Marks switch on release, not on press, so dragging first and then letting go marks the
        // entry under the pointer at the end.
        if (captured && Pick(w, s, x, y) && HasMarks(s)) SwitchMark(w, s);
        else if (captured && EntryAt(w, s, x, y) >= 0 && HasMarks(s)) SwitchMark(w, s);
        break;
    }
    case WM_LBUTTONDBLCLK: {
        SetFocus(w);
        SetCapture(w);
        SetFlag(w, FLAG_SKIP_UP, true);
        if (EntryAt(w, s, x, y) < 0) break;
        Pick(w, s, x, y);
        // The first click of the pair has already switched the mark. If that removed it, the mark
        // is set again here; if the parent or the limit refuses, no IDOK is sent.
        bool ok = !HasMarks(s) || Marked(s, s->Current) || SwitchMark(w, s);
        // Posted, not sent, so the dialog acts on it after this handler has returned and released
        // its lock.
        if (ok) PostMessage(GetParent(w), WM_COMMAND, IDOK, 0);
        break;
    }
    case WM_RBUTTONDOWN:
        Pick(w, s, x, y);
        AskParent(w, NOTIFY_KEY, 2);
        break;
    }
}

void OnDragTimer(HWND w)
{
    Locked l(w);
    // The capture can be lost without a button-up reaching this window; the timer then ends
    // itself.
    if (!l.s || GetCapture() != w) {
        StopDrag(w);
        return;
    }
    if (!DragStep(w, l.s, int16_t(GetWindowWord(w, WORD_DRAG_Y)))) StopDrag(w);
}

void OnVScroll(HWND w, int code, int position)
{
    Locked l(w);
    ListBoxState* s = l.s;
    if (!s) return;
    int oldCurrent = s->Current, oldTop = s->Top;
    int columns = Columns(s);
    switch (code) {
    case SB_LINEUP: MoveUp(s, true); break;
    case SB_LINEDOWN: MoveDown(s, true); break;
    case SB_PAGEUP: PageBy(s, -Rows(s)); break;
    case SB_PAGEDOWN: PageBy(s, Rows(s)); break;
    case SB_THUMBPOSITION: {
        int totalRows = (s->Count + columns - 1) / columns;
        // The reverse of UpdateScrollBar: 50 entries in 3 columns with 10 rows showing hide 7
        // rows, so position 500 gives row 3 and Top 9. Current shifts by the same amount and keeps
        // its place in the view until AfterChange clamps it.
        int hiddenRows = totalRows - Rows(s);
        if (hiddenRows <= 0) return;
        int row = position * hiddenRows / 1000;
        int shift = row * columns - s->Top;
        s->Top = int16_t(row * columns);
        s->Current = int16_t(s->Current + shift);
        break;
    }
    // Other codes, such as tracking the thumb, leave both the view and the typed prefix alone.
    default: return;
    }
    ClearTyped(s);
    AfterChange(w, s, oldCurrent, oldTop);
}

// The first paint of a list whose rows are not yet known fits the window
// to whole rows.
void ComputeRows(HWND w, ListBoxState* s)
{
    Metrics m = CharSize(w);
    RECT client{};
    GetClientRect(w, &client);
    // A client height of 100 with margin 3 and character height 16 gives 97 / 16 = 6 rows. The
    // window then becomes 6 * 16 + 6 + 2 = 104 high plus its border, and keeps its width.
    int rows = (client.bottom - s->Margin) / m.height;
    if (rows < 1) rows = 1;
    s->Rows = int16_t(rows);
    RECT outer{};
    GetWindowRect(w, &outer);
    int border = (outer.bottom - outer.top) - client.bottom;
    SetWindowPos(w, 0, 0, 0, outer.right - outer.left, rows * m.height + 2 * s->Margin + 2 + border,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetScrollRange(w, SB_VERT, 0, 1000, FALSE);
    if (rows * Columns(s) >= s->Count) EnableScrollBar(w, SB_VERT, ESB_DISABLE_BOTH);
    else EnableScrollBar(w, SB_VERT, ESB_ENABLE_BOTH);
    // The view was judged as one row high until now, so Top is settled again with the real row
    // count before anything is drawn.
    KeepInView(s);
    UpdateScrollBar(w, s);
}

void DrawCell(HDC dc, HWND w, const ListBoxState* s, int index, bool focused)
{
    Metrics m = CharSize(w);
    RECT r = CellRect(w, s, index);
    char cell[MAX_CELL_BYTES + 1];
    int width = s->ColumnWidth < MAX_CELL_BYTES ? s->ColumnWidth : MAX_CELL_BYTES;
    if (width < 0) width = 0;
    const char* text = ItemText(s, index);
    int n = int(strnlen(text, size_t(width)));
    std::memcpy(cell, text, size_t(n));
    // Cutting at the column width can split a double-byte character; its lone first byte is
    // replaced by a space.
    if (n > 0 && n == width && StrEndsInLeadByte(cell, uint16_t(n)) == 2) n--;
    // Padding to full width also draws indexes past Count as blanks, which wipes what was there
    // before.
    std::memset(cell + n, ' ', size_t(width - n));
    bool highlight = Marked(s, index);
    bool anyMarked = HasMarks(s) && MarkedCount(s) > 0;
    bool current = index == s->Current && index < s->Count;
    // The focused current entry is highlighted when marking is off, when it is marked itself, or
    // when nothing is marked yet. If only other entries are marked, it shows just the focus
    // rectangle, so highlighting keeps meaning "marked".
    if (current && focused && (!HasMarks(s) || Marked(s, index) || !anyMarked)) highlight = true;
    else if (current && focused) highlight = false;
    SetTextColor(dc, GetSysColor(highlight ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(highlight ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    ExtTextOut(dc, r.left, r.top, ETO_OPAQUE, &r, cell, UINT(width), nullptr);
    if (current && ((focused && HasMarks(s)) || (!focused && !HasMarks(s)))) DrawFocusRect(dc, &r);
    // The gap after every column but the last carries a line.
    int column = (index - s->Top) % Columns(s);
    RECT gap{r.right, r.top, r.right + m.width, r.bottom};
    HBRUSH window = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
    FillRect(dc, &gap, window);
    DeleteObject(window);
    if (column < Columns(s) - 1) {
        HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWTEXT));
        HGDIOBJ old = SelectObject(dc, pen);
        MoveTo(dc, r.right + m.width / 2, r.top);
        LineTo(dc, r.right + m.width / 2, r.bottom);
        SelectObject(dc, old);
        DeleteObject(pen);
    }
}

void Paint(HWND w)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    Locked l(w);
    ListBoxState* s = l.s;
    if (s) {
        // Must come before the drawing loop, which takes its number of rows from the state.
        if (s->Rows == -1) ComputeRows(w, s);
        Metrics m = CharSize(w);
        HGDIOBJ oldFont = SelectObject(dc, FontOf(w));
        bool focused = GetFocus() == w;
        HideCaret(w);
        int columns = Columns(s);
        for (int row = 0; row < Rows(s); row++)
            for (int column = 0; column < columns; column++) DrawCell(dc, w, s, s->Top + row * columns + column, focused);
        // The area right of the last column, for ten more characters.
        int right = s->Margin + columns * m.width * (s->ColumnWidth + 1);
        RECT rest{right, s->Margin, right + 10 * m.width, s->Margin + Rows(s) * m.height};
        HBRUSH window = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
        FillRect(dc, &rest, window);
        DeleteObject(window);
        SelectObject(dc, oldFont);
        ShowCaret(w);
        PlaceCaret(w, s);
    }
    EndPaint(w, &ps);
}

void OnFocus(HWND w, bool gained)
{
    Locked l(w);
    ListBoxState* s = l.s;
    if (gained) {
        // The input method is closed while the list has the focus, so keys arrive as plain
        // characters. The flag belongs to this window and lets the loss of focus reopen it only if
        // it was open.
        SetFlag(w, FLAG_IME_WAS_OPEN, ImeSetOpen(w, 0) != 0);
        Metrics m = CharSize(w);
        CreateCaret(w, 0, m.width, m.height);
        if (s) PlaceCaret(w, s);
        ShowCaret(w);
    } else {
        if (Flags(w) & FLAG_IME_WAS_OPEN) ImeSetOpen(w, 1);
        SetFlag(w, FLAG_IME_WAS_OPEN, false);
        DestroyCaret();
        if (s) ClearTyped(s);
    }
    if (s) InvalidateRect(w, nullptr, FALSE);
    // Sent on gaining and on losing the focus, even though Current has not moved.
    Notify(w, NOTIFY_CURRENT, WORD(w));
}

LRESULT ListQuery(HWND w, UINT message, WPARAM wParam, LPARAM lParam)
{
    Locked l(w);
    const ListBoxState* s = l.s;
    if (!s) return LB_ERR;
    int i = int(wParam);
    bool inRange = i >= 0 && i < s->Count;
    switch (message) {
    case LB_GETCURSEL: return s->Current;
    case LB_GETCOUNT: return s->Count;
    case LB_GETTEXTLEN: return inRange ? LRESULT(std::strlen(ItemText(s, i))) : LB_ERR;
    // No length is passed, so the caller's buffer must hold the text and its final zero, as told
    // by LB_GETTEXTLEN. An index out of range gives an empty string and 0 here, but LB_ERR for the
    // length.
    case LB_GETTEXT: {
        char* out = reinterpret_cast<char*>(lParam);
        if (!out) return LB_ERR;
        const char* text = inRange ? ItemText(s, i) : "";
        std::strcpy(out, text);
        return LRESULT(std::strlen(text));
    }
    }
    return 0;
}

LRESULT CALLBACK ExListBoxProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        HLOCAL block = LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, sizeof(ListBoxState));
        // Returning -1 makes the creation of the window fail, so no list exists without its state.
        if (!block) return -1;
        auto* s = static_cast<ListBoxState*>(LocalLock(block));
        if (!s) {
            LocalFree(block);
            return -1;
        }
        *s = ListBoxState{-1, nullptr, 0, nullptr, 1, -1, 0, 0, 0, 3, 20, 0, ""};
        LocalUnlock(block);
        SetWindowWord(w, WORD_STATE, WORD(block));
        UseFont(w, 0);
        return 0;
    }
    case WM_DESTROY:
        StopDrag(w);
        if (HLOCAL block = HLOCAL(GetWindowWord(w, WORD_STATE))) LocalFree(block);
        // Clearing the word makes any later message find no state instead of a freed block.
        SetWindowWord(w, WORD_STATE, 0);
        return 0;
    case WM_LISTBOX_LOCK_STATE: {
        HLOCAL block = HLOCAL(GetWindowWord(w, WORD_STATE));
        // The caller gets a direct pointer and must send WM_LISTBOX_UNLOCK_STATE once for each
        // successful lock.
        return block ? LRESULT(LocalLock(block)) : 0;
    }
    case WM_LISTBOX_UNLOCK_STATE:
        if (HLOCAL block = HLOCAL(GetWindowWord(w, WORD_STATE))) LocalUnlock(block);
        return 0;
    case LB_GETCURSEL:
    case LB_GETCOUNT:
    case LB_GETTEXT:
    case LB_GETTEXTLEN: return ListQuery(w, message, wParam, lParam);
    // Without this answer the dialog would use the arrow keys and characters for its own
    // navigation.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT: {
        TEXTMETRIC tm{};
        HFONT font = HFONT(wParam);
        if (font) MeasureFont(font, &tm);
        // Only a fixed-pitch font whose full-width characters are two cells.
        UseFont(w, font && tm.tmMaxCharWidth == 2 * tm.tmAveCharWidth ? font : 0);
        if (LOWORD(lParam)) InvalidateRect(w, nullptr, TRUE);
        return 0;
    }
    case WM_GETFONT: return LRESULT(GetWindowWord(w, WORD_FONT));
    case WM_ERASEBKGND: {
        Locked l(w);
        // Once the rows are known, Paint covers the cells itself, and skipping the erase avoids
        // flicker. Before that the default erase fills the background.
        if (l.s && l.s->Rows != -1) return 1;
        break;
    }
    case WM_PAINT: Paint(w); return 0;
    case WM_SETFOCUS: OnFocus(w, true); return 0;
    case WM_KILLFOCUS: OnFocus(w, false); return 0;
    case WM_KEYDOWN: OnKeyDown(w, UINT(wParam)); return 0;
    case WM_CHAR: OnChar(w, unsigned(wParam & 0xFF)); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    // The signed conversion keeps coordinates negative when a captured pointer is left of or above
    // the window.
    case WM_MOUSEMOVE: OnMouse(w, message, int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))); return 0;
    case WM_TIMER:
        if (wParam == DRAG_TIMER) OnDragTimer(w);
        return 0;
    case WM_VSCROLL: OnVScroll(w, int(wParam), int16_t(LOWORD(lParam))); return 0;
    }
    return DefWindowProc(w, message, wParam, lParam);
}

}  // namespace

int RegisterExListBox(HINSTANCE instance, UINT extraStyle)
{
    WNDCLASS wc{};
    // Without CS_DBLCLKS the window would get no WM_LBUTTONDBLCLK, and a double click could not
    // confirm the dialog.
    wc.style = CS_DBLCLKS | extraStyle;
    wc.lpfnWndProc = ExListBoxProc;
    wc.cbWndExtra = EXTRA_BYTES;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
    wc.lpszClassName = "VJExListBox";
    // A class this program registered already (a second start in the same
    // process) serves as it is.
    WNDCLASS existing{};
    if (GetClassInfo(instance, "VJExListBox", &existing)) return 1;
    return RegisterClass(&wc) ? 1 : 0;
}

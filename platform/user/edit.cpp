// The EDIT class: single-line and multi-line fields of Shift-JIS text.
//
// The text is one string; a multi-line field breaks lines at CR LF only.
// The selection is an anchor and a caret (the end that moves); both always
// lie on character boundaries, so no operation splits a double-byte
// character, and a lead byte typed alone waits for its trail byte.  One level
// of undo keeps the text and selection before the last change.  The field
// scrolls to keep the caret visible: sideways by pixels, down by lines.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "user/dialogctl.h"
#include "user/wm.h"

namespace plat::dlg {

namespace {

constexpr size_t defaultLimit = 30000;   // the original's default text limit

// Each window has one of these, found through States(). Offsets are byte positions in text, and
// the lines are not kept here: LineStarts works them out again whenever a method needs them, so a
// change to the text leaves no line table to repair.
struct EditState {
    std::string text;
    // The anchor may lie on either side of the caret, so code that needs a range takes the min and
    // max of the two. Equal values mean that nothing is selected.
    size_t anchor = 0, caret = 0;
    // Counted in bytes, so a double-byte character uses up two.
    size_t limit = defaultLimit;
    bool modified = false;
    bool focus = false;
    bool tracking = false;
    char passwordChar = 0;
    // Zero means that no lead byte is waiting. Losing the focus or setting new text clears it, so
    // that a later byte is not joined to a stale one.
    unsigned char pendingLead = 0;
    // After an Undo these three hold the state that was just undone, which makes the next Undo a
    // redo.
    std::string undoText;
    size_t undoAnchor = 0, undoCaret = 0;
    bool canUndo = false;
    // An index into the result of LineStarts, so in a wrapping field it counts rows on screen and
    // not CR LF lines.
    int firstLine = 0;
    int xOffset = 0;          // pixels scrolled sideways
    bool expandTabs = false;  // multi-line fields lay tabs out at tab stops
    std::vector<int> tabStops;   // EM_SETTABSTOPS, dialog units; empty: every 32
    bool vscroll = false;     // made with a scroll bar (the style bit goes while its range is empty)
};

std::map<HWND, EditState>& States()
{
    // References into a std::map stay valid when other entries are added, so a handler may hold
    // its EditState& while a notification leads to another field being created.
    static std::map<HWND, EditState> states;
    return states;
}

DWORD StyleOf(HWND hwnd) { return (DWORD)GetWindowLong(hwnd, GWL_STYLE); }
bool Multi(HWND hwnd) { return (StyleOf(hwnd) & ES_MULTILINE) != 0; }
bool ReadOnly(HWND hwnd) { return (StyleOf(hwnd) & ES_READONLY) != 0; }

// ---- lines -------------------------------------------------------------

// The end of a line: before the CR LF that ends it, or at a soft break.
size_t LineEnd(const EditState& s, const std::vector<size_t>& starts, size_t line)
{
    if (line + 1 < starts.size()) {
        size_t next = starts[line + 1];
        return (next >= 2 && s.text.compare(next - 2, 2, "\r\n") == 0) ? next - 2 : next;
    }
    return s.text.size();
}

size_t LineOf(const std::vector<size_t>& starts, size_t offset)
{
    size_t line = 0;
    while (line + 1 < starts.size() && starts[line + 1] <= offset) ++line;
    return line;
}

// ---- measuring ---------------------------------------------------------

struct Metrics {
    // The fallback when the font can't be measured. It must not be zero, because VisibleLines and
    // Mouse divide by it.
    int lineHeight = 16;
    RECT format{0, 0, 0, 0};
};

// The text as it appears on screen. Measuring and drawing both go through here, so the caret and
// the mouse agree with a masked field. Both offsets must be character boundaries.
std::string Shown(const EditState& s, size_t from, size_t to)
{
    std::string part = s.text.substr(from, to - from);
    // The mask has one character for each character, not for each byte: a double-byte character
    // followed by a single-byte one is three bytes but shows two mask characters.
    if (s.passwordChar) {
        size_t chars = 0;
        for (size_t i = 0; i < part.size(); i = NextChar(part, i)) ++chars;
        part.assign(chars, s.passwordChar);
    }
    return part;
}

int Width(HDC dc, const std::string& text)
{
    if (text.empty()) return 0;
    SIZE sz{};
    GetTextExtentPoint(dc, text.c_str(), (int)text.size(), &sz);
    return sz.cx;
}

// The first tab stop after pixel x of a line.  Stops are in dialog units
// (a quarter of the average character); past the listed stops, and with one
// or none listed, they fall at equal steps.
int NextTab(HDC dc, const EditState& s, int x)
{
    TEXTMETRIC tm{};
    int ave = GetTextMetrics(dc, &tm) && tm.tmAveCharWidth > 0 ? tm.tmAveCharWidth : 8;
    // At least one pixel, so that step can't be zero in the division below.
    auto px = [&](int units) { return std::max(1, units * ave / 4); };
    // Two or more listed stops leave the step at 32 units, which then applies past the last of
    // them.
    int step = px(s.tabStops.size() == 1 ? s.tabStops[0] : 32);
    if (s.tabStops.size() > 1) {
        for (int stop : s.tabStops)
            if (px(stop) > x) return px(stop);
    }
    // The result is strictly beyond x, so a tab has some width even when it begins on a stop. With
    // an average width of 8, 32 units are 64 pixels: x = 70 gives 128, and so does x = 64.
    return (x / step + 1) * step;
}

// The width of text that starts a line, tabs laid out at their stops.
int LineWidth(HDC dc, const EditState& s, const std::string& text)
{
    // The text must begin at the line's start, because the width of a tab depends on how far along
    // the line it stands. A piece from the middle of a line would be measured against the wrong
    // stops.
    if (!s.expandTabs || text.find('\t') == std::string::npos) return Width(dc, text);
    int x = 0;
    size_t start = 0;
    // The loop also runs at i == text.size(), to add the run after the last tab. With 8-pixel
    // characters and a 64-pixel step, "a\tb" goes from 8 to 64 and ends at 72.
    for (size_t i = 0; i <= text.size(); i = NextChar(text, i)) {
        if (i < text.size() && text[i] != '\t') continue;
        x += Width(dc, text.substr(start, i - start));
        if (i == text.size()) break;
        x = NextTab(dc, s, x);
        start = i + 1;
    }
    return x;
}

// Holds a window's DC with the control's font selected for as long as the object lives. The
// members are initialised in the order they are declared, so dc must stay before old, which uses
// it.
struct MeasureDC {
    HWND hwnd;
    HDC dc;
    HGDIOBJ old;
    explicit MeasureDC(HWND h) : hwnd(h), dc(GetDC(h)), old(SelectObject(dc, ControlFont(h))) {}
    ~MeasureDC()
    {
        // The old font goes back before the DC is released, so that the control's font isn't left
        // selected in it.
        SelectObject(dc, old);
        ReleaseDC(hwnd, dc);
    }
};

Metrics MetricsOf(HWND hwnd, HDC dc)
{
    Metrics m;
    TEXTMETRIC tm{};
    if (GetTextMetrics(dc, &tm) && tm.tmHeight > 0) m.lineHeight = tm.tmHeight;
    GetClientRect(hwnd, &m.format);
    // The margin between the client edge and the text: two pixels at each side and, in a
    // multi-line field, one above and below.
    InflateRect(&m.format, -2, Multi(hwnd) ? -1 : 0);
    if (!Multi(hwnd)) {
        int h = m.format.bottom - m.format.top;
        // A single line is centred vertically, and the rectangle shrinks to the height of the
        // text. With a client height of 24 and a line height of 16, the top moves down by 4. A
        // field lower than its font keeps the text at the top.
        if (h > m.lineHeight) m.format.top += (h - m.lineHeight) / 2;
        m.format.bottom = m.format.top + m.lineHeight;
    }
    return m;
}

// The starts of the lines a field shows.  A multi-line field breaks at CR LF
// and, without ES_AUTOHSCROLL, also wraps: after the last blank or path
// separator that fits, or before the character that does not fit (a name
// longer than the row, and double-byte text, break between characters).
std::vector<size_t> LineStarts(HWND hwnd, const EditState& s)
{
    // The list starts with offset 0 and so is never empty, not even for empty text. Callers rely
    // on this when they index it or take its size less one.
    std::vector<size_t> starts{0};
    DWORD style = (DWORD)GetWindowLong(hwnd, GWL_STYLE);
    if (!(style & ES_MULTILINE)) return starts;
    bool wrap = !(style & ES_AUTOHSCROLL);
    // The DC is fetched just for wrapping; a field with ES_AUTOHSCROLL finds its lines without
    // measuring anything.
    std::unique_ptr<MeasureDC> m;
    int width = 0;
    if (wrap) {
        m = std::make_unique<MeasureDC>(hwnd);
        Metrics mt = MetricsOf(hwnd, m->dc);
        width = std::max(1, (int)(mt.format.right - mt.format.left));
    }
    size_t lineStart = 0;
    for (size_t i = 0;;) {
        // Each pass handles one line up to its CR LF, first adding the soft breaks inside it and
        // then the start of the line after it. This keeps the starts in ascending order, which
        // LineOf needs.
        size_t hardEnd = s.text.find("\r\n", i);
        if (hardEnd == std::string::npos) hardEnd = s.text.size();
        if (wrap) {
            // lastBlank is the best place to break the current row, just past a blank or
            // separator. npos means that the row has none yet.
            size_t rowStart = lineStart, lastBlank = std::string::npos;
            int x = 0;
            for (size_t k = lineStart; k < hardEnd;) {
                size_t n = NextChar(s.text, k);
                // A tab's width depends on where it starts, so it is taken as the distance from x
                // to the next stop. Other characters are measured one at a time, as Shown displays
                // them.
                int w = s.expandTabs && s.text[k] == '\t' ? NextTab(m->dc, s, x) - x : Width(m->dc, Shown(s, k, n));
                bool blank = s.text[k] == ' ';
                // The n == k + 1 test rules out double-byte characters, so a backslash is accepted
                // just where it is a whole character.
                bool separator = n == k + 1 && (s.text[k] == '/' || s.text[k] == '\\');
                // Blanks may hang past the edge; the next word starts the row.
                if (!blank && x + w > width && k > rowStart) {
                    // Testing k > rowStart gives each row at least one character, so even a very
                    // narrow field gets to the end. With 8-pixel characters and a width of 48,
                    // "aaa bbb" overflows at its last b; lastBlank is 4, so the new row starts at
                    // the first b.
                    size_t at = lastBlank != std::string::npos ? lastBlank : k;
                    starts.push_back(at);
                    rowStart = at;
                    lastBlank = std::string::npos;
                    // What lies between the break and k has moved to the new row, so its width is
                    // measured afresh from the row's start. In the example above that is "bb", 16
                    // pixels.
                    x = LineWidth(m->dc, s, Shown(s, at, k));
                }
                x += w;
                // A path breaks after a separator, so that names stay whole.
                if (blank || (separator && x <= width)) lastBlank = n;
                k = n;
            }
        }
        // No CR LF was left, so this was the last line. Text that ends in CR LF goes round once
        // more and gets an empty last line: "ab\r\n" gives starts {0, 4}.
        if (hardEnd >= s.text.size()) break;
        lineStart = hardEnd + 2;
        starts.push_back(lineStart);
        i = lineStart;
    }
    return starts;
}

// How far ES_CENTER or ES_RIGHT moves a line that is narrower than the field.
int AlignShift(HWND hwnd, HDC dc, const EditState& s, const std::vector<size_t>& starts, size_t line, const Metrics& mt);

// Pixel x of offset within its line (before scrolling).
int XOf(HDC dc, const EditState& s, size_t lineStart, size_t offset)
{
    // The whole stretch from the line's start is measured, so tabs come out at the same stops as
    // when the line is painted.
    return LineWidth(dc, s, Shown(s, lineStart, offset));
}

// The character boundary nearest to pixel x in a line.
size_t OffsetAtX(HDC dc, const EditState& s, size_t lineStart, size_t lineEnd, int x)
{
    // Each character is split at its middle. With 8-pixel characters, x = 3 gives the boundary
    // before the first one and x = 4 the boundary after it. A negative x gives the line's start,
    // an x past the text gives lineEnd, and an empty line gives lineStart.
    size_t best = lineStart;
    int prevX = 0;
    for (size_t i = lineStart; i < lineEnd;) {
        size_t n = NextChar(s.text, i);
        int nx = XOf(dc, s, lineStart, n);
        if (x < (prevX + nx) / 2) return i;
        best = n;
        prevX = nx;
        i = n;
    }
    return best;
}

int AlignShift(HWND hwnd, HDC dc, const EditState& s, const std::vector<size_t>& starts, size_t line, const Metrics& mt)
{
    DWORD align = (DWORD)GetWindowLong(hwnd, GWL_STYLE) & (ES_CENTER | ES_RIGHT);
    if (!align) return 0;
    // LineEnd leaves out the CR LF, so the line break takes no part in the width.
    int room = (mt.format.right - mt.format.left) - LineWidth(dc, s, Shown(s, starts[line], LineEnd(s, starts, line)));
    if (room <= 0) return 0;
    // Right alignment stops one pixel short of the edge, which leaves the one-pixel caret room
    // after the last character.
    return (align & ES_RIGHT) ? room - 1 : room / 2;
}

int VisibleLines(const Metrics& m)
{
    // Counts just the rows that fit completely: a height of 50 with 16-pixel lines gives 3. The
    // minimum of 1 keeps the page keys moving in a very low field.
    return std::max(1, (int)(m.format.bottom - m.format.top) / m.lineHeight);
}

// ---- painting and scrolling --------------------------------------------

void UpdateScrollBars(HWND hwnd, EditState& s)
{
    if (!s.vscroll || !Multi(hwnd)) return;
    int lines = (int)LineStarts(hwnd, s).size();
    // The range ends at the last line's index, so that line can be scrolled up to the top;
    // WM_VSCROLL clamps to the same limit. The redraw is left to SetScrollPos, so the bar is drawn
    // once.
    SetScrollRange(hwnd, SB_VERT, 0, std::max(0, lines - 1), FALSE);
    SetScrollPos(hwnd, SB_VERT, s.firstLine, TRUE);
}

void PlaceCaret(HWND hwnd, EditState& s)
{
    // The caret is shared between windows, so a field without the focus must not move it.
    if (!s.focus) return;
    MeasureDC m(hwnd);
    Metrics mt = MetricsOf(hwnd, m.dc);
    auto starts = LineStarts(hwnd, s);
    size_t line = LineOf(starts, s.caret);
    // The same sum as in Paint, with the alignment added and the sideways scroll taken off. If one
    // of them changes, the other and the reverse calculation in Mouse must follow.
    int x = mt.format.left + AlignShift(hwnd, m.dc, s, starts, line, mt) + XOf(m.dc, s, starts[line], s.caret) - s.xOffset;
    int y = mt.format.top + ((int)line - s.firstLine) * mt.lineHeight;
    SetCaretPos(x, y);
}

// Scrolls so that the caret is visible; true when anything moved.
bool ScrollToCaret(HWND hwnd, EditState& s)
{
    MeasureDC m(hwnd);
    Metrics mt = MetricsOf(hwnd, m.dc);
    bool multi = Multi(hwnd);
    auto starts = LineStarts(hwnd, s);
    size_t line = LineOf(starts, s.caret);
    bool moved = false;
    int width = mt.format.right - mt.format.left;
    int x = XOf(m.dc, s, starts[line], s.caret);
    // Scrolling goes a third of the width further than needed, so that typing at an edge doesn't
    // scroll at each key. With a width of 90 and the caret at 100, an offset of 0 becomes 40 and
    // the caret appears at 60; an offset of 150 becomes 70 and it appears at 30.
    if (x < s.xOffset) {
        s.xOffset = std::max(0, x - width / 3);
        moved = true;
    } else if (x > s.xOffset + width - 1) {
        s.xOffset = x - width + width / 3;
        moved = true;
    }
    if (multi) {
        int visible = VisibleLines(mt);
        if ((int)line < s.firstLine) {
            s.firstLine = (int)line;
            moved = true;
        } else if ((int)line >= s.firstLine + visible) {
            s.firstLine = (int)line - visible + 1;
            moved = true;
        }
    }
    // The system caret is not moved here, so callers follow this with PlaceCaret.
    if (moved) {
        UpdateScrollBars(hwnd, s);
        InvalidateRect(hwnd, nullptr, FALSE);
    }
    return moved;
}

void Paint(HWND hwnd, HDC dc)
{
    EditState& s = States()[hwnd];
    RECT client;
    GetClientRect(hwnd, &client);
    HGDIOBJ oldFont = SelectObject(dc, ControlFont(hwnd));
    HBRUSH back = ControlColor(hwnd, dc, CTLCOLOR_EDIT);
    FillRect(dc, &client, back);
    // Both colours are read after ControlColor has had the DC and before the loop overwrites them.
    // A disabled field takes the gray text colour instead.
    COLORREF textColor = IsWindowEnabled(hwnd) ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
    COLORREF backColor = GetBkColor(dc);
    Metrics mt = MetricsOf(hwnd, dc);
    bool multi = Multi(hwnd);
    auto starts = LineStarts(hwnd, s);
    size_t selFrom = std::min(s.anchor, s.caret), selTo = std::max(s.anchor, s.caret);
    bool showSel = s.focus || (StyleOf(hwnd) & ES_NOHIDESEL);
    // One row more than fits, so that a line cut off by the lower edge is still drawn in part.
    int visible = multi ? VisibleLines(mt) + 1 : 1;
    HRGN clip = CreateRectRgn(mt.format.left, mt.format.top, mt.format.right, mt.format.bottom);
    // Keeps text that is scrolled sideways, and the last partial row, out of the margins.
    SelectClipRgn(dc, clip);
    for (int row = 0; row < visible; ++row) {
        size_t line = (size_t)(s.firstLine + row);
        if (line >= starts.size()) break;
        size_t from = starts[line], to = LineEnd(s, starts, line);
        int y = mt.format.top + row * mt.lineHeight;
        int x0 = mt.format.left + AlignShift(hwnd, dc, s, starts, line, mt) - s.xOffset;
        // Three runs: before, inside and after the selection.
        size_t cuts[4] = {from, std::clamp(selFrom, from, to), std::clamp(selTo, from, to), to};
        // Clamping leaves an empty run where the selection doesn't reach this line. A line at 10
        // to 20 with a selection from 15 to 30 gives cuts 10, 15, 20, 20, and the third run is
        // skipped.
        for (int k = 0; k < 3; ++k) {
            if (cuts[k + 1] <= cuts[k]) continue;
            bool selected = k == 1 && showSel;
            SetTextColor(dc, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : textColor);
            SetBkColor(dc, selected ? GetSysColor(COLOR_HIGHLIGHT) : backColor);
            SetBkMode(dc, OPAQUE);
            // Pieces between tabs are drawn where the layout puts them; a
            // selected tab is filled with the selection colour.
            size_t at = cuts[k];
            while (at < cuts[k + 1]) {
                // Masked text is not split at tabs, since Shown turns them into mask characters.
                size_t end = s.expandTabs && !s.passwordChar ? s.text.find('\t', at) : std::string::npos;
                if (end == std::string::npos || end > cuts[k + 1]) end = cuts[k + 1];
                // Measured from the line's start and not from the previous piece, because a tab's
                // stop depends on its distance from there.
                int x = x0 + XOf(dc, s, from, at);
                if (end > at) {
                    std::string part = Shown(s, at, end);
                    TextOut(dc, x, y, part.c_str(), (int)part.size());
                    at = end;
                    continue;
                }
                // An empty piece means that a tab stands at this position. Unselected, it needs no
                // drawing, as the background is already filled.
                if (selected) {
                    RECT tab{x, y, x0 + XOf(dc, s, from, at + 1), y + mt.lineHeight};
                    HBRUSH b = CreateSolidBrush(GetSysColor(COLOR_HIGHLIGHT));
                    FillRect(dc, &tab, b);
                    DeleteObject(b);
                }
                ++at;
            }
        }
    }
    // Removes the clipping from the DC, which the caller still uses after this. Selecting a clip
    // region copies it, so the region itself is still this method's to delete.
    SelectClipRgn(dc, 0);
    DeleteObject(clip);
    SelectObject(dc, oldFont);
}

// ---- changing the text -------------------------------------------------

void Changed(HWND hwnd, EditState& s)
{
    // The common end of a change to the text; anchor and caret must already fit the new text. The
    // flag is set first, so that a handler of either notification sees the field as modified.
    s.modified = true;
    Notify(hwnd, EN_UPDATE);
    // Scrolling comes before PlaceCaret, which works from firstLine and xOffset.
    ScrollToCaret(hwnd, s);
    // ScrollToCaret updates the bar just when it moves something, but the number of lines can
    // change without that.
    UpdateScrollBars(hwnd, s);
    InvalidateRect(hwnd, nullptr, FALSE);
    PlaceCaret(hwnd, s);
    Notify(hwnd, EN_CHANGE);
}

// Replaces the selection by text; false (and EN_MAXTEXT) when the limit or,
// without ES_AUTOHSCROLL, the width of a single-line field leaves no room.
bool ReplaceSelection(HWND hwnd, EditState& s, std::string text, bool undoable)
{
    DWORD style = StyleOf(hwnd);
    bool multi = (style & ES_MULTILINE) != 0;
    if (!multi) {
        size_t nl = text.find_first_of("\r\n");
        // A single-line field keeps what comes before the first line break, so inserting
        // "ab\r\ncd" adds "ab".
        if (nl != std::string::npos) text.resize(nl);
    }
    if (style & (ES_UPPERCASE | ES_LOWERCASE)) {
        for (size_t i = 0; i < text.size(); i = NextChar(text, i)) {
            unsigned char c = (unsigned char)text[i];
            // The trail byte of a Shift-JIS character can have the value of an ASCII letter.
            // Converting byte by byte would turn it into another character, so the loop goes by
            // whole characters and leaves double-byte ones alone.
            if (IsLead(c)) continue;
            if (style & ES_UPPERCASE) text[i] = (char)std::toupper(c);
            else text[i] = (char)std::tolower(c);
        }
    }
    size_t from = std::min(s.anchor, s.caret), to = std::max(s.anchor, s.caret);
    // The selected bytes count as free, since they are about to go: with a limit of 10, 8 bytes of
    // text and 3 selected, there is room for 5. Text at or over the limit gives 0 instead of
    // wrapping round below zero.
    size_t room = s.limit > s.text.size() - (to - from) ? s.limit - (s.text.size() - (to - from)) : 0;
    bool cut = false;
    if (text.size() > room) {
        // Never keep half of a double-byte character.
        size_t keep = 0;
        while (keep < text.size() && NextChar(text, keep) <= room) keep = NextChar(text, keep);
        // keep is the last character boundary within the room: with room for 3 bytes, two
        // double-byte characters are cut to one.
        text.resize(keep);
        cut = true;
    }
    // The text would stay as it is, so this returns before the undo record is replaced and without
    // EN_UPDATE or EN_CHANGE.
    if (text.empty() && from == to) {
        if (cut) Notify(hwnd, EN_MAXTEXT);
        return !cut;
    }
    // This copy serves twice: to put the text back if it proves too wide, and as the undo record.
    std::string before = s.text;
    size_t beforeAnchor = s.anchor, beforeCaret = s.caret;
    s.text.replace(from, to - from, text);
    s.anchor = s.caret = from + text.size();
    // The width can be judged just on the finished text, so the change is made first and taken
    // back if it doesn't fit. That path leaves the earlier undo record and the modified flag
    // alone.
    if (!multi && !(style & ES_AUTOHSCROLL)) {
        MeasureDC m(hwnd);
        Metrics mt = MetricsOf(hwnd, m.dc);
        if (Width(m.dc, Shown(s, 0, s.text.size())) > mt.format.right - mt.format.left) {
            s.text = before;
            s.anchor = beforeAnchor;
            s.caret = beforeCaret;
            Notify(hwnd, EN_MAXTEXT);
            return false;
        }
    }
    // Recorded once the change is certain, but before Changed sends notifications, so that their
    // handlers find the undo state up to date.
    if (undoable) {
        s.undoText = before;
        s.undoAnchor = beforeAnchor;
        s.undoCaret = beforeCaret;
        s.canUndo = true;
    }
    Changed(hwnd, s);
    // The part that fitted has gone in and been reported by now; the false result still tells the
    // caller that some was lost.
    if (cut) Notify(hwnd, EN_MAXTEXT);
    return !cut;
}

void SetSelection(HWND hwnd, EditState& s, size_t anchor, size_t caret, bool scroll)
{
    // Positions past the end are pulled back to it, and one inside a double-byte character goes to
    // that character's start, so callers may pass raw numbers from messages.
    anchor = CharStart(s.text, std::min(anchor, s.text.size()));
    caret = CharStart(s.text, std::min(caret, s.text.size()));
    // A CR LF pair is one step: the caret never stands between its bytes.
    auto fix = [&](size_t p) { return (p > 0 && p < s.text.size() && s.text[p - 1] == '\r' && s.text[p] == '\n') ? p - 1 : p; };
    // A position between CR and LF moves back to before the CR: in "a\r\nb", 2 becomes 1.
    anchor = fix(anchor);
    caret = fix(caret);
    // An unchanged selection returns here without scrolling, even if the caret is out of view.
    if (anchor == s.anchor && caret == s.caret) return;
    s.anchor = anchor;
    s.caret = caret;
    if (scroll) ScrollToCaret(hwnd, s);
    InvalidateRect(hwnd, nullptr, FALSE);
    PlaceCaret(hwnd, s);
}

std::string SelectedText(const EditState& s)
{
    size_t from = std::min(s.anchor, s.caret), to = std::max(s.anchor, s.caret);
    return s.text.substr(from, to - from);
}

void Copy(HWND hwnd, EditState& s)
{
    if (s.passwordChar) return;   // a password never leaves the field
    std::string text = SelectedText(s);
    // With nothing selected, the clipboard keeps what it has.
    if (text.empty() || !OpenClipboard(hwnd)) return;
    EmptyClipboard();
    // The extra byte is for the NUL that ends CF_TEXT data.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, (DWORD)text.size() + 1);
    if (char* p = h ? (char*)GlobalLock(h) : nullptr) {
        std::memcpy(p, text.c_str(), text.size() + 1);
        GlobalUnlock(h);
        // Once the clipboard accepts the block it owns it, so the block is freed here just when it
        // couldn't be locked.
        SetClipboardData(CF_TEXT, h);
    } else if (h) {
        GlobalFree(h);
    }
    CloseClipboard();
}

void Paste(HWND hwnd, EditState& s)
{
    if (ReadOnly(hwnd) || !OpenClipboard(hwnd)) return;
    std::string text;
    if (HANDLE h = GetClipboardData(CF_TEXT)) {
        if (const char* p = (const char*)GlobalLock(h)) {
            // The search for the NUL stops at the end of the block, in case the data has none.
            size_t n = strnlen(p, GlobalSize(h) ? GlobalSize(h) : 65536);
            text.assign(p, n);
            GlobalUnlock(h);
        }
    }
    // Closed before the text goes in, because ReplaceSelection notifies the parent, whose handler
    // may want the clipboard itself.
    CloseClipboard();
    // A double-byte character cut off at the end of the clipboard is dropped.
    if (!text.empty() && CharStart(text, text.size() - 1) == text.size() - 1 && IsLead((unsigned char)text.back()))
        text.pop_back();
    if (!text.empty()) ReplaceSelection(hwnd, s, text, true);
}

void Undo(HWND hwnd, EditState& s)
{
    if (!s.canUndo || ReadOnly(hwnd)) return;
    // Swapping, and leaving canUndo set, makes a second Undo reverse the first. After "x" becomes
    // "xa", Undo shows "x" and another one shows "xa" again.
    std::swap(s.text, s.undoText);
    std::swap(s.anchor, s.undoAnchor);
    std::swap(s.caret, s.undoCaret);
    Changed(hwnd, s);
}

// Start of the word before (or the end of the word after) pos.
size_t WordLeft(const std::string& t, size_t pos)
{
    while (pos > 0 && t[PrevChar(t, pos)] == ' ') pos = PrevChar(t, pos);
    while (pos > 0 && t[PrevChar(t, pos)] != ' ' && t[PrevChar(t, pos)] != '\n') pos = PrevChar(t, pos);
    // Blanks are skipped first and then the word before them: in "ab cd", 5 gives 3 and 3 gives 0.
    // A line feed ends the search, so a word at the start of a line isn't joined to the line
    // above.
    return pos;
}
// Passes the rest of the word and then the blanks after it, so in "ab cd" 0 gives 3, where the
// next word starts. A CR ends the search.
size_t WordRight(const std::string& t, size_t pos)
{
    while (pos < t.size() && t[pos] != ' ' && t[pos] != '\r') pos = NextChar(t, pos);
    while (pos < t.size() && t[pos] == ' ') pos = NextChar(t, pos);
    return pos;
}

void KeyDown(HWND hwnd, EditState& s, UINT vk)
{
    bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
    bool multi = Multi(hwnd);
    // These lines describe the text before the key acts, so they must not be used after a
    // ReplaceSelection.
    auto starts = LineStarts(hwnd, s);
    size_t line = LineOf(starts, s.caret);
    size_t caret = s.caret;
    // With Shift the anchor stays and the selection grows or shrinks; without it the anchor
    // follows the caret and the selection is dropped.
    auto moveTo = [&](size_t p) { SetSelection(hwnd, s, shift ? s.anchor : p, p, true); };
    auto vertical = [&](int lines) {
        MeasureDC m(hwnd);
        // Vertical moves keep the pixel position, not the number of characters, so the caret goes
        // straight up or down with a proportional font. It is taken from the caret at each key, so
        // passing through a short line loses the old column.
        int x = XOf(m.dc, s, starts[line], caret);
        long target = std::clamp((long)line + lines, 0L, (long)starts.size() - 1);
        moveTo(OffsetAtX(m.dc, s, starts[(size_t)target], LineEnd(s, starts, (size_t)target), x));
    };
    switch (vk) {
    case VK_LEFT:
        // Without Shift, an arrow key first reduces a selection to the edge on its side and moves
        // no further.
        if (!shift && s.anchor != s.caret) moveTo(std::min(s.anchor, s.caret));
        else if (ctrl) moveTo(WordLeft(s.text, caret));
        else if (caret >= 2 && s.text.compare(caret - 2, 2, "\r\n") == 0) moveTo(caret - 2);
        else moveTo(PrevChar(s.text, caret));
        break;
    case VK_RIGHT:
        if (!shift && s.anchor != s.caret) moveTo(std::max(s.anchor, s.caret));
        else if (ctrl) moveTo(WordRight(s.text, caret));
        else if (s.text.compare(caret, 2, "\r\n") == 0) moveTo(caret + 2);
        else moveTo(NextChar(s.text, caret));
        break;
    case VK_HOME: moveTo(ctrl ? 0 : starts[line]); break;
    case VK_END: moveTo(ctrl ? s.text.size() : LineEnd(s, starts, line)); break;
    case VK_UP: if (multi) vertical(-1); break;
    case VK_DOWN: if (multi) vertical(1); break;
    case VK_PRIOR:
    case VK_NEXT:
        if (multi) {
            MeasureDC m(hwnd);
            int page = VisibleLines(MetricsOf(hwnd, m.dc));
            vertical(vk == VK_PRIOR ? -page : page);
        }
        break;
    case VK_DELETE:
        if (ReadOnly(hwnd)) break;
        if (shift) {
            Copy(hwnd, s);
            ReplaceSelection(hwnd, s, "", true);
        } else {
            if (s.anchor == s.caret) {
                // With no selection, the next character, or a whole CR LF, is selected and then
                // deleted. At the end of the text n equals caret and nothing happens. Since the
                // anchor moves before the undo record is made, Undo brings the character back
                // selected.
                size_t n = s.text.compare(caret, 2, "\r\n") == 0 ? caret + 2 : NextChar(s.text, caret);
                if (n == caret) break;
                s.anchor = n;
            }
            ReplaceSelection(hwnd, s, "", true);
        }
        break;
    case VK_INSERT:
        if (ctrl) Copy(hwnd, s);
        else if (shift) Paste(hwnd, s);
        break;
    case VK_TAB:
        // Ctrl+Tab, which the dialog leaves to the field, gives no character.
        if (ctrl && multi && !ReadOnly(hwnd)) ReplaceSelection(hwnd, s, "\t", true);
        break;
    default:
        break;
    }
}

void Char(HWND hwnd, EditState& s, unsigned char c)
{
    // This must come before the switch and the digit test, because a trail byte can look like an
    // ordinary character or another lead byte. Both bytes go in with one call, so the text never
    // holds half a character and one Undo removes both.
    if (s.pendingLead) {
        char pair[3] = {(char)s.pendingLead, (char)c, 0};
        s.pendingLead = 0;
        if (!ReadOnly(hwnd)) ReplaceSelection(hwnd, s, pair, true);
        return;
    }
    switch (c) {
    case 0x03: Copy(hwnd, s); return;                 // Ctrl+C
    case 0x16: Paste(hwnd, s); return;                // Ctrl+V
    case 0x18:                                        // Ctrl+X
        if (ReadOnly(hwnd)) return;
        Copy(hwnd, s);
        ReplaceSelection(hwnd, s, "", true);
        return;
    case 0x1A: Undo(hwnd, s); return;                 // Ctrl+Z
    case 0x08:                                        // Backspace
        if (ReadOnly(hwnd)) return;
        if (s.anchor == s.caret) {
            if (s.caret == 0) return;
            // Like Delete, Backspace selects what it will remove; a CR LF goes as one unit.
            s.anchor = (s.caret >= 2 && s.text.compare(s.caret - 2, 2, "\r\n") == 0) ? s.caret - 2 : PrevChar(s.text, s.caret);
        }
        ReplaceSelection(hwnd, s, "", true);
        return;
    // Either character gives a full CR LF, the line break that LineStarts looks for. A single-line
    // field ignores both.
    case '\r':
    case '\n':
        if (Multi(hwnd) && !ReadOnly(hwnd)) ReplaceSelection(hwnd, s, "\r\n", true);
        return;
    case '\t':
        // KeyDown has already inserted the tab for Ctrl+Tab, so a tab character that arrives with
        // Ctrl down is dropped and not entered twice.
        if (Multi(hwnd) && !ReadOnly(hwnd) && GetKeyState(VK_CONTROL) >= 0) ReplaceSelection(hwnd, s, "\t", true);
        return;
    default:
        break;
    }
    if (c < 0x20 || ReadOnly(hwnd)) return;
    // The test comes before the one for lead bytes, so a numeric field refuses a lead byte at once
    // instead of holding it.
    if ((StyleOf(hwnd) & ES_NUMBER) && (c < '0' || c > '9')) {
        MessageBeep(0);
        return;
    }
    if (IsLead(c)) {
        s.pendingLead = c;
        return;
    }
    char one[2] = {(char)c, 0};
    ReplaceSelection(hwnd, s, one, true);
}

void Mouse(HWND hwnd, EditState& s, POINT p, bool extend)
{
    MeasureDC m(hwnd);
    Metrics mt = MetricsOf(hwnd, m.dc);
    auto starts = LineStarts(hwnd, s);
    long line = Multi(hwnd) ? s.firstLine + (p.y - mt.format.top) / mt.lineHeight : 0;
    line = std::clamp(line, 0L, (long)starts.size() - 1);
    int shift = AlignShift(hwnd, m.dc, s, starts, (size_t)line, mt);
    // Undoes the sum in PlaceCaret to get from a window position to an x within the line.
    size_t off = OffsetAtX(m.dc, s, starts[(size_t)line], LineEnd(s, starts, (size_t)line), p.x - mt.format.left - shift + s.xOffset);
    // Scrolling is on, so dragging past an edge brings more text into view as the caret moves
    // there.
    SetSelection(hwnd, s, extend ? s.anchor : off, off, true);
}

LRESULT LineIndex(HWND hwnd, EditState& s, long line)
{
    auto starts = LineStarts(hwnd, s);
    // A negative number asks for the line that holds the caret; a line past the end gives -1.
    if (line < 0) line = (long)LineOf(starts, s.caret);
    if ((size_t)line >= starts.size()) return -1;
    return (LRESULT)starts[(size_t)line];
}

LRESULT EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto it = States().find(hwnd);
    // Until the window has an entry, just the creation messages are handled here; others get the
    // default treatment and don't create a state.
    if (it == States().end() && msg != WM_CREATE && msg != WM_NCCREATE) return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_CREATE: {
        EditState st;
        const CREATESTRUCT* cs = (const CREATESTRUCT*)lParam;
        if (cs && cs->lpszName) st.text = cs->lpszName;
        if (StyleOf(hwnd) & ES_PASSWORD) st.passwordChar = '*';
        st.expandTabs = Multi(hwnd);
        // Noted at creation because the style bit can't be relied on later; UpdateScrollBars tests
        // this flag instead.
        st.vscroll = (StyleOf(hwnd) & WS_VSCROLL) != 0;
        if (!Multi(hwnd)) {
            size_t nl = st.text.find_first_of("\r\n");
            if (nl != std::string::npos) st.text.resize(nl);
        }
        States()[hwnd] = st;
        return 0;
    }
    case WM_NCDESTROY:
        States().erase(hwnd);
        ForgetNotifyTarget(hwnd);
        break;
    default:
        break;
    }
    // WM_NCCREATE also gets here, which gives the window a default entry until WM_CREATE replaces
    // it with the real one.
    EditState& s = States()[hwnd];
    switch (msg) {
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        // Without this a dialog would take Enter for its default button, and WM_CHAR wouldn't see
        // it.
        if (Multi(hwnd) && (StyleOf(hwnd) & ES_WANTRETURN)) code |= DLGC_WANTALLKEYS;
        return code;
    }
    case WM_ERASEBKGND:
        // Paint fills the whole client area itself, so erasing first would just add flicker.
        return 1;
    case WM_PAINT:
        PaintWith(hwnd, Paint);
        return 0;
    case WM_SETFONT:
        SetControlFont(hwnd, (HFONT)wParam);
        // The caret is as high as a line, so a new font needs a new one. A new caret starts hidden
        // and has to be shown.
        if (s.focus) {
            MeasureDC m(hwnd);
            CreateCaret(hwnd, 0, 1, MetricsOf(hwnd, m.dc).lineHeight);
            ShowCaret(hwnd);
        }
        if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
        PlaceCaret(hwnd, s);
        return 0;
    case WM_GETFONT:
        return (LRESULT)ControlFont(hwnd);
    case WM_SETTEXT: {
        s.text = lParam ? (const char*)lParam : "";
        if (!Multi(hwnd)) {
            size_t nl = s.text.find_first_of("\r\n");
            if (nl != std::string::npos) s.text.resize(nl);
        }
        // A limit that falls inside a double-byte character cuts the text before it.
        if (s.text.size() > s.limit && s.limit > 0) s.text.resize(CharStart(s.text, s.limit));
        // The old positions and scroll offsets may lie beyond the new text, so they are reset
        // before Changed uses them.
        s.anchor = s.caret = 0;
        s.firstLine = 0;
        s.xOffset = 0;
        s.canUndo = false;
        s.pendingLead = 0;
        Changed(hwnd, s);
        // Changed sets the flag, so it is cleared afterwards: text set by the program doesn't
        // count as an edit.
        s.modified = false;
        return TRUE;
    }
    case WM_GETTEXT: {
        if (!lParam || wParam == 0) return 0;
        // wParam includes the closing NUL. A size of 4 leaves 3 bytes, and with two double-byte
        // characters that goes down to 2, so one whole character is copied.
        size_t n = std::min(s.text.size(), (size_t)wParam - 1);
        n = CharStart(s.text, n);
        std::memcpy((char*)lParam, s.text.data(), n);
        ((char*)lParam)[n] = '\0';
        return (LRESULT)n;
    }
    case WM_GETTEXTLENGTH:
        return (LRESULT)s.text.size();
    case WM_SETFOCUS: {
        // Set before PlaceCaret, which does nothing in a field without the focus.
        s.focus = true;
        MeasureDC m(hwnd);
        CreateCaret(hwnd, 0, 1, MetricsOf(hwnd, m.dc).lineHeight);
        PlaceCaret(hwnd, s);
        ShowCaret(hwnd);
        InvalidateRect(hwnd, nullptr, FALSE);
        Notify(hwnd, EN_SETFOCUS);
        return 0;
    }
    case WM_KILLFOCUS:
        s.focus = false;
        s.pendingLead = 0;
        DestroyCaret();
        InvalidateRect(hwnd, nullptr, FALSE);
        Notify(hwnd, EN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN:
        // The focus comes first, so that the caret exists by the time Mouse places it.
        if (GetFocus() != hwnd) SetFocus(hwnd);
        s.tracking = true;
        // With the mouse captured, a drag goes on outside the window and the button's release
        // still arrives here.
        SetCapture(hwnd);
        Mouse(hwnd, s, MAKEPOINT(lParam), (wParam & MK_SHIFT) != 0);
        return 0;
    case WM_MOUSEMOVE:
        if (s.tracking) Mouse(hwnd, s, MAKEPOINT(lParam), true);
        return 0;
    case WM_LBUTTONUP:
        if (s.tracking) {
            s.tracking = false;
            ReleaseCapture();
        }
        return 0;
    case WM_LBUTTONDBLCLK: {
        size_t from = WordLeft(s.text, s.caret), to = WordRight(s.text, s.caret);
        while (to > from && s.text[to - 1] == ' ') --to;
        // WordRight goes past the blanks after a word, so these were taken off again: in "ab cd "
        // with the caret at 1, the range 0 to 3 becomes 0 to 2.
        SetSelection(hwnd, s, from, to, true);
        return 0;
    }
    case WM_KEYDOWN:
        KeyDown(hwnd, s, (UINT)wParam);
        return 0;
    case WM_CHAR:
        Char(hwnd, s, (unsigned char)wParam);
        return 0;
    case WM_IME_REPORT:
        if (wParam == IR_STRING && lParam) {
            const char* p = (const char*)GlobalLock((HGLOBAL)lParam);
            if (!p) return FALSE;
            std::string text(p, strnlen(p, 4096));
            // The string has been copied, so the block is unlocked before the insertion sends
            // notifications.
            GlobalUnlock((HGLOBAL)lParam);
            if (!ReadOnly(hwnd)) ReplaceSelection(hwnd, s, text, true);
            return TRUE;
        }
        break;
    case WM_VSCROLL: {
        if (!Multi(hwnd)) return 0;
        MeasureDC m(hwnd);
        int page = VisibleLines(MetricsOf(hwnd, m.dc));
        int lines = (int)LineStarts(hwnd, s).size();
        int first = s.firstLine;
        switch (LOWORD(wParam)) {
        case SB_LINEUP: --first; break;
        case SB_LINEDOWN: ++first; break;
        case SB_PAGEUP: first -= page; break;
        case SB_PAGEDOWN: first += page; break;
        case SB_TOP: first = 0; break;
        case SB_BOTTOM: first = lines - 1; break;
        case SB_THUMBPOSITION:
        // The thumb position comes in the low word of lParam, as in Win16, and is a line number
        // because the range counts lines.
        case SB_THUMBTRACK: first = (int16_t)LOWORD(lParam); break;
        default: break;
        }
        first = std::clamp(first, 0, std::max(0, lines - 1));
        // At either end of the text nothing moves, and then there is no repaint and no EN_VSCROLL.
        // The caret keeps its place in the text and may scroll out of view.
        if (first != s.firstLine) {
            s.firstLine = first;
            UpdateScrollBars(hwnd, s);
            InvalidateRect(hwnd, nullptr, FALSE);
            PlaceCaret(hwnd, s);
            Notify(hwnd, EN_VSCROLL);
        }
        return 0;
    }
    case WM_CUT:
        if (!ReadOnly(hwnd)) {
            Copy(hwnd, s);
            ReplaceSelection(hwnd, s, "", true);
        }
        return 0;
    case WM_COPY:
        Copy(hwnd, s);
        return 0;
    case WM_PASTE:
        Paste(hwnd, s);
        return 0;
    case WM_CLEAR:
        if (!ReadOnly(hwnd)) ReplaceSelection(hwnd, s, "", true);
        return 0;
    case WM_UNDO:
    case EM_UNDO:
        if (!s.canUndo) return FALSE;
        Undo(hwnd, s);
        return TRUE;
    case EM_CANUNDO:
        return s.canUndo;
    case EM_EMPTYUNDOBUFFER:
        s.canUndo = false;
        return 0;
    case EM_GETSEL: {
        size_t from = std::min(s.anchor, s.caret), to = std::max(s.anchor, s.caret);
        return MAKELRESULT(from, to);
    }
    case EM_SETSEL: {
        // Win16 packing: both ends are in lParam, and a nonzero wParam stops the scrolling. They
        // are read as signed to recognise -1.
        int start = (int16_t)LOWORD(lParam), end = (int16_t)HIWORD(lParam);
        // A start of -1 drops the selection and leaves the caret where it is.
        if (start == -1) {
            SetSelection(hwnd, s, s.caret, s.caret, !wParam);
            return TRUE;
        }
        // Read again as unsigned, so that positions above 32767 work: 40000 looks like -25536 as a
        // signed value. An end of -1 stands for the end of the text.
        size_t a = (size_t)(WORD)start, c = end == -1 ? s.text.size() : (size_t)(WORD)end;
        SetSelection(hwnd, s, a, c, !wParam);
        return TRUE;
    }
    case EM_REPLACESEL:
        ReplaceSelection(hwnd, s, lParam ? (const char*)lParam : "", true);
        return 0;
    case EM_LIMITTEXT:
        // Zero asks for the largest limit that 16 bits can hold. Text already longer than a new
        // limit stays; it just can't grow.
        s.limit = wParam ? (size_t)(WORD)wParam : 65535;
        return 0;
    case EM_GETLINECOUNT:
        return (LRESULT)LineStarts(hwnd, s).size();
    case EM_LINEINDEX:
        // The cast turns 0xFFFF into -1, for which LineIndex takes the caret's line.
        return LineIndex(hwnd, s, (long)(int16_t)(WORD)wParam);
    case EM_LINEFROMCHAR: {
        auto starts = LineStarts(hwnd, s);
        long off = (int16_t)(WORD)wParam;
        return (LRESULT)LineOf(starts, off < 0 ? std::min(s.anchor, s.caret) : (size_t)(WORD)wParam);
    }
    case EM_LINELENGTH: {
        auto starts = LineStarts(hwnd, s);
        long off = (int16_t)(WORD)wParam;
        if (off < 0) {
            // The unselected part of the lines the selection touches.
            size_t from = std::min(s.anchor, s.caret), to = std::max(s.anchor, s.caret);
            size_t l1 = LineOf(starts, from), l2 = LineOf(starts, to);
            // For a line "abcdef" with bytes 2 to 4 selected, this is 2 before and 2 after, so 4.
            return (LRESULT)((from - starts[l1]) + (LineEnd(s, starts, l2) - to));
        }
        size_t line = LineOf(starts, std::min((size_t)off, s.text.size()));
        return (LRESULT)(LineEnd(s, starts, line) - starts[line]);
    }
    case EM_GETLINE: {
        auto starts = LineStarts(hwnd, s);
        size_t line = Multi(hwnd) ? (size_t)(WORD)wParam : 0;
        char* buf = (char*)lParam;
        if (!buf || line >= starts.size()) return 0;
        WORD size;
        std::memcpy(&size, buf, sizeof size);   // the buffer's first word gives its size
        // The size has been read out by now, as the text overwrites the same bytes. No NUL is
        // added, so the caller must go by the length returned.
        size_t n = std::min((size_t)size, LineEnd(s, starts, line) - starts[line]);
        std::memcpy(buf, s.text.data() + starts[line], n);
        return (LRESULT)n;
    }
    case EM_GETMODIFY:
        return s.modified;
    case EM_SETMODIFY:
        s.modified = wParam != 0;
        return 0;
    case EM_SETREADONLY: {
        DWORD style = StyleOf(hwnd);
        // The style bit is the one record of this state; ReadOnly reads it afresh for each
        // operation.
        SetWindowLong(hwnd, GWL_STYLE, wParam ? (style | ES_READONLY) : (style & ~(DWORD)ES_READONLY));
        return TRUE;
    }
    case EM_SETPASSWORDCHAR:
        // Zero turns the masking off. The text itself is unchanged, as Shown applies the mask when
        // it measures or draws.
        s.passwordChar = (char)wParam;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case EM_GETPASSWORDCHAR:
        return (unsigned char)s.passwordChar;
    case EM_GETFIRSTVISIBLELINE:
        return s.firstLine;
    case EM_SCROLL: {
        int before = s.firstLine;
        SendMessage(hwnd, WM_VSCROLL, wParam, 0);
        // SendMessage returns after the scrolling is done, so the difference is the number of
        // lines really moved: negative for up, and 0 at the ends.
        return MAKELRESULT((WORD)(s.firstLine - before), TRUE);
    }
    case EM_LINESCROLL: {
        // Win16 packing: lines in the low word, characters in the high word.
        int lines = (int16_t)LOWORD(lParam), chars = (int16_t)HIWORD(lParam);
        if (Multi(hwnd)) {
            int count = (int)LineStarts(hwnd, s).size();
            s.firstLine = std::clamp(s.firstLine + lines, 0, std::max(0, count - 1));
        }
        MeasureDC m(hwnd);
        // The width of "0" stands for one character, so 3 characters with 8-pixel digits scroll by
        // 24 pixels. The offset doesn't go below zero.
        s.xOffset = std::max(0, s.xOffset + chars * std::max(1, Width(m.dc, "0")));
        UpdateScrollBars(hwnd, s);
        InvalidateRect(hwnd, nullptr, FALSE);
        PlaceCaret(hwnd, s);
        return TRUE;
    }
    case EM_GETRECT:
        if (lParam) {
            MeasureDC m(hwnd);
            *(RECT*)lParam = MetricsOf(hwnd, m.dc).format;
        }
        return 0;
    case EM_SETTABSTOPS: {
        // wParam stops at lParam (dialog units); none: every 32; one: every that many.
        if (!Multi(hwnd)) return FALSE;
        const int* stops = (const int*)lParam;
        if (wParam && !stops) return FALSE;
        // With a count of 0 the range is empty and the list is cleared, which brings back the
        // default step. At most 256 stops are kept.
        s.tabStops.assign(stops, stops + (wParam ? std::min<size_t>(wParam, 256) : 0));
        InvalidateRect(hwnd, nullptr, FALSE);
        PlaceCaret(hwnd, s);
        return TRUE;
    }
    case WM_HSCROLL: {
        MeasureDC m(hwnd);
        Metrics mt = MetricsOf(hwnd, m.dc);
        int step = std::max(1, Width(m.dc, "0"));
        int page = std::max(step, (int)(mt.format.right - mt.format.left));
        int x = s.xOffset;
        switch (LOWORD(wParam)) {
        case SB_LINELEFT: x -= step; break;
        case SB_LINERIGHT: x += step; break;
        case SB_PAGELEFT: x -= page; break;
        case SB_PAGERIGHT: x += page; break;
        case SB_LEFT: x = 0; break;
        case SB_THUMBPOSITION:
        // The thumb position counts characters, so it is multiplied by the width of one to give
        // pixels.
        case SB_THUMBTRACK: x = (int16_t)LOWORD(lParam) * step; break;
        default: break;
        }
        x = std::max(0, x);
        if (x != s.xOffset) {
            s.xOffset = x;
            InvalidateRect(hwnd, nullptr, FALSE);
            PlaceCaret(hwnd, s);
            Notify(hwnd, EN_HSCROLL);
        }
        return 0;
    }
    case EM_FMTLINES:
        return TRUE;
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

// The one way into this code from outside, as the rest is in an unnamed namespace. A field can be
// created once this has run.
void RegisterEditClass() { RegisterControl("EDIT", EditProc, IDC_IBEAM); }

}  // namespace plat::dlg

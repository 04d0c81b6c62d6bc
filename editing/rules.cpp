// Ruled lines: drawing table lines from the keyboard with the junction
// character that fits what surrounds the cursor (heavy or light box-drawing
// characters of JIS X 0208 row 8, or ASCII "+", "-" and "|"), and the
// protection that keeps a table's vertical lines in their columns while
// typing, deleting and breaking lines.  Protection needs a fixed-pitch font
// and a line without tabs, where byte offsets and display columns agree.
#include "editing/rules.h"

#include <cstring>

#include "common/wstr.h"
#include "editing/caret.h"
#include "editing/commands.h"
#include "editing/cursor.h"
#include "editing/insert.h"
#include "editing/select.h"
#include "textstore/edit.h"
#include "textstore/errorlog.h"
#include "textstore/rows.h"
#include "textstore/scratch.h"
#include "textstore/settings.h"

// Draws rule characters one cell at a time and edits protected lines so that their length does not
// change. The drawing commands read the four cells around the cursor, turn them into direction
// bits, look up the matching character and overwrite the cell with protection switched off, then
// step to the next cell. The protected edits ask FindRuledLineElement how far the next rule is and
// rewrite just the bytes before it. RuledReturn uses the same search to pick a cell on the line
// below, inserting a continuation line when a ruling line is in the way. Edits take byte offsets
// of the logical line, while drawing works in display columns of a row.
[[maybe_unused]] static const char Version[] = "@(#)rules.cpp version=2";

namespace {

// Direction bits: heavy lines in the low four, light lines in the high four.
enum : uint8_t { DIR_RIGHT = 0x01, DIR_LEFT = 0x02, DIR_UP = 0x04, DIR_DOWN = 0x08 };
// Turns a heavy bit into the light bit of the same direction: DIR_LEFT 0x02 becomes 0x20.
constexpr uint8_t LIGHT(uint8_t heavy) { return uint8_t(heavy << 4); }

// One character and the arms it has, both weights in one byte. 0x1C, for example, is a light arm
// to the right (0x10) with heavy arms up and down (0x0C).
struct Junction {
    uint16_t Code;
    uint8_t Directions;
};

// Searched in this order; the first row of the wanted code wins.
constexpr Junction JUNCTIONS[32] = {
    {0x84AA, 0x03}, {0x84AC, 0x09}, {0x84AF, 0x05}, {0x84AD, 0x0A}, {0x84AE, 0x06}, {0x84B3, 0x07},
    {0x84B1, 0x0B}, {0x84AB, 0x0C}, {0x84B0, 0x0D}, {0x84B2, 0x0E}, {0x84B4, 0x0F}, {0x849F, 0x30},
    {0x84A1, 0x90}, {0x84A4, 0x50}, {0x84A2, 0xA0}, {0x84A3, 0x60}, {0x84A8, 0x70}, {0x84A6, 0xB0},
    {0x84A0, 0xC0}, {0x84A5, 0xD0}, {0x84A7, 0xE0}, {0x84A9, 0xF0}, {0x84B5, 0x1C}, {0x84B6, 0x83},
    {0x84B7, 0x2C}, {0x84B8, 0x43}, {0x84B9, 0xC3}, {0x84BA, 0xC1}, {0x84BB, 0x38}, {0x84BC, 0xC2},
    {0x84BD, 0x34}, {0x84BE, 0x3C},
};

// The ASCII rule character of each 4-bit direction mask.
constexpr char ASCII_RULES[] = " ---|+++|+++|+++";

// A box character with a line going down, and the vertical line below it.
constexpr uint16_t LIGHT_VERTICAL = 0x84A0, HEAVY_VERTICAL = 0x84AB;
// A character without a downward arm has no row here, and BuildContinuationLine turns it into
// blanks. The weight follows the downward arm alone: 0x84B6 has heavy arms left and right but a
// light one down, so it continues as a light vertical.
constexpr uint16_t CONTINUATIONS[22][2] = {
    {0x84A0, LIGHT_VERTICAL}, {0x84A1, LIGHT_VERTICAL}, {0x84A2, LIGHT_VERTICAL}, {0x84A5, LIGHT_VERTICAL},
    {0x84A6, LIGHT_VERTICAL}, {0x84A7, LIGHT_VERTICAL}, {0x84A9, LIGHT_VERTICAL}, {0x84AB, HEAVY_VERTICAL},
    {0x84AC, HEAVY_VERTICAL}, {0x84AD, HEAVY_VERTICAL}, {0x84B0, HEAVY_VERTICAL}, {0x84B1, HEAVY_VERTICAL},
    {0x84B2, HEAVY_VERTICAL}, {0x84B4, HEAVY_VERTICAL}, {0x84B5, HEAVY_VERTICAL}, {0x84B6, LIGHT_VERTICAL},
    {0x84B7, HEAVY_VERTICAL}, {0x84B9, LIGHT_VERTICAL}, {0x84BA, LIGHT_VERTICAL}, {0x84BB, HEAVY_VERTICAL},
    {0x84BC, LIGHT_VERTICAL}, {0x84BE, HEAVY_VERTICAL},
};

constexpr uint16_t CURSOR_FLAGS = 0x800D;

// The range holds 32 consecutive codes, the same ones that JUNCTIONS describes; a code added to
// one has to be added to the other.
bool IsBoxChar(unsigned code) { return code >= 0x849F && code <= 0x84BE; }

// Gives -1, not 0, for a code outside the table, which includes the 0 that CharAtColumn returns
// for an empty cell.
int JunctionDirections(unsigned code)
{
    for (const Junction& j : JUNCTIONS)
        if (j.Code == code) return j.Directions;
    return -1;
}

// Needs an exact match of all eight bits. A lone arm such as 0x01 has no row and gives 0, so
// callers need a fallback.
unsigned JunctionChar(uint8_t directions)
{
    for (const Junction& j : JUNCTIONS)
        if (j.Directions == directions) return j.Code;
    return 0;
}

bool Protecting(const Document* doc) { return CommonSettings.RuleProtect && doc->FixedPitch; }

// A lead byte with nothing after it counts as a single byte, so callers may read p[1] whenever
// this returns true.
bool IsDoubleAt(const uint8_t* p, int left) { return left >= 2 && (IsLeadByte(p[0]) || (p[0] == 0xFF && DoubleByteMode())); }

// The character that starts exactly at display column col of a row (tabs
// expanded), as a code (lead * 256 + trail for a double-byte character); 0
// when none starts there.
unsigned CharAtColumn(Document* doc, int32_t row, int col)
{
    if (row < 0 || row >= doc->RowCount || col < 0) return 0;
    RowInfo ri;
    if (!GetRowInfo(doc, row, 1, &ri, nullptr) || !ri.Text) return 0;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(ri.Text);
    int tab = doc->TabStop ? doc->TabStop : 8;
    int column = 0;
    // The walk ends once it has passed col. A double-byte character at column 4 covers column 5
    // too, so asking for column 5 finds no character starting there and gives 0.
    for (int i = 0; i < ri.Length && column <= col;) {
        int bytes = IsDoubleAt(p + i, ri.Length - i) ? 2 : 1;
        if (column == col) return bytes == 2 ? unsigned(p[i]) << 8 | p[i + 1] : p[i];
        // A tab runs to the next multiple of the tab width: with 8, column 3 goes to 8 and column
        // 8 goes to 16.
        column = p[i] == '\t' ? (column / tab + 1) * tab : column + bytes;
        i += bytes;
    }
    return 0;
}

// The byte of a row at display column col; beyond its end the bytes a free
// cursor stands past it.
int ByteAtColumn(Document* doc, int32_t row, int col)
{
    RowInfo ri;
    if (!GetRowInfo(doc, row, 1, &ri, nullptr) || !ri.Text) return 0;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(ri.Text);
    int tab = doc->TabStop ? doc->TabStop : 8;
    int column = 0, i = 0;
    while (i < ri.Length) {
        int bytes = IsDoubleAt(p + i, ri.Length - i) ? 2 : 1;
        int next = p[i] == '\t' ? (column / tab + 1) * tab : column + bytes;
        // The character that covers col is the answer even when it starts before it, so the result
        // does not fall inside a double-byte character or a tab.
        if (next > col) return i;
        column = next;
        i += bytes;
    }
    // Past the end one byte stands for one column: a row of 5 single bytes asked for column 8
    // gives 5 + 3 = 8, which is more than the row's length.
    return i + (col - column);
}

int CursorColumnNow(Document* doc)
{
    RowInfo ri;
    if (!GetRowInfo(doc, doc->CursorRow, 1, &ri, nullptr) || !ri.Text) return 0;
    return CursorByteToColumn(doc, &ri);
}

// The connection toward a neighbour whose line points at the cursor cell:
// the bit `toward` (heavy form) in the weight of the neighbour's line.
uint8_t NeighbourConnection(unsigned code, uint8_t pointing, uint8_t toward, bool lightFirst)
{
    // Example: the left neighbour 0x84AA has directions 0x03, asked with pointing DIR_RIGHT and
    // toward DIR_LEFT. Its heavy right arm touches the cursor cell, so the new character gets a
    // heavy left arm, 0x02.
    int d = JunctionDirections(code);
    if (d < 0) return 0;
    bool heavy = d & pointing, light = d & LIGHT(pointing);
    if (lightFirst ? light : !heavy && light) return LIGHT(toward);
    if (heavy) return toward;
    return 0;
}

// The rule character for a move in `direction` (one of the heavy bits),
// chosen from the four neighbours of the cursor's cell.
void RuleJunctionChar(Document* doc, uint8_t direction, char* out, int* length)
{
    int rule = CommonSettings.Rule;
    // Rule 2 draws ASCII characters one column wide, and the other settings draw box characters
    // two columns wide. The side neighbours are looked up w columns away, so a character that does
    // not start exactly there is not seen as a connection.
    int w = rule == 2 ? 1 : 2;
    RowInfo ri;
    if (!GetRowInfo(doc, doc->CursorRow, 1, &ri, nullptr) || !ri.Text) {
        out[0] = out[1] = ' ';
        *length = 2;
        return;
    }
    int col = CursorByteToColumn(doc, &ri);
    int32_t row = doc->CursorRow;
    unsigned above = row > 0 ? CharAtColumn(doc, row - 1, col) : 0;
    unsigned right = CharAtColumn(doc, row, col + w);
    unsigned left = col >= w ? CharAtColumn(doc, row, col - w) : 0;
    unsigned below = row + 1 < doc->RowCount ? CharAtColumn(doc, row + 1, col) : 0;

    if (rule == 2) {
        // The mask indexes ASCII_RULES. A move right beside a "|" below gives 0x01 | 0x08 = 9, a
        // "+"; with no neighbours it stays 1, a "-".
        uint8_t mask = direction;
        if (above == '+' || above == '|') mask |= DIR_UP;
        if (right == '+' || right == '-') mask |= DIR_RIGHT;
        if (left == '+' || left == '-') mask |= DIR_LEFT;
        if (below == '+' || below == '|') mask |= DIR_DOWN;
        out[0] = ASCII_RULES[mask & 15];
        *length = 1;
        return;
    }
    bool lightFirst = rule == 1;
    uint8_t code = 0;
    // The neighbour lying in the direction of the move is left out, because that arm is drawn in
    // the current weight. Taking it in could set both weights on one arm, such as 0x11, which no
    // table row has.
    if (direction != DIR_UP) code |= NeighbourConnection(above, DIR_DOWN, DIR_UP, lightFirst);
    if (direction != DIR_RIGHT) code |= NeighbourConnection(right, DIR_LEFT, DIR_RIGHT, lightFirst);
    if (direction != DIR_LEFT) code |= NeighbourConnection(left, DIR_RIGHT, DIR_LEFT, lightFirst);
    if (direction != DIR_DOWN) code |= NeighbourConnection(below, DIR_UP, DIR_DOWN, lightFirst);
    code |= rule == 1 ? LIGHT(direction) : direction;
    unsigned c = JunctionChar(code);
    if (!c) {
        // No character has this mixture of weights, so all arms are brought to the current weight.
        // A heavy move right above a light vertical gives 0x01 | 0x80 = 0x81, which is not in the
        // table; folded it is 0x09, the heavy corner 0x84AC.
        uint8_t all = uint8_t((code | code >> 4) & 0x0F);
        c = JunctionChar(rule == 1 ? LIGHT(all) : all);
    }
    if (!c) {
        // Still nothing fits when the cell has a single arm, as at the start of a line, so the
        // plain horizontal or vertical character is used.
        bool horizontal = direction == DIR_RIGHT || direction == DIR_LEFT;
        c = rule == 1 ? (horizontal ? 0x849F : 0x84A0) : (horizontal ? 0x84AA : 0x84AB);
    }
    // Lead byte first, the order in which CharAtColumn puts a code together again.
    out[0] = char(c >> 8);
    out[1] = char(c & 0xFF);
    *length = 2;
}

bool WriteRuleChar(Document* doc, const char* text, int length)
{
    // With protection on, FindRuledLineElement would report the very lines being drawn over. The
    // user's setting is put back before the result is looked at, so a failed write does not leave
    // protection off.
    uint8_t saved = CommonSettings.RuleProtect;
    CommonSettings.RuleProtect = 0;
    int n = OverwriteStringForced(doc, text, int16_t(length), true);
    CommonSettings.RuleProtect = saved;
    return n > 0;
}

bool WriteJunction(Document* doc, uint8_t direction)
{
    char text[2];
    int length = 0;
    RuleJunctionChar(doc, direction, text, &length);
    return WriteRuleChar(doc, text, length);
}

// Overwrites the first byte of the double-byte character under the cursor
// with a blank (it becomes two blanks), in the running undo step.
bool BlankUnderCursor(Document* doc)
{
    // The flag covers this one write and is cleared whether or not the write succeeded.
    doc->UndoContinue = 1;
    bool ok = WriteRuleChar(doc, " ", 1);
    doc->UndoContinue = 0;
    return ok;
}

// Writes the junction, steps back over it and then moves one row while keeping the display column.
// The column is measured after the step back, because the write leaves the cursor behind the
// character. On the first or last row the character is still written but the cursor stays on its
// row.
void DrawRuleVertical(Document* doc, uint8_t direction)
{
    if (!doc || !CanEditDocument(doc)) return;
    int16_t changes = doc->ChangeCount;
    bool changed = WriteJunction(doc, direction);
    MoveLeftOne(doc);
    int col = CursorColumnNow(doc);
    bool down = direction == DIR_DOWN;
    if (down ? doc->CursorRow + 1 < doc->RowCount : doc->CursorRow > 0) {
        // The free cursor is switched on for the move, since the target row may be shorter than
        // the column to be reached; the user's setting comes back afterwards.
        uint8_t savedFree = doc->FreeCursor;
        doc->FreeCursor = 1;
        if (down) MoveCursorDownRow(doc);
        else MoveCursorUpRow(doc);
        // The byte is worked out anew from the column, because the same column can lie at a
        // different byte when rows mix single and double-byte characters or tabs.
        doc->CursorByte = int16_t(ByteAtColumn(doc, doc->CursorRow, col));
        doc->CursorColumn = -1;
        RowInfo ri;
        // The target is past the row's end, so a blank is inserted one byte before it to make the
        // row reach the column. A cursor exactly at the end needs no blank.
        if (GetRowInfo(doc, doc->CursorRow, 1, &ri, nullptr) && ri.Text && doc->CursorByte > ri.Length) {
            doc->CursorByte--;
            doc->UndoContinue = 1;
            if (InsertStringForced(doc, " ", 1, true) > 0) changed = true;
            doc->UndoContinue = 0;
        }
        doc->FreeCursor = savedFree;
    }
    doc->CursorColumn = -1;
    // The count is set from the value saved at the start, so the junction and the blank together
    // count as one change.
    if (changed) doc->ChangeCount = int16_t(changes + 1);
}

// The first row of a logical line's next line, and the cursor put at a
// byte offset of it.
void CursorToNextLineOffset(Document* doc, int32_t line, int offset)
{
    GotoLineColumn(doc, line + 1, offset, CURSOR_FLAGS);
    doc->CursorColumn = -1;
}

void CursorToNextRowStart(Document* doc)
{
    // The move comes first, since the byte set afterwards has to replace whatever position the
    // move chose.
    MoveCursorDownRow(doc);
    doc->CursorByte = 0;
    doc->CursorColumn = -1;
}

// The offset of the table cell of `text` under display column col, or -1
// when the line holds no cell there (a ruling line).
int CellUnderColumn(const char* text, int length, int col)
{
    // The first loop finds the last element whose first character ends at or before col, and takes
    // the cell as starting behind it. In "|abc|def|" with col 6 that is the "|" at 4, so the cell
    // starts at 5.
    int cell = 0;
    bool any = false;
    for (int pos = 0; pos < length;) {
        int elementLength = 0;
        int d = FindRuledLineElement(text, length, pos, &elementLength);
        if (d < 0) break;
        int at = pos + d;
        int first = IsLeadByte(uint8_t(text[at])) ? 2 : 1;
        if (at + first > col) break;
        cell = at + first;
        any = true;
        pos = at + (elementLength > 0 ? elementLength : 1);
    }
    if (!any) cell = 0;
    while (cell < length) {
        int elementLength = 0;
        int d = FindRuledLineElement(text, length, cell, &elementLength);
        // The cell position is itself on an element, so that is skipped whole. This also serves a
        // col on the left border: in "|abc|" with col 0 the result is 1.
        if (d == 0) {
            cell += elementLength > 0 ? elementLength : 1;
            continue;
        }
        int end = d < 0 ? length : cell + d;
        // A run of "-" shorter than three is not an element when the search starts on it, so its
        // last byte is tested here. In "+--+--+" the search from 1 stops at 3 with "-" before it;
        // the position moves to 3, then over the rest of the run to 7, the end, and the result is
        // -1.
        if (end > cell && (text[end - 1] == '+' || text[end - 1] == '-')) {
            cell = end;
            continue;
        }
        break;
    }
    return cell < length ? cell : -1;
}

// The line that continues a table row below it: every vertical line of the
// row goes on, everything else becomes blanks.
int BuildContinuationLine(const uint8_t* text, int length, char* out)
{
    // The output has as many bytes as the input, so the verticals keep their columns and out needs
    // room for length bytes. "+--+" becomes "|  |".
    int n = 0;
    for (int i = 0; i < length;) {
        if (IsDoubleAt(text + i, length - i)) {
            unsigned code = unsigned(text[i]) << 8 | text[i + 1];
            uint16_t below = 0;
            for (const auto& c : CONTINUATIONS)
                if (c[0] == code) below = c[1];
            // Both bytes of a character without a downward arm become blanks, which keeps its two
            // columns.
            out[n++] = below ? char(below >> 8) : ' ';
            out[n++] = below ? char(below & 0xFF) : ' ';
            i += 2;
        } else {
            out[n++] = text[i] == '+' || text[i] == '|' ? '|' : ' ';
            i++;
        }
    }
    return n;
}

}  // namespace

// One write is the whole command: the overwrite already leaves the cursor behind the character,
// where the next one to the right belongs.
void CharRuleRight(Document* doc)
{
    if (!doc || !CanEditDocument(doc)) return;
    WriteJunction(doc, DIR_RIGHT);
}

void CharRuleLeft(Document* doc)
{
    // After the write the cursor steps back over the new character and then over the one to its
    // left, so that it ends one rule width further left. A double-byte character straddling that
    // spot is split into blanks first.
    if (!doc || !CanEditDocument(doc)) return;
    int16_t changes = doc->ChangeCount;
    bool changed = WriteJunction(doc, DIR_LEFT);
    MoveLeftOne(doc);
    if (doc->CursorByte != 0) {
        int c = CursorColumnNow(doc);
        MoveLeftOne(doc);
        if (doc->CursorByte != 0) {
            int column = CursorColumnNow(doc);
            if (CommonSettings.Rule == 2) {
                // The ASCII case, with the new character at column c = 10: a double-byte character
                // at 8 is blanked, and writing its first byte leaves the cursor at 9, directly
                // left of the rule.
                if (c == column + 2 && BlankUnderCursor(doc)) changed = true;
            } else if (c == column + 1) {
                // Box characters need two columns, but the character just passed had one, so one
                // more is taken. With c = 10 and single bytes at 9 and 8 the cursor is right at 8.
                // A double-byte character at 7 is blanked instead, and the write carries the
                // cursor from 7 to 8.
                MoveLeftOne(doc);
                if (c == CursorColumnNow(doc) + 3 && BlankUnderCursor(doc)) changed = true;
            }
        }
    }
    doc->CursorColumn = -1;
    if (changed) doc->ChangeCount = int16_t(changes + 1);
}

void CharRuleUp(Document* doc) { DrawRuleVertical(doc, DIR_UP); }

void CharRuleDown(Document* doc) { DrawRuleVertical(doc, DIR_DOWN); }

// Returns a distance counted from start, not an offset in the line, and 0 means that start is on
// an element. Elements are a box character, a "|" or a run of "+" and "-"; start has to be at a
// character boundary.
int16_t FindRuledLineElement(const char* lineText, int lineLength, int start, int* length)
{
    *length = 0;
    if (!CommonSettings.RuleProtect || lineLength <= 0 || !lineText) return -1;
    // One tab anywhere turns the whole line into ordinary text, because offsets would no longer
    // equal columns.
    if (memchr(lineText, '\t', size_t(lineLength))) return -1;
    const uint8_t* t = reinterpret_cast<const uint8_t*>(lineText);
    auto isRule = [](uint8_t c) { return c == '+' || c == '-'; };
    for (int i = start < 0 ? 0 : start; i < lineLength;) {
        uint8_t c = t[i];
        // Double-byte characters are stepped over whole, before the ASCII tests, because a trail
        // byte can have the value of "|".
        if (IsDoubleAt(t + i, lineLength - i)) {
            if (IsLeadByte(c) && IsBoxChar(unsigned(c) << 8 | t[i + 1])) {
                *length = 2;
                return int16_t(i - start);
            }
            i += 2;
            continue;
        }
        if (c == '|') {
            *length = 1;
            return int16_t(i - start);
        }
        // Plain text may hold "+" and "-" too, so "a+b" and "x--y" do not count: a run has to
        // begin with "+-" or "---". The third test serves a search that starts inside a run, such
        // as at the last "+" of "+--+", where just the characters before it show that it belongs
        // to a rule.
        bool art = false;
        if (c == '+' && i + 1 < lineLength && t[i + 1] == '-') art = true;
        else if (c == '-' && i + 2 < lineLength && t[i + 1] == '-' && t[i + 2] == '-') art = true;
        else if (isRule(c) && i == start && i >= 2 && t[i - 1] == '-' && isRule(t[i - 2])) art = true;
        if (art) {
            int n = 1;
            while (i + n < lineLength && isRule(t[i + n])) n++;
            *length = n;
            return int16_t(i - start);
        }
        i++;
    }
    return -1;
}

// Takes up blanks in front of the next rule instead of making the line longer. -1 leaves the
// insertion to the caller, and 0 means that protection applies but nothing was put in.
int ProtectedInsert(Document* doc, const char* text, int length)
{
    if (!doc || !Protecting(doc)) return -1;
    RowInfo ri;
    if (!GetRowInfo(doc, doc->CursorRow, 1, &ri, nullptr) || !ri.Text) return -1;
    const char* line = LineText(ri.Line);
    int lineLength = LineLength(ri.Line);
    // Offset in the logical line, which can start in an earlier row than the cursor's.
    int offset = int(ri.Text - line) + doc->CursorByte;
    int elementLength = 0;
    int d = FindRuledLineElement(line, lineLength, offset, &elementLength);
    if (d < 0) return -1;
    if (offset > lineLength) {
        LOG_ERROR("%d %d", offset, lineLength);
        return -1;
    }
    if (d == 0) return 0;
    const uint8_t* region = reinterpret_cast<const uint8_t*>(line + offset);
    // Counts the blanks that stand directly before the rule; other text resets the count, so
    // blanks between words are not used up. The pair 0x81 0x40, the double-byte blank, counts as
    // two.
    int run = 0;
    for (int i = 0; i < d;) {
        if (region[i] == ' ') {
            run++;
            i++;
        } else if (i + 1 < d && region[i] == 0x81 && region[i + 1] == 0x40) {
            run += 2;
            i += 2;
        } else {
            run = 0;
            i += IsDoubleAt(region + i, d - i) ? 2 : 1;
        }
    }
    if (run == 0) return 0;
    int cut = 0;
    const uint8_t* t = reinterpret_cast<const uint8_t*>(text);
    // Takes as many whole characters as fit: with 3 blanks and two double-byte characters just one
    // goes in, and cut is 2.
    while (cut < length) {
        int bytes = IsDoubleAt(t + cut, length - cut) ? 2 : 1;
        if (cut + bytes > run) break;
        cut += bytes;
    }
    if (cut == 0) return 0;
    char* buffer = TakeScratchBuffer();
    if (!buffer) return -1;
    // The new text is followed by the old region without its last cut bytes, d bytes in all. For
    // "b  " before a "|", inserting "xyz" gives run 2, cut 2 and "xyb", and the "|" stays where it
    // was.
    memcpy(buffer, text, size_t(cut));
    memcpy(buffer + cut, region, size_t(d - cut));
    // A double-byte character cut in half at the region's end becomes a blank.
    int last = 0;
    for (int i = 0; i < d;) {
        last = i;
        i += IsDoubleAt(reinterpret_cast<uint8_t*>(buffer) + i, d - i) ? 2 : 1;
    }
    // This happens when one byte is put in front of a double-byte blank, leaving just its first
    // half. The 2 is passed on purpose: with the true remainder of 1 the lone lead byte would not
    // be recognised.
    if (last == d - 1 && IsDoubleAt(reinterpret_cast<uint8_t*>(buffer) + last, 2)) buffer[last] = ' ';
    // Row count and flags are noted before the replacement, because the redraw compares against
    // the state before the edit.
    int32_t oldRows = doc->RowCount;
    uint16_t oldFlags = ri.Line->Flags;
    int ok = ReplaceInLine(doc, doc->CursorRow, offset, d, buffer, d, -1);
    ReleaseScratchBuffer(buffer);
    if (!ok) return -1;
    RedrawAfterEdit(doc, oldRows, oldFlags);
    return cut;
}

// Closes the gap within the cell and fills up with blanks before the rule: removing 1 byte at
// offset 0 of "abc |" leaves "bc  |". Here offset is counted in the logical line, not in the row.
int ProtectedDelete(Document* doc, int offset, int count)
{
    if (!doc || !Protecting(doc)) return -1;
    RowInfo ri;
    if (!GetRowInfo(doc, doc->CursorRow, 1, &ri, nullptr) || !ri.Text) return -1;
    const char* line = LineText(ri.Line);
    int lineLength = LineLength(ri.Line);
    int elementLength = 0;
    int d = FindRuledLineElement(line, lineLength, offset, &elementLength);
    if (d < 0) return -1;
    if (d == 0) return 0;
    // A removal stops at the rule, so a longer count cannot take the line itself away.
    if (count > d) count = d;
    // The new contents are built in a separate buffer, since the source bytes lie in the line that
    // is about to be replaced.
    char region[MAX_LINE_LENGTH];
    memcpy(region, line + offset + count, size_t(d - count));
    memset(region + d - count, ' ', size_t(count));
    int32_t oldRows = doc->RowCount;
    uint16_t oldFlags = ri.Line->Flags;
    // A failed replacement gives 0 and not -1, so the caller sees a handled removal of nothing
    // rather than an invitation to delete unprotected.
    if (!ReplaceInLine(doc, doc->CursorRow, offset, d, region, d, -1)) return 0;
    RedrawAfterEdit(doc, oldRows, oldFlags);
    return count;
}

// Moves to the cell below instead of breaking the line. False means the key was not handled, as on
// a line without rules or on the last row.
bool RuledReturn(Document* doc, int32_t row, uint16_t kind)
{
    if (!doc) return false;
    if (doc->SelectState) CancelSelection(doc);
    RowInfo ri;
    if (!GetRowInfo(doc, row, 1, &ri, nullptr) || !ri.Text) return false;
    // The line is copied because its text is still needed after later row lookups, when the
    // continuation line is built from it.
    char text[MAX_LINE_LENGTH];
    int length = LineLength(ri.Line);
    memcpy(text, LineText(ri.Line), size_t(length));
    int elementLength = 0;
    if (FindRuledLineElement(text, length, 0, &elementLength) < 0) return false;
    int32_t line = ri.LineNumber;
    int offset = int(ri.Text - LineText(ri.Line)) + doc->CursorByte;
    // At or behind the end of the line there is nothing to break, so the cursor just goes to the
    // next row.
    if (offset >= length) {
        CursorToNextRowStart(doc);
        return true;
    }
    if (row + 1 >= doc->RowCount) return false;
    int col = offset;  // fixed pitch, no tabs: offsets are columns

    bool inserted = false;
    // Runs at most twice: the first pass may insert a continuation line, and the second finds that
    // line below and puts the cursor in it.
    for (;;) {
        RowInfo next;
        if (!GetRowInfo(doc, LineToRow(doc, line + 1), 1, &next, nullptr) || !next.Text) return false;
        const char* nextText = LineText(next.Line);
        int nextLength = LineLength(next.Line);
        if (nextLength == 0) {
            CursorToNextRowStart(doc);
            return true;
        }
        int cell = CellUnderColumn(nextText, nextLength, col);
        // After an insertion the search ends here in either case, with the end of the line as the
        // fallback; without that test, further lines could be inserted.
        if (cell >= 0 || inserted) {
            CursorToNextLineOffset(doc, line, cell >= 0 ? cell : nextLength);
            return true;
        }
        // The line below has no cell for the column. If it holds tabs or is wrapped, no line is
        // inserted and the cursor goes to its end.
        if (memchr(next.Text, '\t', next.Length) || next.EndType == LINE_END_WRAPPED || next.RowInLine != 0) {
            CursorToNextLineOffset(doc, line, nextLength);
            return true;
        }
        char continuation[MAX_LINE_LENGTH];
        // Built from the cursor's line, not from the one below. With "|ab|cd|" above "+--+--+" and
        // the cursor at 4, "|  |  |" is inserted between them, and the second pass finds the cell
        // at 4.
        int n = BuildContinuationLine(reinterpret_cast<const uint8_t*>(text), length, continuation);
        bool blank = true;
        for (int i = 0; i < n && blank; i++) blank = continuation[i] == ' ';
        // Nothing in the line has a part going down, so an inserted line would be empty; the
        // cursor just moves on.
        if (blank) {
            CursorToNextRowStart(doc);
            return true;
        }
        int32_t below = LineToRow(doc, line + 1);
        // A failed insertion still reports the key as handled, so that the caller does not break
        // the table row instead.
        if (below < 0 || !InsertLine(doc, below, continuation, n, uint16_t(kind))) return true;
        RedrawCursorLine(doc);
        RedrawFromCursorLine(doc);
        inserted = true;
    }
}

// Row expansion: the bytes of one display row become cells (one byte each;
// tabs, control codes, stored raw bytes and full-width spaces made visible)
// and an attribute per cell giving its colour class.  Colouring that runs
// over the wrap (keywords, URLs, words) is carried from one row to the next
// through the row carry, valid while one paint expands its rows in order.
#include "display/cells.h"

#include <cstring>

#include "common/wstr.h"
#include "display/heading.h"
#include "display/syntax.h"
#include "textstore/kanjiconv.h"

// Turns the bytes of a row into cells and attributes in a fixed order. ExpandRowCells expands the
// row and, for keyword colouring, some bytes after it, takes over colours from the row above,
// colours the rest and saves what the next row needs. Tabs and raw bytes make cell and byte
// positions differ, so the colouring steps work on cells. Carry is state shared by all calls: the
// rows of a line must be expanded top to bottom, and ResetRowCarry drops what an earlier sequence
// left.
[[maybe_unused]] static const char Version[] = "@(#)cells.cpp version=1";

// Indexed by the first byte of a possible upright pair; zero forbids it. Without a table no byte
// is excluded.
const uint8_t* HanTateTable;

namespace {

// Holds either Count attributes for the start of the next row or, with WordContinues set, just the
// fact that a plain word was cut. In the second case the attributes are not read.
struct RowCarry {
    int Count;
    uint8_t Attributes[32];
    bool WordContinues;
};
RowCarry Carry;

constexpr char HexDigits[] = "0123456789ABCDEF";

bool IsWordByte(uint8_t c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsCarriedClass(int c) { return c == CELL_URL || (c >= CELL_KEYWORD && c <= CELL_KEYWORD + 5); }

// Expands bytes [from, to) of text into cells starting at cell k; returns the
// new k.  lookAhead stops at control characters and stored raw bytes.
int ExpandBytes(Document* doc, const char* text, int from, int to, char* cells, uint8_t* attributes, int k,
                int limit, bool lookAhead)
{
    bool escapes = EscapeSwitchOn();
    int i = from;
    while (i < to && k < limit) {
        uint8_t b = uint8_t(text[i]);
        // A lead byte or escape is a pair only with its second byte inside
        // [from, to); alone at the end it is one cell like any other byte.
        if (IsLeadByte(b) && i + 1 < to) {
            // A pair that would cross the limit is left out whole, so a row never ends in half a
            // character.
            if (k + 2 > limit) break;
            uint8_t t = uint8_t(text[i + 1]);
            cells[k] = char(b);
            cells[k + 1] = char(t);
            attributes[k] = CELL_TEXT;
            attributes[k + 1] = CELL_TEXT | CELL_CONTINUATION;
            if (!lookAhead && b == 0x81 && t == 0x40 && doc->PrintZenSpace && doc->FixedPitch) {
                cells[k + 1] = char(0xA0);
                attributes[k] = CELL_FULLWIDTH_SPACE;
                attributes[k + 1] = CELL_FULLWIDTH_SPACE | CELL_CONTINUATION;
            }
            k += 2;
            i += 2;
        } else if (b == 0xFF && escapes && i + 1 < to) {
            if (lookAhead || k + 2 > limit) break;
            uint8_t raw = uint8_t(text[i + 1]);
            // The stored byte is shown as two hexadecimal digits: 0xFF 0x8A becomes the cells "8"
            // and "A".
            cells[k] = HexDigits[raw >> 4];
            cells[k + 1] = HexDigits[raw & 15];
            attributes[k] = CELL_RAW_BYTE;
            attributes[k + 1] = CELL_RAW_BYTE | CELL_CONTINUATION;
            k += 2;
            i += 2;
        } else if (b == '\t') {
            if (lookAhead) break;
            int stop = doc->TabStop ? doc->TabStop : 8;
            // Tab stops count in cells from the start of the row: at cell 10 with a stop of 8, the
            // tab takes 8 - 2 = 6 cells.
            int w = stop - k % stop;
            if (k + w > limit) w = limit - k;
            for (int j = 0; j < w; ++j) {
                cells[k + j] = ' ';
                attributes[k + j] = uint8_t(CELL_TEXT | CELL_CONTINUATION);
            }
            // The first cell carries the tab's width as its class, which DrawCellRuns reads back.
            // In fixed pitch with tab marks off, the tab is simply a row of blanks.
            attributes[k] = doc->PrintTab || !doc->FixedPitch ? uint8_t(w) : uint8_t(CELL_TEXT);
            k += w;
            ++i;
        } else if (b < 0x20) {
            if (lookAhead) break;
            // Control codes appear as the character 0x40 higher, so 0x01 shows as "A"; only the
            // class tells it from a real letter.
            cells[k] = char(b + 0x40);
            attributes[k] = CELL_CONTROL;
            ++k;
            ++i;
        } else {
            cells[k] = char(b);
            attributes[k] = CELL_TEXT;
            ++k;
            ++i;
        }
    }
    return k;
}

// Where colouring of this row starts, applying what the row above carried.
int ApplyCarry(char* cells, uint8_t* attributes, int total, bool firstRowOfLine)
{
    if (firstRowOfLine || (Carry.Count == 0 && !Carry.WordContinues)) return 0;
    int start = 0;
    // The tail of a cut word is skipped so it can't be coloured as a word of its own: "counter"
    // cut after "coun" starts colouring after "ter". Control cells must end the skip, since they
    // hold letters too.
    if (Carry.WordContinues) {
        while (start < total && (attributes[start] & CELL_CLASS_MASK) != CELL_CONTROL &&
               IsWordByte(uint8_t(cells[start])))
            ++start;
        return start;
    }
    int n = Carry.Count < total ? Carry.Count : total;
    for (int i = 0; i < n; ++i) attributes[i] = Carry.Attributes[i];
    start = n;
    // Colouring must not begin on the second half of a character, so it steps back to the first.
    if (start < total && (attributes[start] & CELL_CONTINUATION) && start > 0) --start;
    // The carry holds at most 32 cells, but a URL can be longer. It is therefore followed through
    // this row until a blank, quote, bracket or double-byte character ends it.
    if ((Carry.Attributes[Carry.Count - 1] & CELL_CLASS_MASK) == CELL_URL) {
        while (start < total) {
            uint8_t c = uint8_t(cells[start]);
            if (c == 0 || c == ' ' || c == '"' || c == '(' || c == ')' || c == '[' || c == ']' || c == '<' ||
                c == '>' || c == 0xFF || IsLeadByte(c))
                break;
            attributes[start] = CELL_URL;
            ++start;
        }
    }
    return start;
}

// n is the number of cells in the row and total includes the look-ahead. Without look-ahead
// attributes[n] is CELL_END, so nothing is carried.
void NewCarry(const char* rowText, int rowLength, const uint8_t* attributes, int n, int total)
{
    Carry = RowCarry{};
    if (n == 0) return;
    uint8_t last = attributes[n - 1];
    if ((last & CELL_CLASS_MASK) == CELL_CONTROL) return;
    int a = attributes[n] & CELL_CLASS_MASK;
    // The same carried class on both sides of the wrap means one item crosses it. If "return" is
    // cut after "ret" and coloured as a keyword, the three attributes of "urn" are saved.
    if (n < total && IsCarriedClass(a) && a == (last & CELL_CLASS_MASK)) {
        int count = 0;
        while (n + count < total && count < 32 && IsCarriedClass(attributes[n + count] & CELL_CLASS_MASK)) {
            Carry.Attributes[count] = attributes[n + count];
            ++count;
        }
        // The second byte of a double-byte character can look like a letter, hence the test of the
        // continuation bit.
        Carry.Count = count;
    } else if (a == CELL_TEXT && rowLength > 0 && IsWordByte(uint8_t(rowText[rowLength - 1])) &&
               !(last & CELL_CONTINUATION)) {
        Carry.WordContinues = true;
        Carry.Count = 1;
    }
}

// Marks two single-byte characters standing alone between double-byte ones. "12" qualifies; in
// "123" the third digit spoils the pair at "1", and "2" is not examined because a single-byte
// character precedes it.
void MarkUprightPairs(char* cells, uint8_t* attributes, int start, int total)
{
    // The start of the span counts as a double-byte neighbour.
    bool previousDouble = true;
    for (int i = start; i < total;) {
        uint8_t c = uint8_t(cells[i]);
        if (attributes[i] & CELL_CONTINUATION) {
            ++i;
            continue;
        }
        if (IsLeadByte(c)) {
            previousDouble = true;
            i += 2;
            continue;
        }
        bool examine = previousDouble;
        previousDouble = false;
        if (examine && i + 1 < total) {
            uint8_t d = uint8_t(cells[i + 1]);
            bool allowed = !HanTateTable || HanTateTable[c];
            bool pairable = c > 0x20 && d > 0x20 && !IsLeadByte(c) && !IsLeadByte(d) && allowed;
            // The end of the cells also closes a pair, unless the pair is all there is from start.
            bool closes = i + 2 < total ? IsLeadByte(uint8_t(cells[i + 2])) : (i + 2 == total && i != start);
            if (pairable && closes) {
                attributes[i] |= CELL_UPRIGHT_PAIR;
                attributes[i + 1] |= CELL_UPRIGHT_PAIR;
                i += 2;
                continue;
            }
        }
        ++i;
    }
}

}  // namespace

void ResetRowCarry() { Carry = RowCarry{}; }

// Recolours cells but keeps control codes and raw bytes visible. In proportional pitch tab widths
// also stay, since drawing needs them; in fixed pitch a tab turns into blanks of the new class.
// The continuation and upright bits survive.
void SetCellAttributes(uint8_t* attributes, int count, int cls, int fixedPitch)
{
    for (int i = 0; i < count; ++i) {
        int c = attributes[i] & CELL_CLASS_MASK;
        if (c == CELL_CONTROL || c == CELL_RAW_BYTE) continue;
        if (!fixedPitch && c >= 1 && c <= 8) continue;
        attributes[i] = uint8_t((attributes[i] & (CELL_CONTINUATION | CELL_UPRIGHT_PAIR)) | cls);
    }
}

// Returns the cells of the row itself; look-ahead cells follow them in the buffers but are not
// counted. rowText must be readable up to lookAheadEnd.
int ExpandRowCells(Document* doc, const char* rowText, int rowLength, int lookAheadEnd, char* cells,
                   uint8_t* attributes, int firstRowOfLine, uint16_t lineFlags, const LineRecord* line,
                   int quoteRow)
{
    // The fill does not depend on the row's length, so the attribute buffer must hold the full 296
    // or 2090 bytes.
    std::memset(attributes, CELL_TEXT, doc->FixedPitch ? 296 : 2090);
    // A proportional row can spread over many cells; keep room for the
    // look-ahead and the terminating cell.
    const int limit = CELL_BUFFER_SIZE - 40;
    int n = ExpandBytes(doc, rowText, 0, rowLength, cells, attributes, 0, limit, false);
    int total = n;
    // A keyword or URL cut by the wrap can only be recognised when its remaining bytes are seen
    // too.
    if (doc->ColorKeyword && lookAheadEnd > rowLength)
        total = ExpandBytes(doc, rowText, rowLength, lookAheadEnd, cells, attributes, n, limit + 30, true);
    cells[total] = 0;
    attributes[total] = CELL_END;

    int start = ApplyCarry(cells, attributes, total, firstRowOfLine != 0);
    // Nothing is left to colour when the row is empty or wholly covered by the carry.
    int span = total - start;
    if (span > 0) {
        switch (doc->Language) {
        case 1:
            ColorLineSyntax(doc, cells + start, attributes + start, span, 1, lineFlags & LINE_IN_COMMENT ? 0x10 : 0);
            break;
        case 2:
            ColorLineSyntax(doc, cells + start, attributes + start, span, 2, 0);
            break;
        case 4:
            ColorMacroSource(doc, cells + start, attributes + start, span);
            break;
        case 9:
            ColorLineSyntax(doc, cells + start, attributes + start, span, 9,
                            lineFlags & (LINE_IN_COMMENT | LINE_IN_BRACE_COMMENT));
            break;
        default:
            ColorLineSyntax(doc, cells + start, attributes + start, span, doc->Language, 0);
            // Quote colour replaces the syntax colours, but leaves carried and look-ahead cells as
            // they are.
            if (quoteRow && n > start) SetCellAttributes(attributes + start, n - start, CELL_QUOTE, doc->FixedPitch);
            break;
        }
    }
    int heading = -1;
    // The heading test uses the whole line, not this row, so wrapped rows are judged by the same
    // text.
    if (doc->PrintCaption && !quoteRow && line) heading = GetHeadingKind(doc, LineText(line), LineLength(line));
    if (heading >= 0) {
        if (n > start) SetCellAttributes(attributes + start, n - start, CELL_HEADING + heading, doc->FixedPitch);
    } else {
        NewCarry(rowText, rowLength, attributes, n, total);
    }
    // Runs after the carry is saved, so saved attributes hold no upright bits. Including the
    // look-ahead lets a pair at the row's end see what follows it.
    if (doc->TateYoko && doc->Kumimoji) MarkUprightPairs(cells, attributes, start, total);
    return n;
}

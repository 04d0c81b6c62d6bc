// Block conversions and indentation: letter case, full and half width,
// hiragana and katakana, blanks and tabs inside a selection, and the
// indenting of the selected lines.  Character and line selections convert
// line by line; box selections row by row through the box walk of the cut
// and copy code.  A converted piece replaces only its differing middle, so
// undo and the changed-line marks see no more than what changed; the tables
// match on whole characters only, never on a byte pair straddling two.
#include "editing/blockconv.h"

#include <cstring>

#include "common/wstr.h"
#include "editing/caret.h"
#include "editing/commands.h"
#include "editing/cutcopy.h"
#include "editing/select.h"
#include "editing/zenhan.rh"
#include "shell/services.h"
#include "textstore/dialogrun.h"
#include "textstore/edit.h"
#include "textstore/errorlog.h"
#include "textstore/rows.h"
#include "textstore/scratch.h"
#include "textstore/settings.h"
#include "textstore/swapfile.h"

// Converts or indents the selected text of a document. The Block handlers pass a kind number to
// ConvertSelection, which leaves box selections to BoxOperation and otherwise copies one line at a
// time and hands it to ConvertLinePiece. That function runs the converter of the kind into a
// shared output buffer and writes the changed bytes back with ReplaceInLine. IndentLines edits the
// document directly, without the buffer. Both paths chain their replacements through UndoContinue
// and leave ChangeCount one higher, however many lines changed. The ZenHan switches in
// CommonSettings, set by the dialog here, decide which characters kinds 4 and 5 touch.
[[maybe_unused]] static const char Version[] = "@(#)blockconv.cpp version=2";

namespace {

// The full-width forms of ASCII 0x20..0x7E, by position.
constexpr const char FULL_ASCII[] =
    "　！”＃＄％＆’（）＊＋，－．／０１２３４５６７８９：；＜＝＞？＠ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺ"
    "［￥］＾＿‘ａｂｃｄｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔｕｖｗｘｙｚ｛｜｝￣";
// Half-width katakana 0xA1..0xDF and their full-width forms, by position.
constexpr const char FULL_KANA[] =
    "。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン゛゜";
// Shares its positions with FULL_KANA, so an index found in one table picks the counterpart in the
// other. Punctuation and the long-vowel mark are the same in both and map to themselves.
constexpr const char HIRAGANA[] =
    "。「」、・をぁぃぅぇぉゃゅょっーあいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわん゛゜";
// Voiced and semi-voiced katakana as half-width pairs and full-width characters.
constexpr const char HALF_VOICED[] = "ｶﾞｷﾞｸﾞｹﾞｺﾞｻﾞｼﾞｽﾞｾﾞｿﾞﾀﾞﾁﾞﾂﾞﾃﾞﾄﾞﾊﾞﾊﾟﾋﾞﾋﾟﾌﾞﾌﾟﾍﾞﾍﾟﾎﾞﾎﾟｳﾞ";
// Runs parallel to HALF_VOICED and HIRAGANA_VOICED. Index 0 is ガ here, the two bytes ｶﾞ there and
// が in the hiragana table, so an entry added to one table must be added to all three at the same
// place.
constexpr const char FULL_VOICED[] = "ガギグゲゴザジズゼゾダヂヅデドバパビピブプベペボポヴ";
// The last entry is katakana on purpose of position: index 25 is ヴ in FULL_VOICED too, so kinds 6
// and 7 leave that character as it is.
constexpr const char HIRAGANA_VOICED[] = "がぎぐげござじずぜぞだぢづでどばぱびぴぶぷべぺぼぽヴ";

// The sizes count two bytes per character plus the terminator, which holds when the compiler
// stores literals in Shift_JIS; with another encoding the first operand switches the check off. 95
// is the count of 0x20..0x7E, 63 that of 0xA1..0xDF.
static_assert(!LiteralsAreShiftJis || sizeof FULL_ASCII == 95 * 2 + 1);
static_assert(!LiteralsAreShiftJis || sizeof FULL_KANA == 63 * 2 + 1);
static_assert(!LiteralsAreShiftJis || sizeof HIRAGANA == sizeof FULL_KANA);
static_assert(!LiteralsAreShiftJis || sizeof HALF_VOICED == sizeof FULL_VOICED);
static_assert(!LiteralsAreShiftJis || sizeof HIRAGANA_VOICED == sizeof FULL_VOICED);

// The converters take no size argument, so this has to cover the longest result: kind 4 can turn
// one byte into two, and kind 11 one tab into as many blanks as a tab stop has columns.
constexpr int OUTPUT_SIZE = 61440;
constexpr int WAIT_EVERY = 500;

// The character index of the double-byte character (a, b) in a table of
// double-byte characters, matched only at even byte offsets; -1 when absent.
int FindDoubleByte(const char* table, uint8_t a, uint8_t b)
{
    for (int i = 0; table[i] && table[i + 1]; i += 2)
        if (uint8_t(table[i]) == a && uint8_t(table[i + 1]) == b) return i / 2;
    return -1;
}

// In double-byte mode 0xFF and the byte after it form one unit. ConvertCharacters tests this
// before anything else and copies both bytes, so the second is never converted as a letter.
bool IsEscapePair(const uint8_t* p, int left) { return left >= 2 && p[0] == 0xFF && DoubleByteMode(); }
// A lead byte that ends the piece counts as a single byte, which keeps the converter from reading
// beyond the piece.
bool IsDouble(const uint8_t* p, int left) { return left >= 2 && IsLeadByte(p[0]); }

// Whether the width conversions take this ASCII character.
bool AsciiKindOn(uint8_t c)
{
    // What is neither space, digit nor letter falls through to ZenHanKigou, so callers must pass
    // 0x20..0x7E. Kind 4 checks that range first, and kind 5 derives the value from a FULL_ASCII
    // position.
    if (c == ' ') return CommonSettings.ZenHanSpace;
    if (c >= '0' && c <= '9') return CommonSettings.ZenHanDigit;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return CommonSettings.ZenHanAlpha;
    return CommonSettings.ZenHanKigou;
}

// The half-width kana that combine with a voiced mark: ｶ to ﾄ, ﾊ to ﾎ, and ｳ.
bool Voiceable(uint8_t c) { return (c >= 0xB6 && c <= 0xC4) || (c >= 0xCA && c <= 0xCE) || c == 0xB3; }

// Copies two bytes whatever they mean: one full-width character, or a kana and its mark when the
// table is HALF_VOICED. The index is not checked here.
void PutDouble(char* out, int* n, const char* table, int index)
{
    out[(*n)++] = table[index * 2];
    out[(*n)++] = table[index * 2 + 1];
}

// Converts one character-kind piece (kinds 2..7); the length written.
int ConvertCharacters(const uint8_t* p, int length, int kind, char* out)
{
    int n = 0;
    for (int i = 0; i < length;) {
        int left = length - i;
        uint8_t c = p[i];
        if (IsEscapePair(p + i, left)) {
            out[n++] = char(p[i]);
            out[n++] = char(p[i + 1]);
            i += 2;
            continue;
        }
        if (IsDouble(p + i, left)) {
            uint8_t t = p[i + 1];
            unsigned code = unsigned(c) << 8 | t;
            i += 2;
            int k;
            // In Shift_JIS full-width Ａ..Ｚ is 0x8260..0x8279 and ａ..ｚ 0x8281..0x829A, so the cases
            // lie 0x21 apart: 0x8260 + 0x21 = 0x8281. The changed code is written by the shared
            // lines at the end of this block.
            if (kind == 2 && code >= 0x8260 && code <= 0x8279) code += 0x21;
            else if (kind == 3 && code >= 0x8281 && code <= 0x829A) code -= 0x21;
            else if (kind == 5 && code >= 0x8140 && code <= 0x8396) {
                // The table position gives the ASCII code: Ａ is at position 33, and 0x20 + 33 =
                // 0x41. If the switch for that character is off, it is in neither kana table and
                // comes out unchanged.
                if ((k = FindDoubleByte(FULL_ASCII, c, t)) >= 0 && AsciiKindOn(uint8_t(0x20 + k))) {
                    out[n++] = char(0x20 + k);
                    continue;
                }
                if (CommonSettings.ZenHanKana) {
                    if ((k = FindDoubleByte(FULL_KANA, c, t)) >= 0) {
                        out[n++] = char(0xA1 + k);
                        continue;
                    }
                    // A voiced kana becomes two half-width bytes, so this case keeps the byte
                    // length while the plain kana above shrink from two bytes to one.
                    if ((k = FindDoubleByte(FULL_VOICED, c, t)) >= 0) {
                        PutDouble(out, &n, HALF_VOICED, k);
                        continue;
                    }
                }
            } else if (kind == 6) {
                if ((k = FindDoubleByte(FULL_KANA, c, t)) >= 0) {
                    PutDouble(out, &n, HIRAGANA, k);
                    continue;
                }
                if ((k = FindDoubleByte(FULL_VOICED, c, t)) >= 0) {
                    PutDouble(out, &n, HIRAGANA_VOICED, k);
                    continue;
                }
            } else if (kind == 7) {
                if ((k = FindDoubleByte(HIRAGANA, c, t)) >= 0) {
                    PutDouble(out, &n, FULL_KANA, k);
                    continue;
                }
                if ((k = FindDoubleByte(HIRAGANA_VOICED, c, t)) >= 0) {
                    PutDouble(out, &n, FULL_VOICED, k);
                    continue;
                }
            }
            out[n++] = char(code >> 8);
            out[n++] = char(code & 0xFF);
            continue;
        }
        // Advancing before the tests makes p[i] the byte after c, which the voiced-mark checks
        // below rely on.
        i++;
        if (kind == 2 && c >= 'A' && c <= 'Z') c = uint8_t(c + 0x20);
        else if (kind == 3 && c >= 'a' && c <= 'z') c = uint8_t(c - 0x20);
        else if (kind == 4 && c >= 0x20 && c <= 0x7E && AsciiKindOn(c)) {
            PutDouble(out, &n, FULL_ASCII, c - 0x20);
            continue;
        } else if (kind == 4 && c >= 0xA1 && c <= 0xDF && CommonSettings.ZenHanKana) {
            int k = c - 0xA1;
            unsigned code = unsigned(uint8_t(FULL_KANA[k * 2])) << 8 | uint8_t(FULL_KANA[k * 2 + 1]);
            // Shift_JIS places the voiced form right after its base and the semi-voiced one after
            // that: ハ 0x836E, バ 0x836F, パ 0x8370. ウ has no such neighbour, hence the fixed 0x8394.
            // A mark that fits no base, or lies outside the piece, is not absorbed; inside the
            // piece the next pass converts it alone.
            if (i < length && p[i] == 0xDE && Voiceable(c)) {
                code = c == 0xB3 ? 0x8394 : code + 1;
                i++;
            } else if (i < length && p[i] == 0xDF && c >= 0xCA && c <= 0xCE) {
                code += 2;
                i++;
            }
            out[n++] = char(code >> 8);
            out[n++] = char(code & 0xFF);
            continue;
        }
        out[n++] = char(c);
    }
    return n;
}

// Blanks to tabs at the start of a line: as many whole tab stops of
// leading blanks as the piece holds.
int BlanksToTabs(const uint8_t* p, int length, int tabStop, char* out)
{
    int blanks = 0;
    while (blanks < length && p[blanks] == ' ') blanks++;
    // Works in whole stops only. With a tab stop of 8, 19 leading blanks give 2 tabs, and the copy
    // below resumes at byte 16, keeping the remaining 3 blanks.
    int tabs = blanks / tabStop;
    int n = 0;
    for (int i = 0; i < tabs; i++) out[n++] = '\t';
    memcpy(out + n, p + tabs * tabStop, size_t(length - tabs * tabStop));
    return n + length - tabs * tabStop;
}

// Tabs to blanks inside [start, end) of a line, columns counted from its start.
int TabsToBlanks(const uint8_t* line, int start, int end, int tabStop, char* out)
{
    // Counting begins at the line start even if the piece begins later, because a tab's width
    // depends on everything before it. At column 3 with a stop of 8 the next column is 8, so the
    // tab becomes 5 blanks. Each other byte counts as one column.
    int column = 0, n = 0;
    for (int i = 0; i < end; i++) {
        int next = line[i] == '\t' ? (column / tabStop + 1) * tabStop : column + 1;
        if (i >= start) {
            if (line[i] == '\t') {
                memset(out + n, ' ', size_t(next - column));
                n += next - column;
            } else {
                out[n++] = char(line[i]);
            }
        }
        column = next;
    }
    return n;
}

// The selection's ends of the indent commands: the earlier and later rows.
void OrderedRows(const Document* doc, int32_t* first, int32_t* last)
{
    *first = doc->SelectAnchor.Row < doc->CursorRow ? doc->SelectAnchor.Row : doc->CursorRow;
    *last = doc->SelectAnchor.Row < doc->CursorRow ? doc->CursorRow : doc->SelectAnchor.Row;
}

bool IsBoxSelection(const Document* doc) { return doc->SelectState == 3 || doc->SelectState == 4 || doc->BoxMode; }

// Puts the cursor at a byte offset of a logical line without recording a jump.
void PlaceCursor(Document* doc, int32_t line, int offset)
{
    // A line can span several rows, so the offset is resolved to a row within the line and a byte
    // within that row. A line that has no row leaves the cursor where it was.
    int32_t first = LineToRow(doc, line);
    if (first < 0) return;
    int rowIndex = 0;
    int byte = LineOffsetToRowColumn(doc, offset, first, &rowIndex);
    doc->CursorRow = first + rowIndex;
    doc->CursorByte = int16_t(byte);
    doc->CursorColumn = -1;
}

// Runs one conversion over the selection, line by line. A failed read, a swap error or a refused
// replacement ends the loop, and the lines converted up to then stay converted.
void ConvertSelection(Document* doc, int kind)
{
    if (!doc || !doc->SelectState) return;
    if (IsBoxSelection(doc)) {
        // On a box selection the tab conversions, kinds 10 and 11, do nothing.
        if (kind >= 2 && kind <= 7) BoxOperation(doc, kind, 0);
        return;
    }
    SelectionRange range;
    if (!GetSelectionRange(doc, &range)) return;
    if (range.StartLine == range.EndLine && range.StartByte == range.EndByte) return;
    RowInfo ri;
    if (!GetRowInfo(doc, doc->CursorRow, 1, &ri, nullptr) || !ri.Text) return;
    if (doc->CursorByte > ri.Length) doc->CursorByte = int16_t(ri.Length);
    // The cursor is remembered as a line and a byte offset in it, not as a row, since a line that
    // grows or shrinks can change the rows after it.
    int32_t cursorLine = ri.LineNumber;
    int cursorOffset = int(ri.Text - LineText(ri.Line)) + doc->CursorByte;
    char* buffer = static_cast<char*>(GlobalAllocLock(GMEM_MOVEABLE | GMEM_ZEROINIT, OUTPUT_SIZE));
    if (!buffer) return;
    int16_t changes = doc->ChangeCount;
    // Zero makes the first replacement start a new undo step; ConvertLinePiece sets the field to 1
    // after each success, so the following ones join it.
    doc->UndoContinue = 0;
    bool waitShown = false;
    int since = 0;
    // The converters read this copy while ReplaceInLine changes the document. Being static, it
    // serves one conversion at a time.
    static char line[MAX_LINE_LENGTH + 8];
    for (int32_t n = range.StartLine; n <= range.EndLine; n++) {
        if (SwapErrorPending) break;
        if (++since > WAIT_EVERY) {
            since = 0;
            if (!waitShown) SetCursor(LoadCursor(0, IDC_WAIT));
            waitShown = true;
        }
        // Looked up anew for each line, because the replacements before it may have moved the
        // rows.
        int32_t row = LineToRow(doc, n);
        uint16_t flags = 0;
        int length = ReadLineCopy(doc, n, line, &flags);
        if (row < 0 || length < 0) break;
        // The first line starts at StartByte and the last ends at EndByte; lines between are taken
        // whole. Both ends are then cut to the length actually read.
        int start = n == range.StartLine ? range.StartByte : 0;
        int end = n == range.EndLine ? range.EndByte : length;
        if (end > length) end = length;
        if (start > end) start = end;
        if (!ConvertLinePiece(doc, row, start, end, line, length, buffer, kind)) break;
    }
    // Kinds 2, 3, 6 and 7 keep the byte length, so the selection can stay and still cover the same
    // text. Widths and tabs can change it, so kinds 4, 5, 10 and 11 always drop the selection.
    bool ends = CommonSettings.BlockCopyReset || doc->SelectState == 2 || doc->SelectState == 6 || kind == 4 ||
                kind == 5 || kind == 10 || kind == 11;
    if (ends) CancelSelection(doc);
    PlaceCursor(doc, cursorLine, kind == 10 || kind == 11 ? 0 : cursorOffset);
    InvalidateDocument(doc);
    GlobalUnlockFree(buffer);
    doc->UndoContinue = 0;
    // Counts the whole command as one change, whatever the single replacements added.
    if (doc->ChangeCount != changes) doc->ChangeCount = int16_t(changes + 1);
    if (waitShown) SetDocumentMouseCursor(doc);
}

// Inserts or removes one leading tab on each selected line, then selects those lines again. A
// selection within a single row is ignored.
void IndentLines(Document* doc, bool indent)
{
    if (!doc || !doc->SelectState) return;
    if (IsBoxSelection(doc)) {
        BeepUnlessMuted();
        return;
    }
    int32_t firstRow, lastRow;
    OrderedRows(doc, &firstRow, &lastRow);
    if (firstRow == lastRow) return;
    bool cursorAtEnd = doc->CursorRow > doc->SelectAnchor.Row;
    doc->CursorByte = 0;
    doc->SelectAnchor.Byte = 0;
    doc->SelectAnchor.Column = 0;
    doc->SavedAnchorColumns[0] = doc->SavedAnchorColumns[1] = 0;
    doc->CursorColumn = -1;
    int32_t firstLine = RowToLine(doc, firstRow);
    // The row where the selection ends is not included: from row 3 to row 6 the lines of rows 3 to
    // 5 are indented.
    int32_t lastLine = RowToLine(doc, lastRow - 1);
    int16_t changes = doc->ChangeCount;
    doc->UndoContinue = 0;
    for (int32_t line = firstLine; line >= 0 && line <= lastLine; line++) {
        if (SwapErrorPending) break;
        int32_t row = LineToRow(doc, line);
        RowInfo ri;
        if (row < 0 || !GetRowInfo(doc, row, 1, &ri, nullptr) || !ri.Text) break;
        int ok = 1;
        // Unindenting removes a single tab; a line that starts with anything else, blanks
        // included, is skipped.
        if (indent) ok = ReplaceInLine(doc, row, 0, 0, "\t", 1, -1);
        else if (ri.Length > 0 && ri.Text[0] == '\t') ok = ReplaceInLine(doc, row, 0, 1, "", 0, -1);
        else continue;
        if (!ok) break;
        doc->UndoContinue = 1;
    }
    // The selection again over whole lines, from the first to the line after the last.
    int32_t top = LineToRow(doc, firstLine);
    // When the last line of the document was indented there is no line after it, and the selection
    // ends on the last row.
    int32_t below = LineToRow(doc, lastLine + 1);
    if (below < 0) below = doc->RowCount - 1;
    if (top >= 0) {
        doc->SelectAnchor.Row = cursorAtEnd ? top : below;
        doc->CursorRow = cursorAtEnd ? below : top;
    }
    doc->SelectStartRow = doc->SelectAnchor.Row;
    InvalidateDocument(doc);
    doc->UndoContinue = 0;
    if (doc->ChangeCount != changes) doc->ChangeCount = int16_t(changes + 1);
}

BOOL ZenHanDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    // Ties each check box to its settings byte, so loading and storing run over the same list. The
    // settings are written on OK alone.
    static constexpr struct {
        int Id;
        uint8_t CommonSettingsRecord::*Switch;
    } SWITCHES[] = {
        {IDC_ZENHAN_DIGIT, &CommonSettingsRecord::ZenHanDigit}, {IDC_ZENHAN_ALPHA, &CommonSettingsRecord::ZenHanAlpha},
        {IDC_ZENHAN_KIGOU, &CommonSettingsRecord::ZenHanKigou}, {IDC_ZENHAN_KANA, &CommonSettingsRecord::ZenHanKana},
        {IDC_ZENHAN_SPACE, &CommonSettingsRecord::ZenHanSpace},
    };
    switch (message) {
    case WM_INITDIALOG:
        SetProductCaption(dialog);
        for (const auto& s : SWITCHES) CheckDlgButton(dialog, s.Id, CommonSettings.*s.Switch ? BST_CHECKED : BST_UNCHECKED);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            for (const auto& s : SWITCHES)
                CommonSettings.*s.Switch = IsDlgButtonChecked(dialog, s.Id) == BST_CHECKED ? 1 : 0;
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

}  // namespace

// Converts the whole piece first and compares afterwards, so an unchanged piece returns true
// without touching the document or its undo state.
bool ConvertLinePiece(Document* doc, int32_t row, int start, int end, const char* line, int lineLength, char* buffer,
                      int kind)
{
    if (start < 0 || end > lineLength || start > lineLength || start > end) {
        LOG_ERROR("%d %d %d", start, end, lineLength);
        return false;
    }
    const uint8_t* p = reinterpret_cast<const uint8_t*>(line);
    // A tab stop of 0 would divide by zero in both tab converters.
    int tabStop = doc->TabStop ? doc->TabStop : 8;
    int n;
    if (kind == 10) {
        // Blanks are turned into tabs at the line start only. Returning true lets the caller go on
        // when the first selected line begins in its middle.
        if (start != 0) return true;
        n = BlanksToTabs(p, end, tabStop, buffer);
    } else if (kind == 11) {
        n = TabsToBlanks(p, start, end, tabStop, buffer);
    } else {
        n = ConvertCharacters(p + start, end - start, kind, buffer);
    }
    int old = end - start;
    if (n == old && memcmp(buffer, line + start, size_t(n)) == 0) return true;
    int prefix = 0;
    while (prefix < n && prefix < old && buffer[prefix] == line[start + prefix]) prefix++;
    // Stops short of the prefix so that no byte is counted twice. With a tab stop of 4, a, tab,
    // blank, b becomes a, four blanks, b: prefix 1, suffix 2, so 1 byte is replaced by 3.
    int suffix = 0;
    while (suffix < n - prefix && suffix < old - prefix && buffer[n - 1 - suffix] == line[end - 1 - suffix]) suffix++;
    int removed = old - prefix - suffix, added = n - prefix - suffix;
    if (removed < 0 || added < 0) {
        LOG_ERROR("%d %d", removed, added);
        return false;
    }
    if (!ReplaceInLine(doc, row, start + prefix, removed, buffer + prefix, added, -1)) return false;
    doc->UndoContinue = 1;
    return true;
}

void BlockToSmall(Document* doc) { ConvertSelection(doc, 2); }
void BlockToCapital(Document* doc) { ConvertSelection(doc, 3); }
void BlockToZenkaku(Document* doc) { ConvertSelection(doc, 4); }
void BlockToHankaku(Document* doc) { ConvertSelection(doc, 5); }
void BlockToHiragana(Document* doc) { ConvertSelection(doc, 6); }
void BlockToKatakana(Document* doc) { ConvertSelection(doc, 7); }
void BlockToTab(Document* doc) { ConvertSelection(doc, 10); }
void BlockToSpace(Document* doc) { ConvertSelection(doc, 11); }
void BlockIndent(Document* doc) { IndentLines(doc, true); }
void BlockUnindent(Document* doc) { IndentLines(doc, false); }

void BlockToZenHan(Document*) { RunDialog(ZenHanDlgProc, IDD_ZENHAN, FrameWindow); }

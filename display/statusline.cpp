// The window status line and ruler above an edit window's text, and the
// position pane of the frame's status bar.  BuildStatusLine makes the texts
// from the cursor and the document; DrawStatusLineAndRuler draws the two
// bands.  The ruler's inverted cursor cell is moved by inverting the old
// cell back and the new one, without redrawing the ruler.  All numbers are
// formatted from 32-bit values with conversions of the same width.
#include "display/statusline.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "common/wstr.h"
#include "display/colors.h"
#include "display/glyphs.h"
#include "display/paint.h"
#include "display/vertical.h"
#include "display/widthcache.h"
#include "editing/keymacro.h"
#include "editing/services.h"
#include "shell/services.h"
#include "textstore/rows.h"
#include "textstore/settings.h"
#include "textstore/trace.h"
#include "textstore/undo.h"

// Turns a document's cursor position, character code, size and flags into a line of text, and
// paints such a text with a column ruler at the top of the window. The two halves meet only
// through the caller, who passes the text on from BuildStatusLine to DrawStatusLineAndRuler.
// Between calls, doc->RulerCursorColumn records which ruler column is inverted (-1 for none), and
// Drawn records the last bands, so a refresh that changes neither can return early. Drawing shares
// the Paint state with the window painter: it swaps Paint.RowBuffer for the length of the text run
// and takes the ruler's origin from Paint.TextOrigin.
[[maybe_unused]] static const char Version[] = "@(#)statusline.cpp version=1";

// The position pane's text; the status bar keeps a pointer to it.
static char PositionPane[64];

// What the bands last showed, as drawn: the caret's refresh after an edit
// that changed none of it (a macro changing every line refreshes the caret
// at each change) draws nothing.  A paint of the bands draws them whole.
struct DrawnBands {
    HWND Window;
    HFONT Font;
    int Right, HeaderHeight;
    uint8_t StatusLine, Ruler, TateYoko;
    COLORREF Colors[4];
    char Text[256];
};
// One record serves all windows. Window is part of the comparison, so a refresh for another window
// than the last one drawn does not match and is drawn.
static DrawnBands Drawn;

namespace {

// Any KanjiCode other than EUC and JIS gives 's'.
char CodeLetter(const Document* doc)
{
    return doc->KanjiCode == KANJI_EUC ? 'e' : doc->KanjiCode == KANJI_JIS ? 'j' : 's';
}

// The cursor's line and column values of the status texts.
void CursorPosition(Document* doc, long* line, long* column)
{
    // Line and column differ in base: line stays zero-based because BuildStatusLine divides it
    // into pages, while column already has its 1 added. With LineScr or PrintPage both count
    // within screen rows; ColumnScr switches only the column to the row, and ColumnTotal cancels
    // that.
    bool rows = doc->LineScr || doc->PrintPage;
    *line = rows ? long(doc->CursorRow) : long(RowToLine(doc, doc->CursorRow));
    bool rowColumn = rows || (doc->ColumnScr && !doc->ColumnTotal);
    *column = long(rowColumn ? doc->CursorColumn : doc->CursorLineColumn) + 1;
}

// Each branch writes five characters for codes up to FFFF, so the fields after the code keep their
// place as the cursor moves.
void CodeField(const Document* doc, char* out, size_t size)
{
    // The code shown: the converted one when the caret code made one, else
    // the Shift-JIS bytes at the cursor.
    long code = doc->CursorCharCode;
    // A StatusCharCode other than -1 wins over the bytes. Otherwise a lead byte is joined with the
    // byte after it: 82 and A0 give (0x82 << 8) | 0xA0 = 82A0, shown as " 82A0", or as "33440"
    // when StatusKanjiCode is 3.
    if (doc->StatusCharCode != -1)
        code = uint16_t(doc->StatusCharCode);
    else if (code >= 0 && IsLeadByte(uint8_t(code)) && doc->NextCharCode >= 0)
        code = (code << 8) | (doc->NextCharCode & 0xFF);
    // Neither a character nor a following byte at the cursor: the field is blank but keeps its
    // width.
    if (doc->CursorCharCode < 0 && doc->NextCharCode < 0) {
        std::snprintf(out, size, "     ");
    } else if (code < 0 || doc->CursorCharCode == 13 || doc->CursorCharCode == 10) {
        // A line end: its one or two bytes.
        char a[3] = "  ", b[3] = "  ";
        // Line ends are tested before the decimal setting, so they appear in hex under every
        // StatusKanjiCode. CR LF gives " 0D0A", a lone LF " 0A  "; the second byte is shown only
        // for that pair.
        if (doc->CursorCharCode >= 0) std::snprintf(a, sizeof a, "%02X", unsigned(doc->CursorCharCode) & 0xFF);
        if (doc->NextCharCode >= 0 && doc->CursorCharCode == 13 && doc->NextCharCode == 10)
            std::snprintf(b, sizeof b, "%02X", unsigned(doc->NextCharCode) & 0xFF);
        std::snprintf(out, size, " %s%s", a, b);
    } else if (CommonSettings.StatusKanjiCode == 3) {
        std::snprintf(out, size, "%5ld", code);
    } else if (code > 255) {
        std::snprintf(out, size, " %04lX", code & 0xFFFF);
    } else {
        std::snprintf(out, size, " %02lX  ", code);
    }
}

const char* SelectionWord(const Document* doc, bool japanese)
{
    static const char* const words[2][7] = {
        {"", "Select", "Select+", "BoxSel", "BoxSel+", "LineSel", "LineSel+"},
        {"", "選択", "選択+", "箱選択", "箱選択+", "行選択", "行選択+"},
    };
    // A text drag takes precedence over the selection state. Kind 0 or a read-only document shows
    // no word, kind 1 is a move and any other kind a copy.
    if (IsTextDragActive()) {
        int32_t row;
        int16_t column, caret;
        int kind = GetTextDragSelectionEnd(doc, &row, &column, &caret);
        if (!kind || doc->ReadOnly) return "";
        if (kind == 1) return japanese ? "移動中" : "Move";
        return japanese ? (doc->TateYoko ? "複写中" : "ｺﾋﾟｰ中") : "Copy";
    }
    int s = doc->SelectState;
    // The state indexes the word table directly, so this range check must stay in step with the
    // seven entries of each row.
    if (s < 1 || s > 6) return "";
    bool atCursor = doc->SelectAnchor.Row == doc->CursorRow && doc->SelectAnchor.Column == doc->CursorColumn;
    // In states 1 and 3 an anchor still at the cursor means nothing is selected yet. The line
    // selection of state 5 shows its word even then, as do the "+" states.
    if ((s == 1 || s == 3) && atCursor) return "";
    return words[japanese ? 1 : 0][s];
}

// Appends to out (of STATUS_LINE_SIZE bytes) from position n; the new length.
int Append(char* out, int n, const char* format, ...) __attribute__((format(printf, 3, 4)));
int Append(char* out, int n, const char* format, ...)
{
    // Keeps the size passed to vsnprintf above 1; a full line takes no more text.
    if (n >= STATUS_LINE_SIZE - 1) return n;
    va_list args;
    va_start(args, format);
    int w = std::vsnprintf(out + n, size_t(STATUS_LINE_SIZE - n), format, args);
    va_end(args);
    if (w < 0) return n;
    // vsnprintf returns the length the whole text would have had, not what fitted. The clamp keeps
    // n on the terminating zero after a cut, so the next Append starts inside the buffer.
    return n + w < STATUS_LINE_SIZE - 1 ? n + w : STATUS_LINE_SIZE - 1;
}

}  // namespace

int BuildStatusLine(Document* doc, char* out)
{
    // Emptied before any return, so a caller that ignores the result of 0 still finds a valid
    // empty string.
    if (out) out[0] = 0;
    if (!doc || EditMode != 0 || (!doc->PrintStatusLine && !CommonSettings.PrLineStatus)) return 0;
    bool japanese = DoubleByteMode();
    long line, column;
    CursorPosition(doc, &line, &column);
    long pageLine = doc->PageLine > 0 ? doc->PageLine : 1;
    long page = line / pageLine + 1, lineInPage = line % pageLine + 1;

    // The pane belongs to the frame, so only the active document's window may write it. This
    // happens before out is looked at: a call with a null out still refreshes the pane.
    if (CommonSettings.PrLineStatus && doc->Window && doc->Window == ActiveDocumentWindow) {
        if (doc->PrintPage)
            std::snprintf(PositionPane, sizeof PositionPane, japanese ? "    %4ld頁%3ld行%3ld桁" : "    %4ldP %3ldL %3ldC ",
                          page, lineInPage, column);
        else
            std::snprintf(PositionPane, sizeof PositionPane, japanese ? "    %6ld行%4ld桁" : "    %6ldL %4ldC ",
                          line + 1, column);
        // The formats above begin with four blanks that reserve these flag positions; a changed
        // format must keep them, or the flags overwrite the line number.
        PositionPane[0] = KeyMacroRecording ? 'K' : ' ';
        PositionPane[1] = doc->Modified ? '*' : ' ';
        PositionPane[2] = doc->ReadOnly ? 'X' : ' ';
        PositionPane[3] = CodeLetter(doc);
        SetPositionPaneText(PositionPane);
        UpdateStatusBar();
    }
    if (!doc->PrintStatusLine || !out) return 0;

    char code[16];
    CodeField(doc, code, sizeof code);
    unsigned long bytes = uint32_t(DocumentByteSize(doc));
    // Tenths are cut, not rounded: 1536 bytes give 1 and 512 * 10 / 1024 = 5, shown as 1.5KB, and
    // 1023 bytes show as 0.9KB.
    unsigned long kb = bytes / 1024, tenths = (bytes % 1024) * 10 / 1024;
    const char* changed = japanese ? (doc->Modified ? "変" : "　") : (doc->Modified ? "*" : " ");
    const char* readOnly = japanese ? (doc->ReadOnly ? "禁" : "　") : (doc->ReadOnly ? "R" : " ");
    const char* word = SelectionWord(doc, japanese);
    int n;
    if (doc->PrintPage)
        n = Append(out, 0, japanese ? "%4ld頁%3ld行%3ld桁%5lu.%1luKB%s%c %s %s %-8s " : "%4ldP %3ldL %3ldC %5lu.%1luKB%s%c %s %s %-8s ",
                   page, lineInPage, column, kb, tenths, code, CodeLetter(doc), changed, readOnly, word);
    else
        n = Append(out, 0, japanese ? "%6ld行%4ld桁%5lu.%1luKB%s%c %s %s %-8s " : "%6ldL %4ldC %5lu.%1luKB%s%c %s %s %-8s ",
                   line + 1, column, kb, tenths, code, CodeLetter(doc), changed, readOnly, word);
    // The file name joins the line only while both the frame and the document window are
    // maximized. It is shortened in a copy, which leaves doc->Filename whole.
    if (CommonSettings.AppMaxHideCaption && FrameWindow && doc->Window && IsZoomed(FrameWindow) &&
        IsZoomed(doc->Window) && doc->Filename) {
        char title[PATH_BUFFER_SIZE];
        std::snprintf(title, sizeof title, "%s", doc->Filename);
        StrTruncateDbcs(title, 80);
        n = Append(out, n, "%s", title);
    }
    if (SetDebugLevel(-1) > 0)
        n = Append(out, n, ":len=%6ld %d %d", long(doc->LoadedBytes), int(doc->ChangeCount), int(doc->MarkChangeCount));
    return n;
}

void InvertRulerCursor(Document* doc, HDC dc, int x, int y)
{
    // DSTINVERT undoes itself, so a second call at the same place restores the cell; calls must
    // therefore come in pairs unless the band is repainted. A proportional font has no fixed cells
    // to mark and gets none.
    if (!doc->FixedPitch) return;
    VPatBlt(doc, dc, x, y, CellWidth(doc), doc->CharHeight - 1, DSTINVERT);
}

void DrawRulerScale(Document* doc, HDC dc, int x0, int y, int right)
{
    int cw = CellWidth(doc);
    // A scale of 0 would make every tick fall on the same spot and the loop below never end, so
    // values outside 1 to 10 become 5.
    int scale = CommonSettings.RuleScale >= 1 && CommonSettings.RuleScale <= 10 ? CommonSettings.RuleScale : 5;
    HPEN pen = CreatePen(PS_SOLID, 1, CurrentColors[CI_RULER]);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    int bottom = y + doc->CharHeight - 1;
    // The position of document column 0, which lies left of x0 once the view is scrolled sideways.
    int origin = x0 - doc->XLeft * cw;
    for (int k = 0;; ++k) {
        int d = origin + k * cw * scale;
        if (d >= right || cw <= 0) break;
        if (d < 0) continue;
        int top = k == 0 && doc->XLeft == 0 ? y + doc->CharHeight / 3 : y + 2 * doc->CharHeight / 3;
        // Half a cell back puts the tick in the middle of the column it counts. With x0 40, cells
        // of 8 and scale 5 the ticks stand at 36, 76 and 116, the last in the middle of column 10
        // (112 to 119).
        VMoveTo(doc, dc, d - cw / 2, top);
        VLineTo(doc, dc, d - cw / 2, bottom + 1);
    }
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    SetItemColors(dc, CI_RULER, CI_RULER_BACK);
    int oldMode = SetBkMode(dc, OPAQUE);
    UINT oldAlign = SetTextAlign(dc, doc->TateYoko ? TA_BOTTOM : 0);
    for (int i = 1; cw > 0; ++i) {
        int x = origin + i * 10 * cw;
        // The digit starts one cell left of x, so one whose x lies just past the right edge can
        // still be partly visible.
        if (x >= right + 20) break;
        if (x < x0) continue;
        // Only the tens digit is shown: column 10 gives 1, column 100 gives 0 and column 110 gives
        // 1 again.
        char digit = char('0' + i % 10);
        VTextOut(doc, dc, x - cw, doc->TateYoko ? y + doc->CharHeight : y, &digit, 1);
    }
    SetTextAlign(dc, oldAlign);
    SetBkMode(dc, oldMode);
}

void DrawStatusLineAndRuler(HDC dc, Document* doc, const char* text, int full)
{
    if (!doc || !dc || (!doc->PrintStatusLine && !doc->PrintRuler)) return;
    RECT client{};
    if (doc->Window) GetClientRect(doc->Window, &client);
    MapRectForVertical(doc, &client);
    int right = client.right;
    DrawnBands now;
    // The clearing also zeroes the bytes of Text behind its end, so equal texts compare equal
    // whatever the stack held.
    std::memset(&now, 0, sizeof now);  // compared bytewise, padding too
    now.Window = doc->Window;
    now.Font = doc->ScreenFont;
    now.Right = right;
    now.HeaderHeight = doc->HeaderHeight;
    now.StatusLine = doc->PrintStatusLine;
    now.Ruler = doc->PrintRuler;
    now.TateYoko = doc->TateYoko;
    const int items[4] = {CI_STATUS, CI_STATUS_BACK, CI_RULER, CI_NUM_LINE};
    for (int i = 0; i < 4; ++i) now.Colors[i] = CurrentColors[items[i]];
    std::snprintf(now.Text, sizeof now.Text, "%s", text ? text : "");
    const bool rulerMoves = doc->PrintRuler && doc->RulerCursorColumn != doc->CursorDisplayColumn;
    // A moved ruler cursor has to be tested apart, because its column is kept in the document and
    // is not part of DrawnBands.
    if (!full && !rulerMoves && std::memcmp(&now, &Drawn, sizeof now) == 0) return;
    Drawn = now;
    HGDIOBJ oldFont = SelectObject(dc, doc->ScreenFont ? doc->ScreenFont : GetStockObject(SYSTEM_FIXED_FONT));
    UINT oldAlign = GetTextAlign(dc);
    int band = 0;
    if (doc->PrintStatusLine) {
        HBRUSH back = CreateSolidBrush(CurrentColors[CI_STATUS_BACK]);
        HGDIOBJ oldBrush = SelectObject(dc, back);
        SetItemColors(dc, CI_STATUS, CI_STATUS_BACK);
        SetTextAlign(dc, TA_UPDATECP);
        int length = text ? int(std::strlen(text)) : 0;
        // FlashLess: through the painter's row buffer, or one made for this call.
        HDC saved = Paint.RowBuffer;
        HDC temp = 0;
        HBITMAP bitmap = 0;
        HGDIOBJ oldBitmap = 0, oldTempFont = 0;
        if (CommonSettings.FlashLess && !saved && right > 0 && doc->CharHeight > 0) {
            temp = CreateCompatibleDC(dc);
            bitmap = UseColorBitmap == 1 ? VCreateCompatibleBitmap(doc, dc, right, doc->CharHeight)
                                         : VCreateBitmap(doc, right, doc->CharHeight);
            oldBitmap = SelectObject(temp, bitmap);
            oldTempFont = SelectObject(temp, doc->ScreenFont ? doc->ScreenFont : GetStockObject(SYSTEM_FIXED_FONT));
            SetTextAlign(temp, TA_UPDATECP | (doc->TateYoko ? TA_BOTTOM : 0));
            if (UseColorBitmap != 1) {
                SetTextColor(temp, RGB(0, 0, 0));
                SetBkColor(temp, RGB(255, 255, 255));
            }
            Paint.RowBuffer = temp;
        } else if (!CommonSettings.FlashLess) {
            Paint.RowBuffer = 0;
        }
        int width = length > 0 ? DrawTextRun(doc, dc, 0, 0, text, length, 0, 1, 0, doc->TateYoko) : 0;
        // Put back before the temporary DC is deleted, so the shared state never keeps a dead
        // handle.
        Paint.RowBuffer = saved;
        if (temp) {
            // GDI does not delete a bitmap that is still selected into a DC, so the old objects go
            // back in first.
            SelectObject(temp, oldTempFont);
            SelectObject(temp, oldBitmap);
            DeleteObject(bitmap);
            DeleteDC(temp);
        }
        // Fills the band to the right of the text with the background brush, or all of it when the
        // text is empty.
        if (width < right) VPatBlt(doc, dc, width, 0, right - width, doc->CharHeight, PATCOPY);
        SelectObject(dc, oldBrush);
        DeleteObject(back);
        band = doc->CharHeight;
    }
    if (doc->PrintRuler) {
        // Called without a DC and before TextOrigin is read: the gutter widths in Paint are those
        // of the document being painted, which may have been another one.
        PaintRowGutter(doc, 0, 0, 0);
        int x0 = Paint.TextOrigin;
        int cw = CellWidth(doc);
        if (full) {
            HBRUSH back = CreateSolidBrush(CurrentColors[CI_RULER_BACK]);
            HGDIOBJ oldBrush = SelectObject(dc, back);
            VPatBlt(doc, dc, 0, band, right, doc->CharHeight, PATCOPY);
            SelectObject(dc, oldBrush);
            DeleteObject(back);
            DrawRulerScale(doc, dc, x0, band, right);
            // The fill has wiped the inverted cell. Without this reset, a cursor in an unchanged
            // column would count as already marked and its cell would stay missing.
            doc->RulerCursorColumn = -1;
        } else if (doc->RulerCursorColumn >= 0 && doc->RulerCursorColumn != doc->CursorDisplayColumn) {
            // The old cell is located with the present XLeft and cell width, so a sideways scroll
            // or font change needs a full draw rather than this step.
            int x = x0 + (doc->RulerCursorColumn - doc->XLeft) * cw;
            if (x >= x0) InvertRulerCursor(doc, dc, x, band + 1);
            doc->RulerCursorColumn = -1;
        }
        int x = x0 + (doc->CursorDisplayColumn - doc->XLeft) * cw;
        // The cursor's column is scrolled out to the left: nothing is inverted, and -1 keeps the
        // next call from inverting a cell back that was never marked.
        if (x < x0) {
            doc->RulerCursorColumn = -1;
        } else if (doc->RulerCursorColumn != doc->CursorDisplayColumn) {
            // One pixel row below the band's top, which leaves the dividing line drawn there
            // untouched.
            InvertRulerCursor(doc, dc, x, band + 1);
            doc->RulerCursorColumn = doc->CursorDisplayColumn;
        }
    }
    // The lines come last, over the fills and the inverted cell; the lower one closes the header
    // at HeaderHeight - 1.
    HPEN pen = CreatePen(PS_SOLID, 1, CurrentColors[CI_NUM_LINE]);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    if (doc->PrintStatusLine && doc->PrintRuler) {
        VMoveTo(doc, dc, 0, band);
        VLineTo(doc, dc, right, band);
    }
    VMoveTo(doc, dc, 0, doc->HeaderHeight - 1);
    VLineTo(doc, dc, right, doc->HeaderHeight - 1);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    SetTextAlign(dc, oldAlign);
    SelectObject(dc, oldFont);
}

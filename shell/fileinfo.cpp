// File information: counts the characters of the document, or of the whole
// lines of its selection, by class and shows them in a read-only dialog.
#include "shell/fileinfo.h"

#include <cstring>

#include "common/wstr.h"
#include "display/services.h"
#include "editing/commands.h"
#include "editing/select.h"
#include "editing/services.h"
#include "search/searchengine.h"
#include "search/services.h"
#include "shell/fileinfo.rh"
#include "shell/services.h"
#include "textstore/dialogrun.h"
#include "textstore/kanjiconv.h"
#include "textstore/rows.h"
#include "textstore/scratch.h"
#include "textstore/winutil.h"
#include "win.h"

// Walks the lines of a document or of its selection once, sorts their bytes into eight counters
// and puts the totals as nine text lines into a dialog. FileInformation owns the counters and the
// report buffer: it runs CountLineClasses over each line it reaches, adds the line ends itself,
// has FormatTextClassReport fill the buffer and hands its address to the dialog procedure. The
// counters must start at zero, because the counting only adds to them.
[[maybe_unused]] static const char Version[] = "@(#)fileinfo.cpp version=1";

inline constexpr uint16_t REPORT_SIZE = 8192;

// Double-byte text is read in pairs, so that a trail byte is not classed as a character of its
// own. With 82 as a lead byte, the bytes 41 42 20 82 A0 give HalfWidth 2, Words 1, Spaces 1 and
// FullWidth 1.
void CountLineClasses(const char* text, int length, TextClassCounts* c)
{
    // The classes follow the character table, so that under -E every byte
    // is single; a lead byte without its trail inside the line is a control.
    const bool escapes = EscapeSwitchOn() && DoubleByteMode();
    bool inWord = false;
    for (int i = 0; i < length; i++) {
        uint8_t b = uint8_t(text[i]);
        // FF and the byte after it make one control; the extra step may carry i past length, which
        // just ends the loop.
        if (escapes && b == 0xFF) {
            c->Controls++;
            i++;
            inWord = false;
        } else if (IsLeadByte(b)) {
            if (i + 1 >= length) {
                c->Controls++;
            } else {
                // High byte first: 81 and 40 give 0x8140, the full-width space, which shares its
                // counter with 0x20.
                unsigned code = b * 256u + uint8_t(text[++i]);
                if (code == 0x8140) c->Spaces++;
                else if ((code >= 0x8141 && code <= 0x81FC) || (code >= 0x84A0 && code <= 0x889E)) c->Symbols++;
                else c->FullWidth++;
            }
            inWord = false;
        } else if (b == 0x09) {
            c->Tabs++;
            inWord = false;
        } else if (b < 0x20) {
            c->Controls++;
            inWord = false;
        } else if (b == 0x20) {
            c->Spaces++;
            inWord = false;
        } else {
            c->HalfWidth++;
            // A word is counted at its first byte only; the other classes reset inWord, so that
            // the next half-width byte starts a new word.
            if (!inWord) c->Words++;
            inWord = true;
        }
    }
}

void FormatTextClassReport(const TextClassCounts& c, char* out, int size)
{
    // The lines are appended one after another, so out must begin as an empty string.
    out[0] = 0;
    // LineEnds, Controls and Words stay out of the sum; the bytes of a word are already counted
    // under G.
    const int32_t sum = c.Symbols + c.FullWidth + c.Spaces + c.Tabs + c.HalfWidth;
    AppendPrintf(out, size, "A:全角記号　　　　%6ld\r\n", long(c.Symbols));
    AppendPrintf(out, size, "B:その他全角　　　%6ld\r\n", long(c.FullWidth));
    AppendPrintf(out, size, "C:全／半スペース　%6ld\r\n", long(c.Spaces));
    AppendPrintf(out, size, "D:改行　　　　　　%6ld\r\n", long(c.LineEnds));
    AppendPrintf(out, size, "E:タブ　　　　　　%6ld\r\n", long(c.Tabs));
    AppendPrintf(out, size, "F:コントロール　　%6ld\r\n", long(c.Controls));
    AppendPrintf(out, size, "G:その他半角　　　%6ld\r\n", long(c.HalfWidth));
    AppendPrintf(out, size, "H:単語　　　　　　%6ld\r\n", long(c.Words));
    AppendPrintf(out, size, "A+B+C+E+G 　　　　%6ld\r\n", long(sum));
}

static BOOL CALLBACK FileInformationDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        SetProductCaption(dialog);
        if (lParam) {
            SetItemFixedFontRedraw(dialog, IDC_FILEINFO_TEXT);
            SetDlgItemText(dialog, IDC_FILEINFO_TEXT, reinterpret_cast<const char*>(lParam));
            // Posted, not sent, so that it arrives after the dialog manager has set the focus,
            // which can select the whole text of an edit control.
            PostMessage(GetDlgItem(dialog, IDC_FILEINFO_TEXT), EM_SETSEL, 0, 0);
        }
        return TRUE;
    case WM_COMMAND:
        if (wParam == IDOK || wParam == IDCANCEL) {
            EndDialog(dialog, 0);
            LastDialogCloseId = int(wParam);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

void FileInformation(Document* doc)
{
    if (!doc) return;
    int32_t first = 0;
    int32_t last = -1;  // -1: to the end of the document
    const bool selected = doc->SelectState != 0;
    if (selected) {
        SelectionRange range{};
        if (!GetSelectionRange(doc, &range)) return;
        first = range.StartLine;
        last = range.EndLine;
    }

    TextClassCounts counts{};
    PollCounter poll;
    bool waiting = false;
    int imeWasOpen = 0;
    LineIter it{};
    int32_t line = first;
    for (LineRecord* r = LineIterBegin(doc, first, &it); r && (last < 0 || line < last);
         r = LineIterNext(&it), line++) {
        if (poll.Due()) {
            if (IsEscapePressed()) {
                char number[16];
                FormatLineNumber(doc, line, number);
                SetStatusMessageF("(%s行)", number);
                break;
            }
            ShowSearchProgress(doc, line);
            // The wait cursor and the closed IME come at the first due poll and only once, so a
            // short count shows neither.
            if (!waiting) {
                waiting = true;
                ShowMousePointer(1);
                SetCursor(LoadCursor(0, IDC_WAIT));
                imeWasOpen = SetDocumentImeOpen(doc, 0);
            }
        }
        CountLineClasses(LineText(r), LineLength(r), &counts);
        if (LineEndKind(r) != LINE_END_NONE && LineEndKind(r) != LINE_END_PIECE) counts.LineEnds++;
    }
    if (waiting) SetDocumentMouseCursor(doc);
    if (imeWasOpen > 0) SetDocumentImeOpen(doc, 1);
    ClearStatusMessage();

    // After Escape the counts reached so far are still shown, except for a whole document that is
    // not fully loaded.
    if (!doc->FullyLoaded && !selected) return;
    char* report = static_cast<char*>(AllocZeroed(REPORT_SIZE));
    if (!report) return;
    FormatTextClassReport(counts, report, REPORT_SIZE);
    RunDialogParam(FileInformationDlgProc, IDD_FILEINFO, FrameWindow, LPARAM(report));
    FreeZeroed(report);
}

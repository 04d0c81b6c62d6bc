// Headline tests and the caption/bracket search: the next or previous line
// that opens a block or a section in the document's language, or a heading
// line of plain text.  The single-line recognisers of the outlines decide.
#include "search/lists/headline.h"

#include <cctype>
#include <cstring>

#include "common/wstr.h"
#include "display/heading.h"
#include "display/services.h"
#include "editing/services.h"
#include "search/lists/builder.h"
#include "search/lists/threads.h"
#include "search/services.h"
#include "textstore/rows.h"
#include "textstore/swapfile.h"

// Tests whether one line opens a block, a section or a heading under the rules of the document's
// Language, and moves the cursor to the nearest such line below or above it. The bracket commands
// run the two search loops directly; the caption commands run the same loops with Language
// switched to 0 for the duration. Each loop steps an iterator and a line number together, asks the
// line test about each record and polls for Esc now and then. A match sets the search-found flag
// and moves the cursor; a loop that ends without one leaves a status message.
[[maybe_unused]] static const char Version[] = "@(#)headline.cpp version=2";

// Lowers the text but not the word, so the word must be given in lower case. The length test comes
// first because the text is read by length, not up to a NUL.
static bool BeginsNoCase(const char* text, int length, const char* word)
{
    int n = int(std::strlen(word));
    if (length < n) return false;
    for (int i = 0; i < n; i++)
        if (std::tolower(uint8_t(text[i])) != word[i]) return false;
    return true;
}

int16_t IsHeadlineLine(Document* doc, const char* text, int16_t length)
{
    // The searches narrow the length to 16 bits, so a line of 40000 bytes arrives as -25536 and is
    // tested as an empty one.
    if (length < 0) length = 0;
    switch (doc->Language) {
    case 0: return GetHeadingKind(doc, text, length) >= 0;
    case 2: {
        char buffer[256];
        int n = 0;
        // IsAsmProcLine takes no length, so the line is copied and terminated. The copy stops at
        // 250 bytes without splitting a double-byte character: with 249 bytes taken, a two-byte
        // step would make 251, so it ends at 249.
        while (n < length) {
            int step = IsLeadByte(uint8_t(text[n])) && n + 1 < length ? 2 : 1;
            if (n + step > 250) break;
            n += step;
        }
        std::memcpy(buffer, text, size_t(n));
        buffer[n] = 0;
        return int16_t(IsAsmProcLine(buffer));
    }
    case 3: return length >= 6 && (std::strncmp(text, ".topic", 6) == 0 || std::strncmp(text, ".popup", 6) == 0);
    case 4:
        for (const char* word : {"sub", "proc", "function"}) {
            int n = int(std::strlen(word));
            // The first word that fits decides. "subtotal" begins with "sub" but has 't' at index
            // 3, so the answer is 0, and a bare "sub" fails too because a blank must follow.
            if (BeginsNoCase(text, length, word)) return length > n && (text[n] == ' ' || text[n] == '\t');
        }
        return 0;
    case 5: return ParseNiftyLine(text, length, -1) != 0;
    case 6: return length != 0 && text[0] == '[';
    case 7: return ParsePcvanLine(text, length, -1) != 0;
    case 8: return ParseMailHeaderLine(text, length, -1, 0) != 0;
    case 9: return BeginsNoCase(text, length, "procedure") || BeginsNoCase(text, length, "function");
    default: return length != 0 && text[0] == '{';
    }
}

void ReportHeadlineNotFound(Document* doc, int16_t downward)
{
    const char* prefix = "";
    switch (doc->Language) {
    case 0: prefix = "見出し が"; break;
    case 1: prefix = "{ が"; break;
    case 2: prefix = "PROC が"; break;
    case 4: prefix = "SUB または FUNCTION が"; break;
    case 5:
    case 7: prefix = "発言が"; break;
    case 6: prefix = "セクションが"; break;
    case 8: prefix = "Subjectが"; break;
    case 9: prefix = "procedure または function が"; break;
    default: break;
    }
    SetStatusMessageF("%s見つかりません%s", prefix, downward ? "↓" : "↑");
}

namespace {

// The wait cursor and the closed input method of a long search.
struct LongSearch {
    Document* Doc;
    bool Waiting = false, ImeClosed = false, ImeWasOpen = false;
    int Count = 0;
    // On every 202nd line: false when Esc ends the search.
    bool Poll(int32_t line)
    {
        // Count values 0 to 200 return at once, so a search that ends within 201 lines touches
        // neither the pointer nor the input method.
        if (Count++ <= 200) return true;
        Count = 0;
        if (IsEscapePressed()) return false;
        ShowSearchProgress(Doc, line);
        if (!Waiting) {
            ShowMousePointer(1);
            SetCursor(LoadCursor(0, IDC_WAIT));
            Waiting = true;
        }
        // The input method's state is read once, at the first closing; a second reading would find
        // it already closed and End would not reopen it.
        if (!ImeClosed) {
            ImeWasOpen = SetDocumentImeOpen(Doc, 0) != 0;
            ImeClosed = true;
        }
        return true;
    }
    void End()
    {
        // Undoes just what Poll did, so it can be called after a search of any length.
        if (Waiting) SetDocumentMouseCursor(Doc);
        if (ImeClosed && ImeWasOpen) SetDocumentImeOpen(Doc, 1);
    }
};

}  // namespace

static void Found(Document* doc, int32_t line)
{
    GotoLineColumn(doc, line, 0, 0x11);
    SetSearchFound(1);
}

static void SearchDown(Document* doc)
{
    SetSearchFound(0);
    if (!doc) return;
    // Starting one line past the cursor's line lets a repeated command go on from a headline
    // instead of finding it again.
    int32_t line = RowToLine(doc, doc->CursorRow) + 1;
    LongSearch search{doc};
    bool found = false;
    LineIter it;
    for (LineRecord* rec = LineIterBegin(doc, line, &it); rec; rec = LineIterNext(&it), line++) {
        // Swap trouble and Esc both leave found at false, so they end in the same message as
        // reaching the end of the document.
        if (SwapSpaceWarning || SwapErrorPending) break;
        if (!search.Poll(line)) break;
        if (IsHeadlineLine(doc, LineText(rec), int16_t(LineLength(rec)))) {
            found = true;
            break;
        }
    }
    search.End();
    if (found) Found(doc, line);
    else ReportHeadlineNotFound(doc, 1);
}

static void SearchUp(Document* doc)
{
    SetSearchFound(0);
    if (!doc || doc->CursorRow == 0) return;
    int32_t line = RowToLine(doc, doc->CursorRow) - 1;
    LongSearch search{doc};
    bool found = false;
    LineIter it;
    // A cursor on a wrapped row of the first line has a nonzero row but gives line -1; the
    // iterator is then not started and the search reports nothing found.
    for (LineRecord* rec = line >= 0 ? LineIterBeginBack(doc, line, &it) : nullptr; rec;
         rec = LineIterPrev(&it), line--) {
        if (SwapSpaceWarning || SwapErrorPending) break;
        if (!search.Poll(line)) break;
        if (IsHeadlineLine(doc, LineText(rec), int16_t(LineLength(rec)))) {
            found = true;
            break;
        }
        if (line == 0) break;
    }
    search.End();
    if (found) Found(doc, line);
    else ReportHeadlineNotFound(doc, 0);
}

// The caption commands search with plain-text rules whatever the language.
static void WithPlainText(Document* doc, void (*search)(Document*))
{
    if (!doc) return;
    // Language belongs to the document, so it must be put back after the search. The switch also
    // covers the failure message, which therefore speaks of headings.
    uint8_t saved = doc->Language;
    doc->Language = 0;
    search(doc);
    doc->Language = saved;
}

void SearchBracketDown(Document* doc) { SearchDown(doc); }
void SearchBracketUp(Document* doc) { SearchUp(doc); }
void SearchCaptionDown(Document* doc) { WithPlainText(doc, SearchDown); }
void SearchCaptionUp(Document* doc) { WithPlainText(doc, SearchUp); }

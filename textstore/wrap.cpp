// Line wrapping and the line-breaking rules.  WrapLine is the one engine:
// mode 0 counts the rows of a text, mode 1 gives the byte length of its
// first row.  A row never ends inside a double-byte character or a 0xFF
// escape pair, and never ends empty while text is left (a character wider
// than the whole row stays on a row of its own).
//
// The installed line-breaking sets are program-wide copies; the quote marks
// are the working list of the settings (QuoteMarks).
#include "textstore/wrap.h"

#include <cstring>

#include "common/wstr.h"
#include "display/services.h"
#include "textstore/settings.h"

[[maybe_unused]] static const char Version[] = "@(#)wrap.cpp version=1";

const char DEFAULT_TOP_KINSOKU[] =
    "、。，．？！）〕］｝〉》」』】､｡,.?!)]}｣ﾞﾟ";
const char DEFAULT_BOTTOM_KINSOKU[] = "（〔［｛〈《「『【([{｢";

// The sets are Shift-JIS strings; a setting line is at most this long.
static constexpr int KINSOKU_SET_SIZE = 512;
static char StartSetBuffer[KINSOKU_SET_SIZE];
static char EndSetBuffer[KINSOKU_SET_SIZE];
static const char* StartSet;  // null: no set installed
static const char* EndSet;


struct MailHeaderName {
    uint8_t Length;
    char Name[12];
};
static constexpr MailHeaderName MAIL_HEADERS[10] = {
    {7, "Subject"}, {10, "Message-ID"}, {11, "In-Reply-To"}, {10, "References"},
    {2, "To"},      {2, "Cc"},          {3, "Bcc"},          {8, "Reply-To"},
    {9, "Errors-To"}, {6, "Sender"},
};

static bool IsAsciiLetter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
static bool IsAsciiDigit(uint8_t c) { return c >= '0' && c <= '9'; }
static bool IsAsciiAlnum(uint8_t c) { return IsAsciiLetter(c) || IsAsciiDigit(c); }
static bool IsPrintableAscii(uint8_t c) { return c >= 0x21 && c <= 0x7F; }
static bool IsLatin1Letter(uint8_t c) { return c >= 0xC0 && c != 0xD7 && c != 0xF7; }
static char FoldCase(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

static void CopySet(char* buffer, const char* text)
{
    std::strncpy(buffer, text, KINSOKU_SET_SIZE - 1);
    buffer[KINSOKU_SET_SIZE - 1] = 0;
    StrTruncateDbcs(buffer, KINSOKU_SET_SIZE - 1);
}

void SetKinsokuChars(const char* lineStart, const char* lineEnd)
{
    // Without a string, the [Mode] settings; an empty setting means its default.
    if (!lineStart) lineStart = CommonSettings.TopKinsoku[0] ? CommonSettings.TopKinsoku : DEFAULT_TOP_KINSOKU;
    if (!lineEnd) lineEnd = CommonSettings.BottomKinsoku[0] ? CommonSettings.BottomKinsoku : DEFAULT_BOTTOM_KINSOKU;
    CopySet(StartSetBuffer, lineStart);
    CopySet(EndSetBuffer, lineEnd);
    StartSet = StartSetBuffer;
    EndSet = EndSetBuffer;
}

void FreeKinsokuChars()
{
    StartSet = nullptr;
    EndSet = nullptr;
}

// Whether the character at p, of which avail bytes may be read, is in set.
static int InSet(const char* set, const char* p, int avail)
{
    if (!set || avail <= 0) return 0;
    uint8_t first = uint8_t(p[0]);
    if (IsAsciiAlnum(first)) return 0;
    if (!std::strchr(set, char(first)) || !first) return 0;
    bool dbcs = IsLeadByte(first) && avail > 1 && p[1];
    for (const char* s = set; *s;) {
        bool sDbcs = IsLeadByte(uint8_t(*s)) && s[1];
        if (sDbcs == dbcs && s[0] == p[0] && (!dbcs || s[1] == p[1])) return 1;
        s += sDbcs ? 2 : 1;
    }
    return 0;
}

int IsLineStartForbidden(const char* p) { return InSet(StartSet, p, 2); }
int IsLineEndForbidden(const char* p) { return InSet(EndSet, p, 2); }

int IsMailHeaderLine(const char* text, int length)
{
    int scan = length < 20 ? length : 20;
    const void* colon = scan > 0 ? std::memchr(text, ':', size_t(scan)) : nullptr;
    if (!colon) return 0;
    int n = int(static_cast<const char*>(colon) - text);
    for (const MailHeaderName& h : MAIL_HEADERS) {
        if (h.Length != n) continue;
        int i = 0;
        while (i < n && FoldCase(text[i]) == FoldCase(h.Name[i])) i++;
        if (i == n) return 1;
    }
    return 0;
}

int IsQuoteOrHeaderLine(const Document* doc, const char* text, int length, int checkHeaders)
{
    if (length <= 0) return 0;
    const uint8_t* t = reinterpret_cast<const uint8_t*>(text);
    if (checkHeaders && doc->NotFmtHdr && IsAsciiLetter(t[0]) && IsMailHeaderLine(text, length))
        return 1;
    for (const char* q : QuoteMarks) {
        if (!q[0] || text[0] != q[0]) continue;
        if (!IsLeadByte(t[0])) return 1;
        if (length >= 2 && text[1] == q[1]) return 1;
    }
    if (!doc->QuoteName) return 0;
    int scan = length < 20 ? length : 20;
    const void* gt = std::memchr(text, '>', size_t(scan));
    if (!gt) return 0;
    int n = int(static_cast<const char*>(gt) - text);
    if (n == 0 || text[n - 1] == '-' || text[n - 1] == '=') return 0;
    for (int i = 0; i < n;) {
        uint8_t c = t[i];
        if (IsLeadByte(c) && i + 1 < n) {
            unsigned code = unsigned(c) << 8 | t[i + 1];
            if (code >= 0x8140 && code <= 0x81FC) return 0;
            i += 2;
            continue;
        }
        if (c == ' ' || c == '<' || c == '"') return 0;
        i++;
    }
    return 1;
}

int CountLineRows(Document* doc, const char* text, int length, int32_t firstRow)
{
    return WrapLine(doc, text, length, WRAP_COUNT_ROWS, WRAP_WHOLE_LINE, firstRow);
}

int NextRowLength(Document* doc, const char* text, int length, const LineRecord* line,
                  int32_t row)
{
    return WrapLine(doc, text, length, WRAP_ROW_LENGTH, line, row);
}

int NextRowLengthKinsoku(Document* doc, const char* text, int length, const char* lineStart,
                         const char* lineEnd, int32_t row)
{
    const char* savedStart = StartSet;
    const char* savedEnd = EndSet;
    StartSet = lineStart;
    EndSet = lineEnd;
    int n = WrapLine(doc, text, length, WRAP_ROW_LENGTH, nullptr, row);
    StartSet = savedStart;
    EndSet = savedEnd;
    return n;
}

// Bytes of the character at t (2 for a double-byte character or an escape
// pair that is whole within the text).
static int CharBytes(const uint8_t* text, int t, int length, bool escapes)
{
    uint8_t c = text[t];
    return ((IsLeadByte(c) || (c == 0xFF && escapes)) && t + 1 < length) ? 2 : 1;
}

// The break after walking the line-end zone [from, to]: just after the last
// character that may end a row, or from when none may.
static int WalkLineEndZone(const uint8_t* text, int from, int to, int length, bool escapes)
{
    int brk = from;
    for (int p = from; p <= to && p < length;) {
        int w = CharBytes(text, p, length, escapes);
        if (!InSet(EndSet, reinterpret_cast<const char*>(text + p), length - p)) brk = p + w;
        p += w;
    }
    return brk;
}

// Whether breaking after t would cut a word.
static bool CutsWord(const Document* doc, const uint8_t* text, int t, int length)
{
    uint8_t a = text[t], b = text[t + 1];
    if (doc->WordwrapAll && IsPrintableAscii(a) && IsPrintableAscii(b)) return true;
    if (a == '\'' && t > 0 && IsAsciiLetter(text[t - 1]) && IsAsciiLetter(b)) return true;
    if (IsAsciiAlnum(a) && IsAsciiAlnum(b)) return true;
    if (IsAsciiLetter(a) && b == '\'' && t + 2 < length && IsAsciiLetter(text[t + 2])) return true;
    if (!DoubleByteMode() && (IsAsciiAlnum(a) || IsLatin1Letter(a))
        && (IsAsciiAlnum(b) || IsLatin1Letter(b)))
        return true;
    return false;
}

// Byte k continues the word when searching back for a break.
static bool ContinuesWord(const Document* doc, const uint8_t* text, int k)
{
    uint8_t c = text[k];
    if (c == '\'' && k > 0 && IsAsciiLetter(text[k - 1])) return true;
    if (doc->WordwrapAll && IsPrintableAscii(c)) return true;
    if (IsAsciiAlnum(c)) return true;
    if (!DoubleByteMode() && IsLatin1Letter(c)) return true;
    return false;
}

// The first byte of the character that holds position p of a row that
// starts at rowStart.
static int CharStartAt(const uint8_t* text, int rowStart, int p, int length, bool escapes)
{
    int s = rowStart;
    while (s < p) {
        int w = CharBytes(text, s, length, escapes);
        if (s + w > p) return s;
        s += w;
    }
    return s;
}

// The walk of WrapLine for fixed pitch without tabs, stepped or article
// widths, word wrap or line-breaking rules: every byte is one column, so a
// row starting at s overflows at the character holding byte s + limit, and
// that character moves to the next row.  It is found without walking the row:
// the byte after the last single-byte-only byte before it starts a character
// (whatever that byte was, what follows it does), and from there on every
// byte starts a pair.
static int WrapFixedPlain(const uint8_t* text, int length, int mode, int limit, bool hangLineEnd,
                          bool escapes)
{
    auto pairs = [&](uint8_t c) { return IsLeadByte(c) || (c == 0xFF && escapes); };
    int rowIndex = 1;
    int s = 0;
    while (s < length) {
        if (length - s <= limit) break;
        int p = s + limit;
        int q = p - 1;
        while (q >= s && pairs(text[q])) q--;
        int start = ((p - (q + 1)) % 2 == 0) ? p : p - 1;
        int t = start > s ? start - 1 : start + CharBytes(text, start, length, escapes) - 1;
        if (hangLineEnd && t == length - 1) return mode == WRAP_ROW_LENGTH ? length : rowIndex;
        rowIndex++;
        if (mode == WRAP_ROW_LENGTH) return t + 1;
        if (t + 1 >= length) return hangLineEnd ? rowIndex - 1 : rowIndex;
        s = t + 1;
    }
    if (mode == WRAP_ROW_LENGTH) return length;
    if (!hangLineEnd && length - s >= limit) rowIndex++;
    return rowIndex;
}

int WrapLine(Document* doc, const char* textIn, int length, int mode, const LineRecord* line,
             int32_t row)
{
    const uint8_t* text = reinterpret_cast<const uint8_t*>(textIn);
    const bool fixed = doc->FixedPitch != 0;
    const bool escapes = DoubleByteMode();
    const int tab = doc->TabStop ? doc->TabStop : 1;
    const int charWidth = doc->CharWidth ? doc->CharWidth : 1;
    int columns = 0;
    long pixels = 0;
    int rowIndex = 1;
    int columnLimit = doc->Width;
    auto pixelLimit = [&] { return doc->CharHeight ? long(columnLimit) * charWidth : long(columnLimit); };
    int halfMark = -1;
    int lastDbcsEnd = -1;
    int hang = 0;
    int zoneStart = -1;
    bool quoted = false;
    bool hangLineEnd = doc->ReturnKinsoku != 0;

    int formatWidth = doc->FormatWidth;
    if (doc->Width <= formatWidth) formatWidth = doc->Width - 1;
    if (formatWidth < 20) formatWidth = 20;

    if ((doc->MailText || doc->ArticleFormat) && line && doc->BufferKind == BUFFER_KIND_DOCUMENT) {
        const char* lineText = line == WRAP_WHOLE_LINE ? textIn : LineText(line);
        int lineLength = line == WRAP_WHOLE_LINE ? length : LineLength(line);
        quoted = IsQuoteOrHeaderLine(doc, lineText, lineLength, 1);
        if (!quoted) columnLimit = formatWidth;
        if (!doc->MailText) columnLimit = doc->Width;
        if (!quoted && doc->ArticleFormat) {
            int indent = GetLineHangingIndent(doc, lineText, lineLength);
            if (indent >= 1) {
                columnLimit -= doc->RIndent;
                if (columnLimit < 20) columnLimit = 20;
                if (line != WRAP_WHOLE_LINE && textIn != lineText) columnLimit -= indent;
            }
        }
        if (line == WRAP_WHOLE_LINE && columnLimit < 20) columnLimit = 20;
        hangLineEnd = true;
    }
    const bool startRule = doc->TopKinsoku && doc->cntTopKinsoku;
    const bool endRule = doc->BottomKinsoku && doc->cntBottomKinsoku;
    SelectMeasureFont(doc);
    const int baseLimit = columnLimit;

    // Fixed pitch, no tab and no stepped widths: every byte is one column, so
    // the walk below reaches columns == length without ever overflowing when
    // the line is no longer than the row.  Most lines of a file take this.
    if (fixed && !doc->Dangake && (length <= 0 || !std::memchr(textIn, '\t', size_t(length)))) {
        if (length <= columnLimit) {
            if (mode == WRAP_ROW_LENGTH) return length;
            int columnsAtEnd = length > 0 ? length : 0;
            return (!hangLineEnd && columnsAtEnd >= columnLimit) ? 2 : 1;
        }
        if (columnLimit >= 0 && !doc->Wordwrap && !startRule && !endRule && !doc->ArticleFormat)
            return WrapFixedPlain(text, length, mode, columnLimit, hangLineEnd, escapes);
    }

    bool rowSet = false;
    int rowStart = 0;
    int previousStart = 0;
    int currentStart = 0;
    for (int t = 0; t < length; t++) {
        if (doc->Dangake && !rowSet) {
            doc->MailTextNeedCr = 0;
            doc->ArticleFormat = 0;
            columnLimit = baseLimit;
            for (const DangakeStep& step : doc->DangakeSteps) {
                if (!step.RowLimit) break;
                if (uint32_t(row + uint32_t(rowIndex) - 1) < step.RowLimit) {
                    columnLimit = step.Width < 20 ? 20 : step.Width;
                    break;
                }
            }
            rowSet = true;
        }
        if (mode == WRAP_COUNT_ROWS && doc->ArticleFormat && !rowSet && rowIndex > 1) {
            if (!quoted) {
                int indent = GetLineHangingIndent(doc, textIn, length);
                if (indent >= 1) columnLimit = baseLimit - indent;
            }
            rowSet = true;
        }
        uint8_t c = text[t];
        if (doc->Wordwrap && halfMark < 0) {
            if (fixed ? columns >= columnLimit / 2 : pixels >= pixelLimit() / 2) halfMark = t;
        }
        previousStart = currentStart;
        currentStart = t;
        if (endRule && zoneStart < 0) {
            if (fixed) {
                int zone = columnLimit - 2 * doc->cntBottomKinsoku - (IsLeadByte(c) ? 1 : 0);
                if (columns >= zone) zoneStart = t;
            } else if (pixels >= pixelLimit() - 2L * doc->cntBottomKinsoku * charWidth) {
                zoneStart = t;
            }
        }

        if (c == '\t') {
            columns = (columns / tab + 1) * tab;
            if (!fixed) {
                long step = long(charWidth) * tab;
                pixels = (pixels / step + 1) * step;
            }
        } else if (CharBytes(text, t, length, escapes) == 2) {
            columns += 2;
            if (!fixed) pixels += GetTextPixelWidth(doc, textIn + t, 2);
            t++;
            lastDbcsEnd = t + 1;
        } else {
            columns++;
            if (!fixed) pixels += GetTextPixelWidth(doc, textIn + t, 1);
        }

        if (fixed ? columns <= columnLimit : pixels <= pixelLimit()) continue;

        // The row overflows.
        if (hang == 0 && currentStart > rowStart) {
            t = currentStart - 1;
            currentStart = previousStart;
        }
        if (hangLineEnd && t == length - 1) {
            if (mode == WRAP_ROW_LENGTH) return length;
            return rowIndex;
        }
        if (startRule && hang < 2 * doc->cntTopKinsoku && t != length - 1
            && InSet(StartSet, textIn + t + 1, length - t - 1)) {
            hang += CharBytes(text, t + 1, length, escapes);
            continue;
        }

        rowIndex++;
        columns = 0;
        pixels = 0;
        hang = 0;
        if (endRule && zoneStart >= 0 && InSet(EndSet, textIn + currentStart, length - currentStart)) {
            int brk = WalkLineEndZone(text, zoneStart, t, length, escapes);
            if (brk > rowStart) t = brk - 1;
        } else if (doc->Wordwrap && lastDbcsEnd <= t && t < length - 1 && halfMark >= 0
                   && CutsWord(doc, text, t, length)) {
            int k = t;
            bool found = false;
            for (; k >= halfMark && k >= rowStart; k--) {
                if (k < lastDbcsEnd || !ContinuesWord(doc, text, k)) {
                    found = true;
                    break;
                }
            }
            if (found) {
                t = k;
                if (endRule) {
                    int from = t + 1 - 2 * doc->cntBottomKinsoku;
                    if (from < rowStart) from = rowStart;
                    if (CharStartAt(text, rowStart, from, length, escapes) != from) from++;
                    int brk = WalkLineEndZone(text, from, t, length, escapes);
                    if (brk > rowStart) t = brk - 1;
                }
            }
        }
        if (mode == WRAP_ROW_LENGTH) return t + 1;
        // A row that was full to the last byte (only a character wider than
        // the row does this): what follows is at most the line end's row.
        if (t + 1 >= length) return (!hangLineEnd && fixed) ? rowIndex : rowIndex - 1;
        halfMark = -1;
        zoneStart = -1;
        rowSet = false;
        rowStart = t + 1;
        currentStart = previousStart = rowStart;
    }
    if (mode == WRAP_ROW_LENGTH) return length;
    if (!hangLineEnd && fixed && columns >= columnLimit) rowIndex++;
    return rowIndex;
}

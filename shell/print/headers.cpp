// Header and footer text: the %-escapes and their table.
#include "shell/print/headers.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/wstr.h"
#include "shell/print/formats.h"
#include "textstore/document.h"
#include "win.h"

// Turns %-escapes in header and footer text into dates, times, file names and page numbers, and
// draws the result on a page. ExpandEscapeChar renders one escape from shared records; ExpandInto
// runs it over a whole text and keeps to the length limit. The clock is read only by
// TakeCurrentDateTime, so date and time must be taken before a text is expanded, and the line
// numbers and page count set beforehand. One table of escapes feeds the list box, the popup menu
// and the hints.
[[maybe_unused]] static const char Version[] = "@(#)headers.cpp version=1";

// Order and group numbers both count: a menu item's id is firstId plus the index here, and the
// group selects the submenu. 'L' occurs twice, so a search by character finds the page entry, not
// the cursor one.
const EscapeEntry EscapeEntries[ESCAPE_ENTRY_COUNT] = {
    {'x', 0, "日付 97/ 5/10"},
    {'y', 0, "西暦（下２桁） 97"},
    {'Y', 0, "西暦 1997"},
    {'b', 0, "月（省略形） Jan～Dec"},
    {'B', 0, "月 January～December"},
    {'m', 0, "月  1～12"},
    {'d', 0, "日付  1～31"},
    {'a', 0, "曜日（省略形） Sun～Sat"},
    {'A', 0, "曜日 Sunday～Saturday"},
    {'w', 0, "曜日 日～土"},
    {'X', 1, "時刻（24時間） 23:59:00"},
    {'r', 1, "時刻（12時間） 10:12:30 AM"},
    {'H', 1, "時刻（24時間） 00～23"},
    {'I', 1, "時刻（12時間） 01～12"},
    {'p', 1, "AM または PM"},
    {'M', 1, "分 00～59"},
    {'S', 1, "秒 00～59"},
    {'f', 2, "ファイル名"},
    {'F', 2, "ディレクトリ付きのファイル名"},
    {'z', 2, "ファイルの日付 97/ 5/10"},
    {'Z', 2, "ファイルの時刻 23:59:00"},
    {'l', 3, "ページ内の開始行番号"},
    {'L', 3, "ページ内の終了行番号"},
    {'P', 3, "ページ番号"},
    {'Q', 3, "総ページ数"},
    {'L', 4, "カーソルを１つ左へ"},
    {'t', 4, "タブ"},
    {'n', 4, "改行"},
    {'!', 4, "メニューの区切り"},
};

// Full names only; the short forms %a and %b print the first three letters.
static const char WeekdayNames[7][10] = {"Sunday", "Monday", "Tuesday", "Wednesday",
                                         "Thursday", "Friday", "Saturday"};
static const char MonthNames[12][10] = {"January", "February", "March", "April",
                                        "May", "June", "July", "August",
                                        "September", "October", "November", "December"};
static const char* const JapaneseWeekdays[7] = {"日", "月", "火", "水", "木", "金", "土"};

// Day, month, year, weekday with Sunday as 0: 1 January 1980 was a Tuesday, hence the 2.
EscapeDateRecord EscapeDate = {1, 1, 1980, 2};
EscapeTimeRecord EscapeTime = {};
Document* EscapeDocument = nullptr;
int32_t PageFirstLineNumber = 0;
int32_t PageLastLineNumber = 0;
int16_t PrintPageCount = -1;

// Takes one snapshot; texts expanded until the next call show the same moment, however long the
// pages take.
void TakeCurrentDateTime()
{
    _dosdate_t d;
    _dostime_t t;
    _dos_getdate(&d);
    _dos_gettime(&t);
    EscapeDate = {d.day, d.month, d.year, d.dayofweek};
    EscapeTime = {t.hour, t.minute, t.second, t.hsecond};
}

void TakeFileDateTime(Document* doc, FileDateTimeRecord* out)
{
    // Clears the seven year bits, which ExpandEscapeChar reads as "no file date". They stay clear
    // for an untitled document or a file that is not found, and %z and %Z then give empty text.
    out->Date &= 0x1FF;
    if (!doc || !doc->Pathname || std::strcmp(doc->Pathname, UNTITLED_PATH) == 0) return;
    find_t found;
    if (_dos_findfirst(doc->Pathname, 0x27, &found) == 0) {
        out->Time = found.wr_time;
        out->Date = found.wr_date;
    }
    _dos_findclose(&found);
}

// Searching byte by byte works in Shift-JIS, as '/' is never the second byte of a character. A
// path without a slash is returned whole.
static const char* FileNamePart(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// Returns 1 for a known escape, even if its text is empty, and 0 with out empty for any other. out
// must hold ESCAPE_TEXT_SIZE bytes; longer text is cut by snprintf. Without pageContext the page
// escapes and '%' are refused.
int ExpandEscapeChar(Document* doc, char* out, char c, int pageContext,
                     const FileDateTimeRecord* fileTime, unsigned page, int zeroPad)
{
    out[0] = '\0';
    if (!pageContext && (c == '%' || c == 'L' || c == 'P' || c == 'Q' || c == 'l')) return 0;
    const EscapeDateRecord& d = EscapeDate;
    const EscapeTimeRecord& t = EscapeTime;
    // Hours 0 and 12 both give 12, and 13 gives 1.
    unsigned hour12 = t.Hour % 12 ? t.Hour % 12 : 12;
    const char* ampm = t.Hour < 12 ? "AM" : "PM";
    // Both are forced into the range of the name tables, so an odd date record cannot index past
    // them.
    unsigned weekday = d.Weekday % 7, month = d.Month >= 1 && d.Month <= 12 ? d.Month - 1 : 0;
    bool fileDate = fileTime && (fileTime->Date >> 9) != 0;
    const char* path = doc && doc->Pathname ? doc->Pathname : "";
    const int n = ESCAPE_TEXT_SIZE;
    switch (c) {
    case '%': std::snprintf(out, n, "%%"); break;
    case 'A': std::snprintf(out, n, "%s", WeekdayNames[weekday]); break;
    case 'B': std::snprintf(out, n, "%s", MonthNames[month]); break;
    case 'F': std::snprintf(out, n, "%s", path); break;
    case 'H': std::snprintf(out, n, "%02u", unsigned(t.Hour)); break;
    case 'I': std::snprintf(out, n, "%02u", hour12); break;
    case 'L': std::snprintf(out, n, "%lu", static_cast<unsigned long>(uint32_t(PageLastLineNumber))); break;
    case 'M': std::snprintf(out, n, "%02u", unsigned(t.Minute)); break;
    case 'P': std::snprintf(out, n, "%u", page); break;
    case 'Q':
        if (PrintPageCount < 0) std::snprintf(out, n, "???");
        else std::snprintf(out, n, "%u", unsigned(PrintPageCount));
        break;
    case 'S': std::snprintf(out, n, "%02u", unsigned(t.Second)); break;
    case 'X': std::snprintf(out, n, "%02u:%02u:%02u", unsigned(t.Hour), unsigned(t.Minute), unsigned(t.Second)); break;
    case 'Y': std::snprintf(out, n, "%4u", unsigned(d.Year)); break;
    case 'Z':
        // The packed DOS time has the hour in the top five bits, then six bits of minutes and five
        // of seconds halved: 0xBF7D gives 23:59:58.
        if (fileDate)
            std::snprintf(out, n, "%02u:%02u:%02u", unsigned(fileTime->Time >> 11),
                          unsigned((fileTime->Time >> 5) & 63), unsigned((fileTime->Time & 31) * 2));
        break;
    case 'a': std::snprintf(out, n, "%.3s", WeekdayNames[weekday]); break;
    case 'b': std::snprintf(out, n, "%.3s", MonthNames[month]); break;
    case 'd': std::snprintf(out, n, "%2u", unsigned(d.Day)); break;
    case 'f': std::snprintf(out, n, "%s", FileNamePart(path)); break;
    case 'l': std::snprintf(out, n, "%lu", static_cast<unsigned long>(uint32_t(PageFirstLineNumber))); break;
    case 'm': std::snprintf(out, n, "%2u", unsigned(d.Month)); break;
    case 'p': std::snprintf(out, n, "%s", ampm); break;
    case 'r':
        std::snprintf(out, n, "%02u:%02u:%02u %s", hour12, unsigned(t.Minute), unsigned(t.Second), ampm);
        break;
    case 'w': std::snprintf(out, n, "%s", JapaneseWeekdays[weekday]); break;
    case 'x':
        std::snprintf(out, n, "%2u/%2u/%2u", unsigned(d.Year % 100), unsigned(d.Month), unsigned(d.Day));
        break;
    case 'y': std::snprintf(out, n, "%02u", unsigned(d.Year % 100)); break;
    case 'z':
        // The packed DOS date counts years from 1980: a year field of 17 gives 97, and 25 gives
        // 105, printed as 5 after the remainder.
        if (fileDate)
            std::snprintf(out, n, "%2u/%2u/%2u", unsigned((((fileTime->Date >> 9) & 127) + 80) % 100),
                          unsigned((fileTime->Date >> 5) & 15), unsigned(fileTime->Date & 31));
        break;
    default: return 0;
    }
    // These four formats pad with spaces; "%0x" turns "97/ 5/10" into "97/05/10". The other
    // numeric escapes have no use for the flag.
    if (zeroPad && (c == 'd' || c == 'm' || c == 'x' || c == 'z'))
        for (char* p = out; *p; ++p)
            if (*p == ' ') *p = '0';
    return 1;
}

// Expands text into out, writing at most limit bytes and never half a
// double-byte character: the stop is tested before each piece is written.
static void ExpandInto(Document* doc, char* out, size_t limit, const char* text, unsigned page,
                       const FileDateTimeRecord* fileTime)
{
    // The length written so far, without the terminator; out therefore needs limit + 1 bytes.
    size_t length = 0;
    char piece[ESCAPE_TEXT_SIZE];
    const uint8_t* p = reinterpret_cast<const uint8_t*>(text);
    while (*p) {
        size_t n;
        const char* from;
        // Both bytes of a character travel as one piece, so the limit cannot split them. A lead
        // byte at the very end of the text is copied alone.
        if (IsLeadByte(*p) && p[1]) {
            from = reinterpret_cast<const char*>(p);
            n = 2;
            p += 2;
        } else if (*p == '%' && p[1]) {
            // In "%0d" the zero is a flag and 'd' the escape, three bytes in all. In a final "%0"
            // nothing follows, so '0' itself is taken as the escape character.
            int zero = p[1] == '0' && p[2];
            char c = char(p[1 + zero]);
            p += 2 + zero;
            if (ExpandEscapeChar(doc, piece, c, 1, fileTime, page, zero)) {
                from = piece;
                n = std::strlen(piece);
            } else {
                // An unknown escape loses its '%' and keeps its character: "%k" prints "k". If
                // that character is double-byte, its second byte is fetched as well.
                piece[0] = c;
                from = piece;
                n = 1;
                if (IsLeadByte(uint8_t(c)) && *p) {
                    piece[1] = char(*p++);
                    n = 2;
                }
            }
        } else {
            from = reinterpret_cast<const char*>(p++);
            n = 1;
        }
        if (length + n > limit) {
            // An escape's text is cut where it no longer fits, on a character boundary.
            if (from != piece) break;
            // With a limit of 128 and 125 bytes written, "23:59:00" has room for 3 bytes and ends
            // as "23:".
            size_t room = limit - length;
            std::memcpy(out + length, from, room);
            out[length + room] = '\0';
            StrTruncateDbcs(out + length, uint16_t(room));
            length += std::strlen(out + length);
            break;
        }
        std::memcpy(out + length, from, n);
        length += n;
    }
    out[length] = '\0';
}

// Works on EscapeDocument and looks up the file date anew for each text. out needs HEADER_STOP + 1
// bytes.
void ExpandEscapes(char* out, const char* text, unsigned page)
{
    FileDateTimeRecord fileTime = {0, 0};
    TakeFileDateTime(EscapeDocument, &fileTime);
    ExpandInto(EscapeDocument, out, HEADER_STOP, text, page, &fileTime);
}

void ExpandEscapeLine(Document* doc, char* text)
{
    FileDateTimeRecord fileTime = {0, 0};
    TakeFileDateTime(doc, &fileTime);
    // Expansion can outgrow the source while it is still being read, so it goes to a buffer of its
    // own. The caller's text must have room for 129 bytes.
    char expanded[129];
    ExpandInto(doc, expanded, 128, text, 1, &fileTime);
    std::memcpy(text, expanded, std::strlen(expanded) + 1);
}

// The reverse of the ids given out by BuildEscapeMenu: the caller subtracts firstId first. An
// index outside the table gives 0.
char EscapeCharOfMenuIndex(int index)
{
    return index >= 0 && index < ESCAPE_ENTRY_COUNT ? EscapeEntries[index].Char : 0;
}

// Has two uses: with a text it expands that in place and leaves the list alone; without one it
// fills the list with a current sample of each escape.
void FillEscapeList(Document* doc, HWND list, char* text)
{
    if (text) {
        ExpandEscapeLine(doc, text);
        return;
    }
    TakeCurrentDateTime();
    FileDateTimeRecord fileTime = {0, 0};
    TakeFileDateTime(doc, &fileTime);
    for (const EscapeEntry& e : EscapeEntries) {
        // Group 4 holds control characters that ExpandEscapeChar does not produce as such, so they
        // are left out.
        if (e.Group > 3) continue;
        char value[ESCAPE_TEXT_SIZE];
        ExpandEscapeChar(doc, value, e.Char, 1, &fileTime, 1, 0);
        char line[ESCAPE_TEXT_SIZE + 8];
        // EscapeHintOfListItem finds the escape again from the second character of this line, so
        // '%' and the letter must stay in front.
        std::snprintf(line, sizeof line, "%%%c:%s", e.Char, value);
        SendMessage(list, LB_ADDSTRING, 0, LPARAM(line));
    }
    SendMessage(list, LB_SETCURSEL, 0, 0);
    SendMessage(list, WM_SETFONT, WPARAM(GetStockObject(SYSTEM_FIXED_FONT)), 0);
}

// With a text it only expands that in place. Otherwise mode 0 offers '%' escapes without the
// control group, mode 1 '\' escapes without the page group, and other modes add nothing.
void BuildEscapeMenu(Document* doc, HMENU menu, char* text, int firstId, int mode)
{
    if (text) {
        ExpandEscapeLine(doc, text);
        return;
    }
    if (mode != 0 && mode != 1) return;
    TakeCurrentDateTime();
    static const char* const Groups[5] = {"日付", "時間", "ファイル", "ページ", "制御記号"};
    // A handle left at 0 marks a group without a submenu; the loop over the entries skips those.
    HMENU sub[5] = {};
    for (int g = 0; g < 5; ++g) {
        if ((mode == 0 && g == 4) || (mode == 1 && g == 3)) continue;
        sub[g] = CreatePopupMenu();
        AppendMenu(menu, MF_POPUP | MF_STRING, UINT(sub[g]), Groups[g]);
    }
    for (int i = 0; i < ESCAPE_ENTRY_COUNT; ++i) {
        const EscapeEntry& e = EscapeEntries[i];
        if (!sub[e.Group]) continue;
        char item[128];
        std::snprintf(item, sizeof item, "%c%c : %s", mode == 0 ? '%' : '\\', e.Char, e.Description);
        // The id counts through the whole table, skipped entries included: 'f' has index 17 and
        // gets firstId + 17 in both modes.
        AppendMenu(sub[e.Group], MF_STRING, UINT(firstId + i), item);
    }
}

void ShowEscapeMenuAtControl(HWND dialog, int control, int firstId, int mode)
{
    HMENU menu = CreatePopupMenu();
    if (!menu) return;
    BuildEscapeMenu(EscapeDocument, menu, nullptr, firstId, mode);
    RECT r{};
    GetWindowRect(GetDlgItem(dialog, control), &r);
    // Opens at the control's upper right corner. The choice reaches the dialog as WM_COMMAND;
    // destroying the menu afterwards takes its submenus along.
    TrackPopupMenu(menu, TPM_LEFTBUTTON, r.right, r.top, 0, dialog, nullptr);
    DestroyMenu(menu);
}

// out must hold 128 bytes and stays empty when nothing is selected or the line is no escape.
void EscapeHintOfListItem(HWND list, char* out)
{
    out[0] = '\0';
    int i = int(SendMessage(list, LB_GETCURSEL, 0, 0));
    if (i < 0) return;
    char line[ESCAPE_TEXT_SIZE + 8];
    // The length reported excludes the terminator, so a line of exactly the buffer's size is
    // already too long.
    if (SendMessage(list, LB_GETTEXTLEN, WPARAM(i), 0) >= LRESULT(sizeof line)) return;
    SendMessage(list, LB_GETTEXT, WPARAM(i), LPARAM(line));
    if (line[0] != '%') return;
    for (const EscapeEntry& e : EscapeEntries)
        if (e.Char == line[1]) {
            std::snprintf(out, 128, "%s", e.Description);
            return;
        }
}

// The length of text[0..n) without its last character.
static int CutLastCharacter(char* text, int n)
{
    int i = 0, last = 0;
    // Walks from the front, as only that tells a lead byte from a second byte. For one single-byte
    // and one double-byte character, last ends at 1 and one byte remains.
    while (i < n) {
        last = i;
        i += IsLeadByte(uint8_t(text[i])) && i + 1 < n ? 2 : 1;
    }
    text[last] = '\0';
    return last;
}

// The extent of a header text: the larger of its width and height, its
// height alone for a single byte; 100 when it cannot be measured.
static int Extent(HDC dc, const char* text, int n)
{
    SIZE s{};
    if (!GetTextExtentPoint(dc, text, n, &s)) return 100;
    return n == 1 ? int(s.cy) : int(std::max(s.cx, s.cy));
}

// Draws up to five items of the working format: two on the header line, two and the page number on
// the footer line. Without a font it draws outlines in their place. A nonzero *cancel stops it
// before the next item.
void DrawHeaderFooter(HDC dc, unsigned page, const HeaderFooterPlace& place, HFONT font, int charWidth,
                      int lineHeight, const int* cancel)
{
    const int room = place.Room;
    const PrintFormat& f = PrintFormatStore.Working;
    HGDIOBJ old = font ? SelectObject(dc, font) : 0;
    struct Item {
        const char* Text;
        int16_t Position;
        bool Footer;
    };
    char number[16];
    std::snprintf(number, sizeof number, "%u", page);
    const Item items[5] = {{f.Header1, f.HeaderPos1, false}, {f.Header2, f.HeaderPos2, false},
                           {f.Header3, f.HeaderPos3, true},  {f.Header4, f.HeaderPos4, true},
                           {number, f.PagePos, true}};
    // If this fails, the raw texts are drawn with their escapes unexpanded and untrimmed, since
    // only this buffer may be shortened.
    char* text = static_cast<char*>(std::malloc(HEADER_TEXT_SIZE));
    for (const Item& item : items) {
        if (cancel && *cancel) break;
        if (item.Position < 1 || item.Position > 3) continue;
        const char* shown = item.Text;
        if (text && &item != &items[4]) {
            ExpandEscapes(text, item.Text, page);
            shown = text;
        } else if (text) {
            std::snprintf(text, HEADER_TEXT_SIZE, "%s", item.Text);
            shown = text;
        }
        int n = int(std::strlen(shown));
        int extent = Extent(dc, shown, n);
        // Drops one character at a time until the text fits, giving up after 200; if nothing
        // remains the extent is 0.
        for (int tries = 0; n > 0 && extent > room && tries < 200 && shown == text; ++tries) {
            n = CutLastCharacter(text, n);
            extent = n ? Extent(dc, text, n) : 0;
        }
        // With room 600 and extent 200 the offsets are 0, 200 and 400. The lower bound of 0 keeps
        // a text that is still too wide from starting before the line.
        int offset = item.Position == 1 ? 0 : item.Position == 2 ? std::max(0, (room - extent) / 2)
                                                               : std::max(0, room - extent);
        // On a vertical page the line runs from Bottom towards smaller y, so the offset is
        // subtracted there and x only chooses between header and footer.
        int x = place.Vertical ? (item.Footer ? place.FooterX : place.HeaderX) : place.HeaderX + offset;
        int y = place.Vertical ? place.Bottom - offset : item.Footer ? place.FooterY : place.HeaderY;
        if (font) {
            TextOut(dc, x, y, shown, n);
        } else {
            // Where the text would stand: along the line, one line across.
            int along = n * std::max(1, charWidth);
            // The empty brush leaves the inside of the box unpainted. The box length counts bytes,
            // so a double-byte character takes two widths.
            HGDIOBJ brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
            if (place.Vertical) Rectangle(dc, x, y - along, x + lineHeight, y);
            else Rectangle(dc, x, y, x + along, y + lineHeight);
            SelectObject(dc, brush);
        }
    }
    std::free(text);
    // The caller's font must not stay selected, or it could not be deleted properly.
    if (old) SelectObject(dc, old);
}

// Header and footer text: the %-escapes for the date, the time, the file
// and the page, their menus and hint lists, and the header and footer
// lines of a printed page.
#pragma once

#include <cstdint>

#include "win.h"

struct Document;

struct EscapeDateRecord {
    uint8_t Day;
    uint8_t Month;
    uint16_t Year;
    uint8_t Weekday;  // 0 = Sunday
};
struct EscapeTimeRecord {
    uint8_t Hour;  // 0..23
    uint8_t Minute;
    uint8_t Second;
    uint8_t Hundredths;
};
// DOS time and date words of a file; a date whose year field is 0 is none.
struct FileDateTimeRecord {
    uint16_t Time;
    uint16_t Date;
};

struct EscapeEntry {
    char Char;
    uint8_t Group;  // 0 date, 1 time, 2 file, 3 page, 4 control symbols
    const char* Description;
};
inline constexpr int ESCAPE_ENTRY_COUNT = 29;
extern const EscapeEntry EscapeEntries[ESCAPE_ENTRY_COUNT];

extern EscapeDateRecord EscapeDate;
extern EscapeTimeRecord EscapeTime;
extern Document* EscapeDocument;     // whose file the file escapes describe
extern int32_t PageFirstLineNumber;  // %l of the page being printed
extern int32_t PageLastLineNumber;   // %L
// Pages last counted, -1 while they are not counted.
extern int16_t PrintPageCount;

// Room for the text of one escape (a full path name is the longest).
inline constexpr int ESCAPE_TEXT_SIZE = 260;
// Room of an expanded header or footer: the stop and one escape beyond it.
inline constexpr int HEADER_STOP = 1024;
inline constexpr int HEADER_TEXT_SIZE = HEADER_STOP + ESCAPE_TEXT_SIZE;

void TakeCurrentDateTime();
void TakeFileDateTime(Document* doc, FileDateTimeRecord* out);

// 1 when c is an escape (out holds its text, ESCAPE_TEXT_SIZE bytes of
// room), 0 when not (out empty).  Without page context '%', 'L', 'P', 'Q'
// and 'l' are not escapes.
int ExpandEscapeChar(Document* doc, char* out, char c, int pageContext,
                     const FileDateTimeRecord* fileTime, unsigned page, int zeroPad);

// Expands a whole header or footer text into out (HEADER_TEXT_SIZE bytes).
void ExpandEscapes(char* out, const char* text, unsigned page);

// Expands a text for a list or menu line: the result, cut to 128 bytes
// without splitting a character, replaces the text (129 bytes of room).
void ExpandEscapeLine(Document* doc, char* text);

// The escape character of a menu row 0..28, 0 outside.
char EscapeCharOfMenuIndex(int index);

// Without a text: fills the list with every date, time, file and page
// escape and its value.  With one: expands it in place (129 bytes).
void FillEscapeList(Document* doc, HWND list, char* text);
// Without a text: appends the escape submenus (mode 0 "%", mode 1 "\\"),
// item ids firstId + row.  With one: expands it in place.
void BuildEscapeMenu(Document* doc, HMENU menu, char* text, int firstId, int mode);
void ShowEscapeMenuAtControl(HWND dialog, int control, int firstId, int mode);
// The description of the escape selected in a hint list (128 bytes).
void EscapeHintOfListItem(HWND list, char* out);
// Where a page's header and footer lines go.  Horizontal: from HeaderX
// (the text block's left edge) on the lines at HeaderY and FooterY.
// Vertical (a turned header font): up from Bottom on the lines at HeaderX
// and FooterX.  Room: the text block's width, or its height when vertical.
struct HeaderFooterPlace {
    int Vertical;
    int HeaderX, HeaderY, FooterX, FooterY;
    int Room;
    int Bottom;
};
// The header and footer lines of one page; without a font, boxes where
// the texts go.
void DrawHeaderFooter(HDC dc, unsigned page, const HeaderFooterPlace& place, HFONT font, int charWidth,
                      int lineHeight, const int* cancel);

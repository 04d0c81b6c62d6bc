// Print formats: the record that shapes a printout, the nine stored
// formats of [Print1]..[Print9] and the working copy, and the preview
// placement of [Print] in VJW.INI.
#pragma once

#include <cstddef>
#include <cstdint>

struct Profile;

// Every number is a signed 16-bit word; a switch is a word holding 0 or 1;
// strings are NUL-terminated Shift-JIS.  The record is kept byte for byte
// in the slot block.
struct PrintFormat {
    int16_t Width;         // characters per line, in half-width characters
    int16_t Height;        // lines per page (per column)
    int16_t SpaceTop;      // margins in mm from the paper edge
    int16_t SpaceLeft;
    int16_t SpaceRight;
    int16_t SpaceBottom;
    int16_t SpaceHeader;   // header line to text, mm
    int16_t SpaceFooter;   // text to footer line, mm
    int16_t SpaceTozi;     // between pages on one sheet, mm
    int16_t Dankkumi;      // pages per sheet, 1..5
    int16_t Number;        // switch: line numbers
    int16_t PaperOrientation;  // 0 portrait, 1 landscape
    char Header1[64];      // headers and footers, with %-escapes
    char Header2[64];
    char Header3[64];
    char Header4[64];
    int16_t HeaderPos1, HeaderPos2, HeaderPos3, HeaderPos4;  // 0 none, 1 left, 2 centre, 3 right
    int16_t StartPage;     // number of the first page, 1..9999
    int16_t PagePos;       // page number on the footer line, 0..3
    int16_t Frame;         // switch
    int16_t TouKin;        // switch: line-start kinsoku
    int16_t MatuKin;       // switch: line-end kinsoku
    int16_t TouKinCount;   // 0..9
    int16_t MatuKinCount;  // 0..9
    int16_t Wordrap;       // switch
    int16_t KeisenLine;    // a rule every this many lines, 0 none
    char TouKinsoku[161];  // must not start a row
    char MatuKinsoku[161]; // must not end a row
    char Font[80];         // body face; a leading '@' prints vertically
    int16_t Point;         // points; above 10,000 a size from the printer's list
    int16_t Point2;        // tenths of a point
    char FormatName[40];   // the comment; empty marks an empty slot
    char FontH[80];        // face of headers, footers and page number
    int16_t PointH;
    int16_t PointH2;
    int16_t Ami;           // switch: shading of syntax classes
    int16_t Ami1, Ami2, Ami3, Ami4, Ami5, Ami6, Ami7, Ami8;  // pattern 0..5
    int16_t AmiNotTop;     // switch
    int16_t AmiCmtRight;   // switch
    int16_t Dankkumi2;     // columns per page, 1..5
    int16_t SpaceDan;      // between columns, mm
    int16_t Kumimoji;      // switch: half-width pairs upright in vertical printing
    int16_t HeaderRule;    // switch
    int16_t FooterRule;    // switch
    int16_t Memo;          // switch: print markup interpreted
    int16_t CapIndex[10];  // heading font 0..3 for heading strings 1..10
    int16_t CapIndexNum, CapIndexAlp, CapIndexDai;
    int16_t Cap1Point, Cap1Point2, Italic1, Bold1;
    char FontCap1[80];
    int16_t Cap2Point, Cap2Point2, Italic2, Bold2;
    char FontCap2[80];
    int16_t Cap3Point, Cap3Point2, Italic3, Bold3;
    char FontCap3[80];
    int16_t CaptionPrint;  // switch
    char Driver[128];      // driver file name without ".drv"
    char Device[128];
    char Output[128];
    int16_t PaperSize;     // device-mode paper code; 0 none, 256 user size
    int16_t PaperWidth;    // tenths of a mm, user size
    int16_t PaperLength;
    int16_t FromPage;      // page range; never stored in the profile
    int16_t ToPage;        // 0 or 9999: to the end
    int16_t RangeKind;     // 0 whole, 1 selection, 2 page range
    int16_t Reserved;      // keeps the record at its stored size
};
static_assert(sizeof(PrintFormat) == 1560, "a stored print format is 1,560 bytes");
static_assert(offsetof(PrintFormat, Header1) == 24);
static_assert(offsetof(PrintFormat, TouKinsoku) == 306);
static_assert(offsetof(PrintFormat, FormatName) == 712);
static_assert(offsetof(PrintFormat, Driver) == 1162);
static_assert(offsetof(PrintFormat, RangeKind) == 1556);

inline constexpr int PRINT_FORMAT_SLOTS = 9;

struct PrintFormatStoreRecord {
    PrintFormat* Slots;       // nine records, 0 when they could not be allocated
    PrintFormat Working;      // the format in use
    int16_t CurrentSlot;      // 0..8: slot the working copy came from or went to
    int16_t SaveSlot;         // 0..8: slot chosen in the save dialog
    // Preview placement of [Print].
    uint8_t LayoutMax;
    uint16_t LayoutWidth, LayoutHeight, LayoutX, LayoutY;
};
extern PrintFormatStoreRecord PrintFormatStore;

// 1, or 0 when the slot block cannot be allocated.
int LoadPrintFormats(Profile* profile);
void SavePrintFormats(Profile* profile);
void FreePrintFormats();

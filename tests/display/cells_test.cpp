// Row expansion: tabs, full-width spaces, control codes, stored raw bytes,
// upright pairs in vertical writing and the cell count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/cells.h"
#include "textstore/document.h"
#include "textstore/kanjiconv.h"

namespace {

// Runs rows of Shift-JIS bytes through ExpandRowCells and checks what it yields: the cell text, an
// attribute byte per cell, and the cell count. Expand clears the carry between rows, makes the
// call and packs the result into this struct, while FixedDoc supplies the document settings that a
// case then adjusts. One test calls ExpandRowCells itself, because it needs a stored byte beyond
// the row's end, and the last one checks SetCellAttributes on a hand-made array.
struct Expanded {
    std::string cells;
    std::vector<int> attributes;
    int count;
};

Expanded Expand(Document& doc, const std::string& row, int first = 1)
{
    // Both buffers start zeroed. ResetRowCarry then has to come before the expansion, so that
    // nothing carried over from an earlier row reaches this one.
    char cells[CELL_BUFFER_SIZE] = {};
    uint8_t attributes[CELL_BUFFER_SIZE] = {};
    ResetRowCarry();
    int n = ExpandRowCells(&doc, row.data(), int(row.size()), int(row.size()), cells, attributes, first, 0,
                           nullptr, 0);
    // The text is cut by the returned count, not by a terminator. The attributes are widened to
    // int so that a failed comparison prints numbers instead of characters.
    return {std::string(cells, size_t(n)), std::vector<int>(attributes, attributes + n), n};
}

Document FixedDoc()
{
    // Value initialisation leaves the switches at zero, so a test turns on just the features it
    // names.
    Document d{};
    d.TabStop = 8;
    d.FixedPitch = 1;
    d.CharWidth = 8;
    d.CharHeight = 16;
    return d;
}

TEST(RowCells, TabsFillToTheNextStopAndAreMarkedOnlyWithTabMarks)
{
    struct Case {
        uint8_t printTab;
        // The tab after "a" fills columns 1 to 7, seven cells. With marks on, its first cell holds
        // that width, 7; with marks off it holds the plain text value 10. The cells after it are
        // 10 with the continuation bit 0x80, which is 0x8A.
        std::vector<int> want;
    } cases[] = {
        {1, {10, 7, 0x8A, 0x8A, 0x8A, 0x8A, 0x8A, 0x8A, 10}},
        {0, {10, 10, 0x8A, 0x8A, 0x8A, 0x8A, 0x8A, 0x8A, 10}},
    };
    for (const Case& c : cases) {
        Document d = FixedDoc();
        d.PrintTab = c.printTab;
        Expanded e = Expand(d, "a\tb");
        EXPECT_EQ(e.cells, "a       b");
        EXPECT_EQ(e.attributes, c.want) << int(c.printTab);
    }
}

TEST(RowCells, TabStopsCountFromTheRowsOwnFirstCell)
{
    Document d = FixedDoc();
    d.PrintTab = 1;
    d.TabStop = 4;
    // Counting from the row's first cell, the tab fills columns 0 to 3 and "x" is the fifth cell.
    Expanded e = Expand(d, "\tx", 0);  // a continuation row
    EXPECT_EQ(e.count, 5);
    EXPECT_EQ(e.attributes[0], 4);
    EXPECT_EQ(e.cells, "    x");
}

TEST(RowCells, ControlCodesRawBytesAndFullWidthSpaces)
{
    // The 0xFF case relies on this switch: the pair FF 85 is then one stored byte, shown as its
    // two hex digits.
    SetEscapeSwitch(true);
    struct Case {
        std::string row;
        uint8_t zenSpace, fixed;
        std::string cells;
        std::vector<int> attributes;
    } cases[] = {
        {"\x0C", 0, 1, "L", {CELL_CONTROL}},
        {"\xFF\x85", 0, 1, "85", {CELL_RAW_BYTE, 0x8C}},
        {"\x81\x40", 1, 1, "\x81\xA0", {CELL_FULLWIDTH_SPACE, 0x8F}},
        {"\x81\x40", 0, 1, "\x81\x40", {CELL_TEXT, 0x8A}},
        {"\x81\x40", 1, 0, "\x81\x40", {CELL_TEXT, 0x8A}},
        {"\x88\x9F" "a\x7F", 0, 1, "\x88\x9F" "a\x7F", {CELL_TEXT, 0x8A, CELL_TEXT, CELL_TEXT}},
    };
    // A control code shows as the letter 0x40 above it: 0x0C becomes 0x4C, "L". The full-width
    // space 81 40 is replaced by 81 A0 when both the mark switch and fixed pitch are on; with
    // either one off it stays text.
    for (const Case& c : cases) {
        Document d = FixedDoc();
        d.PrintZenSpace = c.zenSpace;
        d.FixedPitch = c.fixed;
        Expanded e = Expand(d, c.row);
        EXPECT_EQ(e.cells, c.cells);
        EXPECT_EQ(e.attributes, c.attributes);
    }
}

// A row whose last byte starts a pair (a lone lead byte, an escape without
// its byte) shows that byte alone; the byte after the row is not read.
TEST(RowCells, ARowEndingInALeadByteOrEscapeKeepsToItsOwnBytes)
{
    SetEscapeSwitch(true);
    struct Case {
        std::string stored;  // the row and the byte that follows it in the store
        uint8_t keywords;
    } cases[] = {
        {"ab\x88\x9F", 0},
        {"ab\xFF\x85", 0},
        {"ab\x88\x9F", 1},
    };
    for (const Case& c : cases) {
        Document d = FixedDoc();
        d.ColorKeyword = c.keywords;
        char cells[CELL_BUFFER_SIZE] = {};
        uint8_t attributes[CELL_BUFFER_SIZE] = {};
        ResetRowCarry();
        // Both lengths say 3 although four bytes are stored, so the fourth byte would complete the
        // pair if the expansion looked past the row.
        int n = ExpandRowCells(&d, c.stored.data(), 3, 3, cells, attributes, 1, 0, nullptr, 0);
        EXPECT_EQ(n, 3) << c.stored;
        EXPECT_EQ(std::string(cells), c.stored.substr(0, 3));
        EXPECT_EQ(attributes[2], CELL_TEXT);
        // The attribute list is closed right behind the last cell, at the index equal to the
        // count.
        EXPECT_EQ(attributes[3], CELL_END);
    }
}

TEST(RowCells, UprightPairsOnlyBetweenDoubleByteCharacters)
{
    struct Case {
        std::string row;
        std::vector<int> upright;  // indexes marked
    } cases[] = {
        {"\x91\x53" "12" "\x91\x53", {2, 3}},
        {"\x91\x53" "123" "\x91\x53", {}},
        {"12", {}},
    };
    for (const Case& c : cases) {
        Document d = FixedDoc();
        d.TateYoko = 1;
        d.Kumimoji = 1;
        Expanded e = Expand(d, c.row);
        // In the first case the leading kanji takes cells 0 and 1, so the two digits are cells 2
        // and 3. Three digits, or two without double-byte neighbours, give an empty list.
        std::vector<int> marked;
        for (int i = 0; i < e.count; ++i)
            if (e.attributes[i] & CELL_UPRIGHT_PAIR) marked.push_back(i);
        EXPECT_EQ(marked, c.upright) << c.row;
    }
}

TEST(RowCells, SetCellAttributesKeepsControlCellsAndContinuations)
{
    uint8_t a[] = {CELL_TEXT, CELL_TEXT | 0x80, CELL_CONTROL, 3, 0x8A, 0x8A};
    // The last argument decides what happens to a low value such as the 3: with 0 it survives as a
    // tab width, with 1 it is overwritten. The second call works on the array as the first one
    // left it.
    SetCellAttributes(a, 6, CELL_QUOTE, 0);
    EXPECT_EQ(a[0], CELL_QUOTE);
    EXPECT_EQ(a[1], CELL_QUOTE | 0x80);
    EXPECT_EQ(a[2], CELL_CONTROL);
    EXPECT_EQ(a[3], 3);  // a proportional tab keeps its width
    SetCellAttributes(a, 6, CELL_QUOTE, 1);
    EXPECT_EQ(a[3], CELL_QUOTE);
}

}  // namespace

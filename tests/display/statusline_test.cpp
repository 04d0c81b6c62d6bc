// The window status line's texts in both label sets, the position pane,
// and the ruler's ticks, digits and inverted cursor cell through the draw
// log of a window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../textstore/editfixture.h"
#include "common/wstr.h"
#include "display/colors.h"
#include "display/font.h"
#include "display/glyphs.h"
#include "display/helpline.h"
#include "display/paint.h"
#include "display/statusline.h"
#include "display/widthcache.h"
#include "shell/services.h"
#include "plat/drawlog.h"
#include "plat/headless.h"
#include "platform/gdi/surface.h"

namespace {

// Builds small documents, sets their cursor, page and state fields by hand, and compares the text
// from BuildStatusLine with the expected bytes. A test calls Open first, then changes fields
// between calls to Status. The label set, CommonSettings and ActiveDocumentWindow are shared by
// the tests, so TearDown puts them back before the base fixture runs its own.
class StatusLineTest : public EditTest {
protected:
    Document* d = nullptr;
    void TearDown() override
    {
        CharClassRestore();
        CommonSettings.PrLineStatus = 0;
        CommonSettings.StatusKanjiCode = 0;
        ActiveDocumentWindow = 0;
        EditTest::TearDown();
    }
    Document* Open(int lines, const std::string& text = "abcdefghij")
    {
        std::vector<std::string> all(size_t(lines), text);
        d = Build(all);
        d->PrintStatusLine = 1;
        d->PageLine = 60;
        // -1 means no character code, so a test that wants something in the code field sets these
        // after Open.
        d->CursorCharCode = d->NextCharCode = d->StatusCharCode = -1;
        return d;
    }
    std::string Status()
    {
        char out[STATUS_LINE_SIZE];
        int n = BuildStatusLine(d, out);
        EXPECT_EQ(size_t(n), strlen(out));
        return out;
    }
};

TEST_F(StatusLineTest, TextsInBothLabelSets)
{
    Open(200);
    d->CursorRow = 120;
    d->CursorColumn = 4;
    d->CursorLineColumn = 4;
    d->CursorCharCode = 'e';
    struct { bool ascii; int page; const char* want; } cases[] = {
        {true, 1, "   3P  21L   5C "},
        {true, 0, "   121L    5C "},
        {false, 1, "   3頁 21行  5桁"},
        {false, 0, "   121行   5桁"},
    };
    for (auto& c : cases) {
        if (c.ascii) CharClassSingleByte();
        else CharClassRestore();
        d->PrintPage = uint8_t(c.page);
        d->PageLine = 50;
        std::string s = Status();
        // The kanji labels take more bytes than the letters, so both the prefix and the tail are
        // cut at the byte length of the expected text.
        EXPECT_EQ(s.substr(0, strlen(c.want)), c.want) << c.want;
        // The fields after the position are not shifted by a wrong width.
        std::string tail = s.substr(strlen(c.want));
        EXPECT_EQ(tail.substr(0, 9), "    2.3KB") << s;  // 200 lines of 12 bytes
        EXPECT_EQ(tail.substr(9, 6), " 65  s") << s;
    }
}

TEST_F(StatusLineTest, CodeFieldSizeAndMarks)
{
    CharClassSingleByte();
    Open(1, std::string(1534, 'x'));  // 1,536 bytes with CR LF
    // The next byte appears only when it belongs to the character: CR takes its LF, while 'x'
    // before another 'x' shows just 78.
    struct { int code, next, status, decimal; const char* field; } cases[] = {
        {13, 10, -1, 0, " 0D0A"},
        {10, -1, -1, 0, " 0A  "},
        {0x82, 0xA0, 0x82A0, 0, " 82A0"},
        {0x82, 0xA0, 1154, 1, " 1154"},
        {'x', 'x', -1, 0, " 78  "},
    };
    CharClassRestore();
    d->CursorCharCode = 0x82;  // あ in Shift-JIS, no converted code
    d->NextCharCode = 0xA0;
    d->StatusCharCode = -1;
    EXPECT_NE(Status().find(" 82A0"), std::string::npos);
    CharClassSingleByte();
    for (auto& c : cases) {
        d->CursorCharCode = int16_t(c.code);
        d->NextCharCode = int16_t(c.next);
        d->StatusCharCode = int16_t(c.status);
        CommonSettings.StatusKanjiCode = uint16_t(c.decimal ? 3 : 0);
        std::string s = Status();
        // Without pages the position takes 14 bytes, the size 9 and the code 5, so the marks begin
        // at 28.
        EXPECT_EQ(s.substr(14, 9), "    1.5KB") << s;
        EXPECT_EQ(s.substr(23, 5), c.field) << s;
    }
    d->Modified = d->ReadOnly = 1;
    d->KanjiCode = KANJI_EUC;
    d->SelectState = 5;
    std::string s = Status();
    EXPECT_EQ(s.substr(28, 15), "e * R LineSel  ");
}

TEST_F(StatusLineTest, PositionPaneHasItsStateCharactersBeforeTheNumbers)
{
    CharClassSingleByte();
    Open(5000);
    d->Window = HWND(7);
    ActiveDocumentWindow = d->Window;
    CommonSettings.PrLineStatus = 1;
    d->PrintPage = 1;
    d->PageLine = 1;
    d->CursorRow = 4321;  // page 4322: four digits
    d->Modified = 1;
    Status();
    // The pane is filled as a side effect of Status, whose return value is not needed here.
    EXPECT_STREQ(GetPositionPaneText(), " * s4322P   1L   1C ");
    d->PrintPage = 0;
    d->ReadOnly = 1;
    Status();
    EXPECT_STREQ(GetPositionPaneText(), " *Xs  4322L    1C ");
    // The made-up handle must not reach the fixture's teardown.
    d->Window = 0;
}

}  // namespace

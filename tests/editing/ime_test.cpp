// IME input: the reports and the pending string, the conversion window's
// place and its postponement, and the strings typed into the document.
#include <gtest/gtest.h>

#include "editingfixture.h"
#include "editing/format.h"
#include "editing/ime.h"
#include "editing/keymacro.h"
#include "plat/headless.h"
#include "textstore/settings.h"
#include "textstore/undo.h"

namespace {

// Plays the part of an input method: reports go in through OnImeReport, single characters through
// AppendImeChar, and the result is read back as line text. Characters count only between
// IR_STRINGSTART and IR_STRINGEND, and the end report is what puts them into the document, while
// IR_STRING delivers a whole string at once in a global block. The other tests set a caret
// position and ask the headless backend where the conversion window went.
class ImeTest : public EditingTest {
protected:
    void TearDown() override
    {
        // The pending string and the macro flag belong to the program, not to a document, so a
        // test must not leave them to the next.
        DiscardImeString();
        KeyMacroPlaying = 0;
        EditingTest::TearDown();
    }

    LRESULT Report(WPARAM kind, LPARAM lParam = 0) { return OnImeReport(window, kind, lParam); }

    // Hands each character of a Shift-JIS text to the collector; how many it took.
    int Collect(const char* text)
    {
        int taken = 0;
        for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p;) {
            unsigned code = *p++;
            // A lead byte takes its trail byte along, high byte first: あ is 0x82 0xA0 and goes in
            // as 0x82A0. Half-width katakana, 0xA1 to 0xDF, stay single.
            if ((code >= 0x81 && code <= 0x9F) || code >= 0xE0) code = code * 256 + *p++;
            taken += AppendImeChar(code);
        }
        return taken;
    }

    // IR_STRING with a global block of exactly these bytes (no NUL added).
    LRESULT ReportString(const std::string& bytes)
    {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, DWORD(bytes.size()));
        if (char* p = static_cast<char*>(GlobalLock(block))) {
            memcpy(p, bytes.data(), bytes.size());
            GlobalUnlock(block);
        }
        LRESULT r = Report(IR_STRING, LPARAM(block));
        // The sender keeps ownership of the block, so it is freed here whatever the report
        // answered.
        GlobalFree(block);
        return r;
    }

    // The place the headless backend last received for the conversion window; the style is
    // optional.
    POINT Spot(UINT* style = nullptr)
    {
        UINT s = 0;
        POINT p = plat::HeadlessImeConversionPoint(&s);
        if (style) *style = s;
        return p;
    }
};

TEST_F(ImeTest, ReportsUnderEachModeBit)
{
    // Bit 0x100 turns the collector off and bit 0x200 makes IR_STRING answer 0 without inserting.
    // The block is reported first, so with neither bit 漢字 stands before 変換.
    struct Case {
        uint16_t vjmode;
        int collected;        // characters the collector took
        LRESULT stringAnswer; // IR_STRING
        const char* text;     // the line afterwards
    } cases[] = {
        {0x000, 2, 1, "漢字変換"},
        {0x100, 0, 1, "漢字"},   // not collected: the characters come as typed input
        {0x200, 2, 0, "変換"},   // IR_STRING not taken
        {0x300, 0, 0, ""},
    };
    for (const Case& c : cases) {
        Fresh({""});
        CommonSettings.VJMODE = c.vjmode;
        PutCursor(0, 0);
        EXPECT_EQ(ReportString(std::string("漢字") + '\0'), c.stringAnswer) << c.vjmode;
        EXPECT_EQ(Report(IR_STRINGSTART), 0);
        EXPECT_EQ(Collect("変換"), c.collected) << c.vjmode;
        EXPECT_EQ(Report(IR_STRINGEND), 0);
        EXPECT_EQ(Text(0), c.text) << c.vjmode;
        EXPECT_EQ(AppendImeChar('a'), 0) << c.vjmode;  // nothing pending any more
    }
}

TEST_F(ImeTest, ThePendingStringHoldsAThousandBytes)
{
    Show({""});
    Report(IR_STRINGSTART);
    std::string many;
    // 600 characters make 1200 bytes; the first 500 fill the 1000 bytes, so the cut falls between
    // two characters.
    for (int i = 0; i < 600; i++) many += "あ";
    EXPECT_EQ(Collect(many.c_str()), 600);  // dropped ones still count as taken
    Report(IR_STRINGEND);
    EXPECT_EQ(Text(0), many.substr(0, 1000));

    Report(IR_STRINGSTART);
    Collect("x");
    DiscardImeString();  // another window was activated
    // The end report finds nothing to insert after the discard, so the line does not grow to 1001
    // bytes.
    Report(IR_STRINGEND);
    EXPECT_EQ(Text(0).size(), 1000u);
}

TEST_F(ImeTest, AStringIsReadOnlyWithinItsBlock)
{
    Show({"ab"});
    PutCursor(0, 1);
    EXPECT_EQ(ReportString("XYZ"), 1);  // no NUL: the block's end ends it
    EXPECT_EQ(Text(0), "aXYZb");
    // The explicit length carries the NUL and the Q into the block; insertion stops at the NUL, so
    // only P arrives, behind XYZ where the cursor was left.
    EXPECT_EQ(ReportString(std::string("P\0Q", 3)), 1);
    EXPECT_EQ(Text(0), "aXYZPb");
    // The answer is still 1: the report counts as handled even though no text goes in.
    EXPECT_EQ(ReportString(std::string(40000, 'w')), 1);  // can never fit a line: refused
    EXPECT_EQ(Text(0), "aXYZPb");
    EXPECT_EQ(Report(IR_STRING, 0), 0);  // no block
}

TEST_F(ImeTest, IgnoredWhileAKeyMacroPlays)
{
    Show({""});
    KeyMacroPlaying = 1;
    EXPECT_EQ(ReportString("abc"), 1);  // swallowed
    Report(IR_STRINGSTART);
    Collect("de");
    Report(IR_STRINGEND);
    KeyMacroPlaying = 0;
    EXPECT_EQ(Text(0), "");
}

TEST_F(ImeTest, AResultReplacesTheSelectionInOneUndoStep)
{
    Show({"abcdef"});
    PutCursor(0, 1);
    doc->SelectState = 1;
    // The selection covers bytes 1 to 3, bcd. With ReplaceSel set the result takes their place,
    // and one Undo has to reverse both the deletion and the insertion.
    doc->SelectAnchor = SelectionAnchor{0, 1, 1};
    PutCursor(0, 4);
    CommonSettings.ReplaceSel = 1;
    ReportString(std::string("漢") + '\0');
    EXPECT_EQ(Text(0), "a漢ef");
    Undo(doc);
    EXPECT_EQ(Text(0), "abcdef");
}

TEST_F(ImeTest, TheConversionWindowGoesToTheCaret)
{
    Show({"abc"});
    doc->CharHeight = 16;
    // Horizontally the window takes the caret's own position; nextLine adds a character height, 32
    // + 16 = 48, and dos takes off half of one, 32 - 8 = 24. In vertical writing the axes swap: x
    // is VerticalExtent minus caretY, 300 - 32 = 268, and y is caretX.
    struct Case {
        uint8_t vertical, nextLine, dos, atok, overwrite;
        int caretX, caretY;
        int x, y;
        UINT style;
    } cases[] = {
        {0, 0, 0, 0, 0, 40, 32, 40, 32, MCW_WINDOW},
        {0, 0, 1, 0, 0, 40, 32, 40, 24, MCW_WINDOW},  // half a character higher in insert mode
        {0, 0, 1, 0, 1, 40, 32, 40, 32, MCW_WINDOW},  // not in overwrite mode
        {0, 1, 0, 0, 0, 40, 32, 40, 48, MCW_WINDOW},
        {1, 0, 0, 0, 0, 40, 32, 300 - 32, 40, MCW_WINDOW | MCW_VERTICAL},
        {1, 1, 0, 0, 0, 40, 32, 300 - 32 - 16, 40, MCW_WINDOW | MCW_VERTICAL},  // a character further left
        {1, 0, 0, 1, 0, 40, 10, 300 - 10 - 1, 40, MCW_WINDOW | MCW_VERTICAL},
    };
    for (const Case& c : cases) {
        doc->TateYoko = c.vertical;
        doc->VerticalExtent = 300;
        CommonSettings.IMENextLine = c.nextLine;
        CommonSettings.CursorTypeDos = c.dos;
        CommonSettings.ATOK10 = c.atok;
        doc->OverWriteMode = c.overwrite;
        // Written straight into the document, since UpdateCaret would derive the position from the
        // cursor.
        doc->CaretX = int16_t(c.caretX);
        doc->CaretY = int16_t(c.caretY);
        SetImeWindowPosition(doc, 1);
        UINT style = 0;
        POINT p = Spot(&style);
        EXPECT_EQ(p.x, c.x) << int(c.vertical) << int(c.nextLine) << int(c.dos) << int(c.atok);
        EXPECT_EQ(p.y, c.y) << int(c.vertical) << int(c.nextLine) << int(c.dos) << int(c.atok);
        EXPECT_EQ(style, c.style);
    }
    doc->TateYoko = 0;
    // Without a document the window goes back to the default placement.
    SetImeWindowPosition(nullptr, 0);
    UINT style = 99;
    Spot(&style);
    EXPECT_EQ(style, UINT(MCW_DEFAULT));
}

TEST_F(ImeTest, PlacementWaitsForQueuedInputAndHappensOnce)
{
    Show({"abc"});
    CommonSettings.CursorTypeDos = 0;
    doc->CaretX = 24;
    doc->CaretY = 16;
    // Starting from the default style makes it visible whether a later call has placed the window.
    SetImeWindowPosition(nullptr, 0);
    // Two requests queue two messages. The test takes each off the queue itself before calling the
    // handler, so the first call still sees one waiting and the second sees none.
    RequestImeWindowPosition(doc);
    RequestImeWindowPosition(doc);
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, window, WM_PLACE_IME_WINDOW, WM_PLACE_IME_WINDOW, PM_REMOVE));
    OnPlaceImeWindow(window);  // another request waits: this one leaves it to that
    UINT style = 0;
    Spot(&style);
    EXPECT_EQ(style, UINT(MCW_DEFAULT));
    ASSERT_TRUE(PeekMessage(&m, window, WM_PLACE_IME_WINDOW, WM_PLACE_IME_WINDOW, PM_REMOVE));
    OnPlaceImeWindow(window);
    POINT p = Spot(&style);
    EXPECT_EQ(style, UINT(MCW_WINDOW));
    EXPECT_EQ(p.x, 24);
    EXPECT_FALSE(PeekMessage(&m, window, WM_PLACE_IME_WINDOW, WM_PLACE_IME_WINDOW, PM_NOREMOVE));

    SetImeWindowPosition(nullptr, 0);
    CommonSettings.VJMODE = 0x20;  // at once, without a message
    RequestImeWindowPosition(doc);
    Spot(&style);
    EXPECT_EQ(style, UINT(MCW_WINDOW));
    EXPECT_FALSE(PeekMessage(&m, window, WM_PLACE_IME_WINDOW, WM_PLACE_IME_WINDOW, PM_NOREMOVE));
}

TEST_F(ImeTest, LongCommandsCloseTheMethodAndOpenItAgain)
{
    std::string longLine = std::string(40, 'a') + std::string(40, 'b');
    Show({longLine, "end"}, 40);
    SetDocumentImeOpen(doc, 1);
    PutCursor(0, 0);
    doc->SelectState = 1;
    doc->SelectAnchor = SelectionAnchor{0, 0, 0};
    PutCursor(2, 0);
    FormatCr(doc);
    EXPECT_EQ(Lines(doc).size(), 3u);
    // SetDocumentImeOpen returns the state before the call, so this check also closes the method,
    // and the next one reads 0.
    EXPECT_EQ(SetDocumentImeOpen(doc, 0), 1);  // open again afterwards
    EXPECT_EQ(SetDocumentImeOpen(doc, 0), 0);
}

TEST_F(ImeTest, RegisteringAWordIsRefusedWithoutAToolOfTheMethod)
{
    Show({"word here"});
    PutCursor(0, 1);
    CommandErrorFlag = 0;
    IMERegisterWord(doc);
    EXPECT_EQ(CommandErrorFlag, 1);
    // The refusal does not take back the selection of the word around byte 1.
    EXPECT_EQ(doc->SelectState, 1);  // the word at the cursor was taken
}

}  // namespace

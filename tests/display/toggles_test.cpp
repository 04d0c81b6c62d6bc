// Display toggles: inverting, setting from a replayed key-macro line, and
// the follow-ups that make a change visible.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "../textstore/editfixture.h"
#include "display/font.h"
#include "display/glyphs.h"
#include "display/services.h"
#include "display/toggles.h"
#include "plat/headless.h"
#include "textstore/settings.h"

namespace {

// Calls the toggle functions on a two-line document attached to a real window of the headless
// platform, then checks the changed field and what follows from it. SetUp creates the window with
// both scroll bars, because the tests read their ranges back through Range. A toggle called
// directly inverts its switch, while ApplyModeArgument takes the value from a line of text.
// TearDown detaches the window from the document before destroying it, so the base teardown never
// meets a dead handle.
class ToggleTest : public EditTest {
protected:
    HWND window = 0;
    Document* d = nullptr;
    void SetUp() override
    {
        EditTest::SetUp();
        plat::HeadlessUse();
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "ToggleTestDocument";
        RegisterClass(&wc);
        window = CreateWindow("ToggleTestDocument", "", WS_POPUP | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, 0, 0,
                              300, 200, 0, 0, 0, nullptr);
        d = Build({"one", "two"});
        d->Window = window;
    }
    void TearDown() override
    {
        d->Window = 0;
        DestroyWindow(window);
        EditTest::TearDown();
    }
    static int Range(HWND w, int bar)
    {
        int lo = 0, hi = 0;
        GetScrollRange(w, bar, &lo, &hi);
        // The upper end tells whether the bar is in use: 1000 when switched on, 0 when off.
        return hi;
    }
};

TEST_F(ToggleTest, InvertedOrSetFromAReplayedLine)
{
    d->PrintTab = 0;
    ModePrintTab(d);
    EXPECT_EQ(d->PrintTab, 1);
    ModePrintTab(d);
    EXPECT_EQ(d->PrintTab, 0);
    // The rows build on each other, so their order matters. The bare "ModePrintTab" gives 1 only
    // because the row before left 0. ModePrintNumber stores 6 for any of the nonzero arguments
    // used, and the last line is not handled, so PrintTab keeps its 1.
    struct { const char* line; int handled; uint8_t Document::*field; int value; } cases[] = {
        {"ModePrintTab 1", 1, &Document::PrintTab, 1},
        {"ModePrintTab\t0", 1, &Document::PrintTab, 0},
        {"ModePrintTab", 1, &Document::PrintTab, 1},
        {"ModePrintNumber 5", 1, &Document::PrintNumber, 6},
        {"ModePrintNumber 0", 1, &Document::PrintNumber, 0},
        {"ModePrintNumber 1", 1, &Document::PrintNumber, 6},
        {"ModeReadOnly 1", 1, &Document::ReadOnly, 1},
        {"ModePageLine 1", 1, &Document::PrintPage, 1},
        {"ModePrintToolList 1", 0, &Document::PrintTab, 1},
    };
    for (auto& c : cases) {
        EXPECT_EQ(ApplyModeArgument(d, c.line), c.handled) << c.line;
        EXPECT_EQ(d->*c.field, c.value) << c.line;
        // The argument must not outlive its line, or the next direct call would set the switch
        // instead of inverting it.
        EXPECT_EQ(ModeToggleArgument, -1);
    }
    // Replaying the same line twice leaves the switch as the line says.
    ApplyModeArgument(d, "ModePrintTab 1");
    ApplyModeArgument(d, "ModePrintTab 1");
    EXPECT_EQ(d->PrintTab, 1);
}

TEST_F(ToggleTest, FollowUps)
{
    d->PrintStatusLine = d->PrintRuler = 0;
    ModePrintStatusLine(d);
    // The status line and the ruler each add one character height to the single base pixel.
    EXPECT_EQ(d->HeaderHeight, 1 + d->CharHeight);
    ModePrintRuler(d);
    EXPECT_EQ(d->HeaderHeight, 1 + 2 * d->CharHeight);

    d->Modified = 0;
    d->MailTextNeedCr = 0;
    ModeMailTextAuto(d);
    // Changing this setting counts as an edit of the document.
    EXPECT_EQ(d->Modified, 1);

    d->PrintVScroll = 0;
    ModePrintVScroll(d);
    EXPECT_EQ(Range(window, SB_VERT), 1000);
    EXPECT_EQ(d->RowThumbPos, -1);
    ModePrintVScroll(d);
    EXPECT_EQ(Range(window, SB_VERT), 0);
    // In vertical writing the rows' bar is the horizontal one.
    d->TateYoko = 1;
    d->PrintVScroll = 0;
    ModePrintVScroll(d);
    EXPECT_EQ(Range(window, SB_HORZ), 1000);
    d->TateYoko = 0;

    int view = ViewMode;
    ModeView(d);
    EXPECT_NE(ViewMode, view);
    // ViewMode is a global, so a second call inverts it again after the check.
    ModeView(d);
}

TEST_F(ToggleTest, VerticalWritingSwitchesFaceOnlyWhenItsFormExists)
{
    char face[FONT_NAME_SIZE] = {};
    char* saved = d->Fontname;
    // Lends a local buffer if the document has no name buffer; the saved pointer must be back
    // before this function returns.
    if (!d->Fontname) d->Fontname = face;
    SetDocumentFont(d, "\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e", 16);  // ＭＳ ゴシック
    ASSERT_EQ(d->TateYoko, 0);
    ModeTateYoko(d);
    EXPECT_EQ(d->TateYoko, 1);
    EXPECT_EQ(d->Fontname[0], '@');
    ModeTateYoko(d);
    EXPECT_EQ(d->TateYoko, 0);
    EXPECT_NE(d->Fontname[0], '@');
    HDC dc = GetDC(0);
    // The font lookup may accept an invented name, so the refusal is tested only where the face is
    // reported missing.
    bool missing = !FontExists(dc, "@NoSuchFaceAnywhere");
    ReleaseDC(0, dc);
    if (missing) {
        std::snprintf(d->Fontname, FONT_NAME_SIZE, "NoSuchFaceAnywhere");
        ModeTateYoko(d);
        // With no '@' form to switch to, both the direction and the name stay unchanged.
        EXPECT_EQ(d->TateYoko, 0);
        EXPECT_STREQ(d->Fontname, "NoSuchFaceAnywhere");
    }
    FreeMarkGlyphs(d);
    ResetDocumentFont(d);
    d->Fontname = saved;
}

}  // namespace

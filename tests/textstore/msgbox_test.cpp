// Message boxes and the message dialog: captions, the button rules, the
// layout of the button row and LF handling of formats.
#include <gtest/gtest.h>

#include "answers.h"
#include "shell/services.h"
#include "textstore/msgbox.h"

// Tests the message boxes and the message dialog through a MessageAnswers object, which hands back
// queued replies and records each box in shown. The rules for the button set, the place of the row
// and the closing commands are tested apart from that, by calling MessageDialogButtons,
// MessageDialogLayout and MessageDialogEnds directly with flags and pixel widths. The last tests
// cover state that outlives one call: the dialog state around a nested dialog, and the dialog
// template stored in the program's resources.
TEST(MessageBox, CaptionAndFormattedText)
{
    MessageAnswers answers;
    answers.Queue(IDNO);
    EXPECT_EQ(MessageBoxPrintf("開く", MB_YESNO, "%s %d", "ファイル", 3), IDNO);
    ASSERT_EQ(answers.shown.size(), 1u);
    EXPECT_EQ(answers.shown[0].caption, "ＶＪ : 開く");
    EXPECT_EQ(answers.shown[0].text, "ファイル 3");
    // A null title leaves the prefix standing alone as the caption.
    MessageBoxPrintf(nullptr, MB_OK, "x");
    EXPECT_EQ(answers.shown[1].caption, "ＶＪ : ");
}

TEST(MessageBox, BoxesClearTheCommonDialogHelpId)
{
    MessageAnswers answers;
    CommonDialogHelpId = 77;
    // Static, because the callback captures nothing and can still reach a variable with static
    // storage.
    static uint16_t during;
    // Starts at 1, so the 0 expected below can only come from the callback having run while the
    // box was up.
    during = 1;
    answers.whileShown = [] { during = CommonDialogHelpId; };
    MessageBoxPrintf("t", MB_OK, "x");
    EXPECT_EQ(during, 0);
    EXPECT_EQ(CommonDialogHelpId, 77);
    // The box has put 77 back by now, so the global is cleared for the tests that follow.
    CommonDialogHelpId = 0;
}

TEST(MessageDialog, ButtonsShownByFlags)
{
    // The ids come out in the fixed order Yes, No, OK, Cancel, Help, whatever order the flags are
    // written in. Flags that name no button, as in the last row, count as none, and OK is added.
    struct { uint16_t flags; std::vector<int> ids; } cases[] = {
        {0, {IDOK}},
        {MD_YES | MD_NO, {IDYES, IDNO}},
        {MD_YES | MD_NO | MD_CANCEL, {IDYES, IDNO, IDCANCEL}},
        {MD_CANCEL | MD_OK | MD_NO | MD_YES | MD_HELP, {IDYES, IDNO, IDOK, IDCANCEL, IDC_HELP_BUTTON}},
        // Only a help context: OK is added, so the dialog can be closed.
        {MD_HELP, {IDOK, IDC_HELP_BUTTON}},
        {MD_ESCAPE | MD_ICON, {IDOK}},
    };
    for (auto& c : cases) {
        int ids[5];
        int n = MessageDialogButtons(c.flags, ids);
        EXPECT_EQ(std::vector<int>(ids, ids + n), c.ids) << c.flags;
    }
}

TEST(MessageDialog, ButtonRowStartsFurtherRightForFewButtons)
{
    const int unit = 8, left = 30;
    int widths[5] = {40, 40, 40, 40, 40};
    int xs[5];
    // Indexed by the number of buttons, so entry 0 stays unused.
    int start[6];
    for (int n = 1; n <= 5; n++) {
        MessageDialogLayout(n, unit, left, widths, xs);
        start[n] = xs[0];
    }
    // With a unit of 8 and a left edge of 30, four buttons start at 38, three at 86, two at 142
    // and one at 190.
    EXPECT_EQ(start[4], left + unit);
    EXPECT_EQ(start[5], start[4]);
    EXPECT_EQ(start[1] - start[4], 19 * unit);
    EXPECT_EQ(start[2] - start[4], 13 * unit);
    EXPECT_EQ(start[3] - start[4], 6 * unit);
    // Narrow buttons advance 13 units, wide ones their width + 5 pixels.
    int mixed[3] = {40, 200, 40};
    MessageDialogLayout(3, unit, left, mixed, xs);
    EXPECT_EQ(xs[1] - xs[0], 13 * unit);
    EXPECT_EQ(xs[2] - xs[1], 205);
}

TEST(MessageDialog, WhichCommandsEndIt)
{
    // Esc arrives as IDCANCEL. MD_ESCAPE alone is enough to accept it, even though no Cancel
    // button is shown.
    EXPECT_TRUE(MessageDialogEnds(MD_YES | MD_NO | MD_ESCAPE, IDCANCEL));
    EXPECT_FALSE(MessageDialogEnds(MD_YES | MD_NO, IDCANCEL));
    EXPECT_TRUE(MessageDialogEnds(0, IDOK));
    // OK ends the dialog here because it is the button added when the flags name no answer; with
    // MD_YES alone it is not added, so IDOK is refused.
    EXPECT_TRUE(MessageDialogEnds(MD_HELP, IDOK));
    EXPECT_FALSE(MessageDialogEnds(MD_YES, IDOK));
    EXPECT_FALSE(MessageDialogEnds(MD_OK | MD_HELP, IDC_HELP_BUTTON));
    EXPECT_TRUE(MessageDialogEnds(MD_NO, IDNO));
}

TEST(MessageDialog, FormatLineFeedsBecomeCrLfButArgumentsStay)
{
    MessageAnswers answers;
    answers.Queue(IDYES);
    // The line feed in the format turns into CR LF, while the one inside the argument is copied as
    // it is.
    EXPECT_EQ(MessageDialogPrintf("保存の確認", MD_YES | MD_NO, 0, "一行目\n%s", "a\nb"), IDYES);
    ASSERT_EQ(answers.shown.size(), 1u);
    EXPECT_TRUE(answers.shown[0].dialog);
    EXPECT_EQ(answers.shown[0].text, "一行目\r\na\nb");
    EXPECT_EQ(answers.shown[0].caption, "ＶＪ : 保存の確認");
    EXPECT_EQ(LastDialogResult, IDYES);
}

TEST(MessageDialog, HelpContextAddsTheHelpButton)
{
    MessageAnswers answers;
    // MD_HELP is not passed in either call: the non-zero help context alone sets it.
    MessageDialogPrintf("初期化", MD_OK, 415, "x");
    MessageDialogPrintf("初期化", MD_OK, 0, "x");
    EXPECT_TRUE(answers.shown[0].style & MD_HELP);
    EXPECT_FALSE(answers.shown[1].style & MD_HELP);
}

#include "textstore/msgdialog.h"

TEST(MessageDialog, NestedDialogRestoresTheOuterState)
{
    // Plays the part of an outer dialog that is still open. The inner call uses the same state for
    // its own text and flags, and must put the outer values back before it returns.
    SetMessageDialogState({"outer", "ＶＪ : outer", MD_YES | MD_NO, 12});
    MessageAnswers answers;
    MessageDialogPrintf("inner", MD_OK, 0, "inner text");
    MessageDialogState s = GetMessageDialogState();
    EXPECT_STREQ(s.Text, "outer");
    EXPECT_EQ(s.Flags, MD_YES | MD_NO);
    EXPECT_EQ(s.Help, 12);
}

#include "plat/kernel.h"

TEST(MessageDialog, TemplateIsInTheProgram)
{
    HRSRC r = FindResource(plat::ProgramInstance(), MAKEINTRESOURCE(MESSAGE_DIALOG), RT_DIALOG);
    ASSERT_NE(r, 0);
    const uint8_t* t = static_cast<const uint8_t*>(LockResource(LoadResource(plat::ProgramInstance(), r)));
    ASSERT_NE(t, nullptr);
    // u32 style, u8 control count, then x, y, cx, cy: 239 x 99 units, 8 controls.
    EXPECT_EQ(t[4], 8);
    // The 16-bit fields are little-endian and start at odd offsets, so they are put together byte
    // by byte: x at 5, y at 7, cx at 9, cy at 11.
    EXPECT_EQ(t[9] | t[10] << 8, 239);
    EXPECT_EQ(t[11] | t[12] << 8, 99);
}

// Dialog 262 on the headless window manager: which buttons show, where the
// row starts, what Esc does, and that the text never keeps the focus.
#include <gtest/gtest.h>
#include <functional>
#include <string>

#include "plat/headless.h"
#include "plat/kernel.h"
#include "shell/services.h"
#include "textstore/msgbox.h"
#include "textstore/msgdialog.h"
#include "textstore/scratch.h"

namespace {

// Runs the real message dialog on the headless window manager and answers it from a script. Run
// installs a modal callback that is called whenever the dialog waits for input; the first call
// stores which buttons are visible and where they start, and each call then runs the next scripted
// step. A step reads the live window or sends it input, and the last one has to end the dialog,
// since the callback does nothing once the steps have run out. The result of MessageDialogPrintf
// comes back through Run to the test.
struct DialogSeen {
    bool visible[5] = {};
    int left[5] = {};
    HWND focusAfterClick = 0;
    HWND focusBefore = 0;
};

// The position in this table is the index into visible and left: 0 Yes, 1 No, 2 OK, 3 Cancel, 4
// Help.
const int Ids[5] = {IDYES, IDNO, IDOK, IDCANCEL, IDC_HELP_BUTTON};

class MessageDialogWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::HeadlessUse();
        AllocScratchBuffers();
        // Each test registers the class anew and expects 1, which is why TearDown unregisters it.
        ASSERT_EQ(RegisterExStaticClass(0), 1);
    }
    void TearDown() override
    {
        // The callback holds references to locals of Run, which are gone by now, so it must not
        // stay installed.
        plat::HeadlessSetModalCallback(nullptr);
        FreeScratchBuffers();
        UnregisterClass("ExStatic", plat::ProgramInstance());
    }
    // Runs the dialog; each time it waits for input, the next step runs.
    int Run(uint16_t flags, uint16_t help, std::vector<std::function<void(HWND)>> steps, DialogSeen* seen,
            const char* text = nullptr)
    {
        size_t step = 0;
        // Capturing by reference is sound because the dialog is modal: MessageDialogPrintf returns
        // before step, steps and seen go out of scope.
        plat::HeadlessSetModalCallback([&] {
            HWND d = GetActiveWindow();
            // Taken only at the first wait, before a step can change or close the dialog.
            if (step == 0 && seen) {
                for (int i = 0; i < 5; i++) {
                    HWND b = GetDlgItem(d, Ids[i]);
                    seen->visible[i] = b && IsWindowVisible(b);
                    RECT r{};
                    GetWindowRect(b, &r);
                    seen->left[i] = r.left;
                }
            }
            // The counter moves on before the step is called, so a wait that starts inside a step
            // runs the following step and not the same one again.
            if (step < steps.size()) steps[step++](d);
        });
        // Passed as an argument, the text keeps its line ends and percent signs; the default text
        // below is the format itself, and its line feed is converted.
        if (text) return MessageDialogPrintf("題", flags, help, "%s", text);
        return MessageDialogPrintf("題", flags, help, "本文\n二行目");
    }
};

// Posted and not sent, so the step returns to the dialog's message loop before the command is
// handled.
void Press(HWND d, int id) { PostMessage(d, WM_COMMAND, WPARAM(id), 0); }

}  // namespace

TEST_F(MessageDialogWindowTest, ButtonsOfTheFlags)
{
    DialogSeen seen;
    char text[64] = "", caption[64] = "";
    EXPECT_EQ(Run(MD_YES | MD_NO, 0,
                  {[&](HWND d) {
                      // Text and caption are copied while the dialog is open, because its windows
                      // no longer exist once Run returns.
                      GetDlgItemText(d, IDC_MESSAGE_TEXT, text, sizeof text);
                      GetWindowText(d, caption, sizeof caption);
                      Press(d, IDNO);
                  }},
                  &seen),
              IDNO);
    EXPECT_STREQ(text, "本文\r\n二行目");
    EXPECT_STREQ(caption, "ＶＪ : 題");
    EXPECT_TRUE(seen.visible[0]);
    EXPECT_TRUE(seen.visible[1]);
    EXPECT_FALSE(seen.visible[2]);
    EXPECT_FALSE(seen.visible[3]);
    EXPECT_FALSE(seen.visible[4]);
    EXPECT_LT(seen.left[0], seen.left[1]);
    EXPECT_EQ(LastDialogResult, IDNO);
}

TEST_F(MessageDialogWindowTest, EscapeFlagLetsEscClose)
{
    EXPECT_EQ(Run(MD_YES | MD_NO | MD_ESCAPE, 0, {[](HWND) { plat::HeadlessKey(VK_ESCAPE); }}, nullptr),
              IDCANCEL);
    // Without it Esc does nothing and the dialog stays until answered.
    bool stillOpen = false;
    // The second step runs only if the dialog waits again after Esc, so reaching it already shows
    // that Esc did not close the dialog.
    EXPECT_EQ(Run(MD_YES | MD_NO, 0,
                  {[](HWND) { plat::HeadlessKey(VK_ESCAPE); },
                   [&](HWND d) {
                       stillOpen = IsWindow(d) && GetDlgItem(d, IDYES);
                       Press(d, IDYES);
                   }},
                  nullptr),
              IDYES);
    EXPECT_TRUE(stillOpen);
}

TEST_F(MessageDialogWindowTest, HelpContextAloneStillGetsOk)
{
    DialogSeen seen;
    // Help is pressed first and must leave the dialog open; only then can the second step press OK
    // and make IDOK the result.
    EXPECT_EQ(Run(0, 415, {[](HWND d) { Press(d, IDC_HELP_BUTTON); }, [](HWND d) { Press(d, IDOK); }}, &seen),
              IDOK);
    EXPECT_TRUE(seen.visible[2]);
    EXPECT_TRUE(seen.visible[4]);
    EXPECT_FALSE(seen.visible[0]);
}

TEST_F(MessageDialogWindowTest, OneButtonStartsFurtherRight)
{
    DialogSeen one, four;
    Run(MD_OK, 0, {[](HWND d) { Press(d, IDOK); }}, &one);
    Run(MD_YES | MD_NO | MD_OK | MD_CANCEL, 0, {[](HWND d) { Press(d, IDOK); }}, &four);
    // Compares the first button of each row: OK, index 2, when it stands alone, and Yes, index 0,
    // in the row of four.
    EXPECT_GT(one.left[2], four.left[0]);
}

TEST_F(MessageDialogWindowTest, TextNeverKeepsTheFocus)
{
    HWND focusAfter = 0, button = 0;
    Run(MD_OK, 0,
        {[&](HWND d) {
             button = GetFocus();
             // Tries to give the text the focus; by the next GetFocus it must be back on the
             // button that had it.
             SetFocus(GetDlgItem(d, IDC_MESSAGE_TEXT));
             focusAfter = GetFocus();
             Press(d, IDOK);
         }},
        nullptr);
    // Without this check two zero handles would compare equal and the test would pass with no
    // focus at all.
    EXPECT_NE(focusAfter, 0);
    EXPECT_EQ(focusAfter, button);
}

// A person answers the question from the keyboard: Enter takes the first
// button, a mnemonic its button.
TEST_F(MessageDialogWindowTest, AnsweredByKeys)
{
    HWND focus = 0;
    EXPECT_EQ(Run(MD_YES | MD_NO | MD_CANCEL, 0,
                  {[&](HWND d) {
                      focus = GetFocus();
                      EXPECT_EQ(focus, GetDlgItem(d, IDYES));
                      plat::HeadlessKey(VK_RETURN);
                  }},
                  nullptr),
              IDYES);
    // The plain letter is enough here, with no Alt key, because the focus is on a button and not
    // on a field that takes text.
    EXPECT_EQ(Run(MD_YES | MD_NO | MD_CANCEL, 0, {[](HWND) { plat::HeadlessKey('N'); }}, nullptr), IDNO);
    EXPECT_EQ(Run(MD_OK, 0, {[](HWND) { plat::HeadlessKey(VK_RETURN); }}, nullptr), IDOK);
}

// The text scrolls only when it is longer than the field shows.
TEST_F(MessageDialogWindowTest, ScrollBarOnlyForALongText)
{
    std::string longText;
    // The lines carry CR LF already, since text passed as an argument is not converted.
    for (int i = 0; i < 40; i++) longText += "行\r\n";
    for (const char* text : {"本文\r\n二行目", longText.c_str()}) {
        bool bar = false;
        Run(MD_OK, 0,
            {[&](HWND d) {
                bar = GetWindowLong(GetDlgItem(d, IDC_MESSAGE_TEXT), GWL_STYLE) & WS_VSCROLL;
                Press(d, IDOK);
            }},
            nullptr, text);
        // Compares pointers, not contents: text is the long case exactly when it is the pointer
        // taken from longText, which does not change during the loop.
        EXPECT_EQ(bar, text == longText.c_str()) << text;
    }
}

// The modal dialog runner on the headless window manager: nesting of two
// dialogs of the same procedure, their slots, and the central Help button.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "plat/headless.h"
#include "plat/kernel.h"
#include "textstore/msgbox.h"
#include "textstore/dialogrun.h"
#include "textstore/modedlg.rh"
#include "textstore/msgdialog.rh"

namespace {

struct Seen {
    std::vector<HWND> opened;
    int helpCommands = 0;
    bool outerKeptItsSlot = false;
    bool innerSlotFree = false;
};
Seen* seen;

enum { CMD_OPEN_INNER = 100, CMD_END = 101 };

BOOL NestingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        seen->opened.push_back(dialog);
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    switch (LOWORD(wParam)) {
    case CMD_OPEN_INNER: {
        int r = RunDialog(NestingProc, IDD_SAVE_MODE, dialog);
        const DialogSlot* slots = GetDialogSlots();
        seen->outerKeptItsSlot = r == 7 && slots[0].Window == dialog && slots[0].Procedure == NestingProc;
        seen->innerSlotFree = slots[1].Window == 0 && slots[1].Procedure == nullptr;
        EndDialog(dialog, 3);
        return TRUE;
    }
    case CMD_END:
        EndDialog(dialog, 7);
        return TRUE;
    case IDC_HELP_BUTTON:
        ++seen->helpCommands;
        return TRUE;
    }
    return FALSE;
}

class DialogRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        plat::HeadlessUse();
        seen = &s;
        // The extended edit of the shell is not needed here: a plain class
        // of that name lets dialog 245 be made.
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.hInstance = plat::ProgramInstance();
        wc.lpszClassName = "VJExEdit";
        ASSERT_TRUE(RegisterClass(&wc));
        ASSERT_EQ(RegisterExStaticClass(0), 1);
    }
    void TearDown() override {
        plat::HeadlessSetModalCallback(nullptr);
        seen = nullptr;
        UnregisterClass("VJExEdit", plat::ProgramInstance());
        UnregisterClass("ExStatic", plat::ProgramInstance());
    }
    // Each time a modal loop waits, the next step runs on the active dialog.
    void Steps(std::vector<std::function<void(HWND)>> list) {
        steps = std::move(list);
        plat::HeadlessSetModalCallback([this] {
            if (next < steps.size()) steps[next++](GetActiveWindow());
        });
    }
    Seen s;
    std::vector<std::function<void(HWND)>> steps;
    size_t next = 0;
};

void Post(HWND d, int id) { PostMessage(d, WM_COMMAND, WPARAM(id), 0); }

TEST_F(DialogRunTest, NestedDialogsOfOneProcedureFreeTheirOwnSlots) {
    Steps({
        [](HWND d) { Post(d, IDC_HELP_BUTTON); },  // outer: handled centrally
        [](HWND d) { Post(d, CMD_OPEN_INNER); },
        [](HWND d) { Post(d, IDC_HELP_BUTTON); },  // inner
        [](HWND d) { Post(d, CMD_END); },
    });
    int r = RunDialog(NestingProc, IDD_SAVE_MODE, 0);
    EXPECT_EQ(r, 3);
    ASSERT_EQ(s.opened.size(), 2u);
    EXPECT_TRUE(s.outerKeptItsSlot);
    EXPECT_TRUE(s.innerSlotFree);
    EXPECT_EQ(s.helpCommands, 0);  // neither procedure saw the Help button
    const DialogSlot* slots = GetDialogSlots();
    for (int i = 0; i < DIALOG_SLOTS; ++i) EXPECT_EQ(slots[i].Procedure, nullptr);
}

TEST_F(DialogRunTest, TheMessageDialogGetsItsOwnHelpButton) {
    Steps({
        [](HWND d) { Post(d, IDC_HELP_BUTTON); },
        [](HWND d) { Post(d, CMD_END); },
    });
    EXPECT_EQ(RunDialog(NestingProc, IDD_MESSAGE, 0), 7);
    EXPECT_EQ(s.helpCommands, 1);
}

}  // namespace

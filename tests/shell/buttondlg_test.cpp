// The tool-bar button dialog and the icon chooser: a button made a
// function-key button becomes a text button, an icon button needs an icon,
// and the first icon of a file is chosen by the file's name alone.
#include "shellfixture.h"

#include <cstring>
#include <string>

#include "editing/buttondlg.h"
#include "editing/keyset.rh"
#include "editing/buttondlg.rh"
#include "editing/commands.h"

using shelltest::WriteFile;

namespace {

class ButtonDialogTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        WriteFile(Path("VJW.INI"), "");
        WriteFile(Path("VJWKEY.INI"), "");
        ASSERT_EQ(Start({}), INIT_RUN);
        WriteFile(Path("face.ico"), shelltest::ReadFile(std::string(VJ_TEST_DATA) + "/resources/square.ico"));
    }
    static void Click(int id) { plat::HeadlessClick(GetDlgItem(GetActiveWindow(), id), 3, 3); }
};

TEST_F(ButtonDialogTest, AFunctionKeyButtonBecomesATextButton)
{
    answer = [](const std::string&) {
        HWND dialog = GetActiveWindow();
        Click(IDC_BUTTON_FUNCTION_KEY);
        SendDlgItemMessage(dialog, IDC_BUTTON_KEY_NUMBER, CB_SETCURSEL, 4, 0);
        Click(IDC_BUTTON_LABEL);
        plat::HeadlessType("F5");
        Click(IDOK);
    };
    int id = CommandIdFromName("FileOpen"), isIcon = 1;
    char macro[256] = "", text[256] = "", tooltip[256] = "tip";
    ASSERT_EQ(EditToolbarButton(FrameWindow, &id, macro, text, tooltip, &isIcon), 1);
    EXPECT_EQ(id, 5);
    EXPECT_EQ(isIcon, 0);
    EXPECT_STREQ(text, "F5");
    EXPECT_STREQ(tooltip, "tip");
}

TEST_F(ButtonDialogTest, AnIconButtonWithoutAnIconIsRefusedAndCancelChangesNothing)
{
    int tries = 0;
    answer = [&](const std::string&) {
        if (tries++ == 0) {
            Click(IDC_BUTTON_ICON_FILE);
            plat::HeadlessType("missing.ico");
            Click(IDOK);  // no icon: the dialog stays
        } else {
            Click(IDCANCEL);
        }
    };
    int id = CommandIdFromName("FileOpen"), isIcon = 1;
    char macro[256] = "", text[256] = "", tooltip[256] = "";
    EXPECT_EQ(EditToolbarButton(FrameWindow, &id, macro, text, tooltip, &isIcon), 0);
    EXPECT_EQ(tries, 2);
    EXPECT_EQ(id, CommandIdFromName("FileOpen"));
    EXPECT_STREQ(text, "");
}

TEST_F(ButtonDialogTest, TheFirstIconOfAFileIsTheFileAlone)
{
    answer = [](const std::string&) { Click(IDOK); };
    std::string text = Path("face.ico") + ",0";
    char buffer[256];
    std::strcpy(buffer, text.c_str());
    ASSERT_EQ(ChooseIconDialog(FrameWindow, buffer), 1);
    EXPECT_EQ(std::string(buffer), Path("face.ico"));
}

// A library with more icons than the chooser's table fills the list with
// as many as the table holds.
TEST_F(ButtonDialogTest, TheChooserListsAtMostItsTableOfIcons)
{
    HINSTANCE lib = LoadLibrary("VJMANYIC.DLL");
    ASSERT_GT(lib, 32);
    ASSERT_EQ(int(uintptr_t(ExtractIcon(0, "VJMANYIC.DLL", 0xFFFFFFFFu))), 1005);
    int listed = -1;
    answer = [&](const std::string&) {
        listed = int(SendDlgItemMessage(GetActiveWindow(), IDC_CHOOSE_ICON_LIST, LB_GETCOUNT, 0, 0));
        Click(IDCANCEL);
    };
    char buffer[256] = "VJMANYIC.DLL,1002";
    EXPECT_EQ(ChooseIconDialog(FrameWindow, buffer), 0);
    EXPECT_EQ(listed, ICON_TABLE_SIZE);
    EXPECT_STREQ(buffer, "VJMANYIC.DLL,1002");
    FreeLibrary(lib);
}

}  // namespace

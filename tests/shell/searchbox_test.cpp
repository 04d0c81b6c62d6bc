// Enter in the tool bar's search box searches the active document for the
// typed text.
#include "shellfixture.h"

#include "display/services.h"

using shelltest::WriteFile;

namespace {

TEST_F(ShellTest, EnterInTheToolBarSearchBoxFindsTheText)
{
    WriteFile(Path("VJW.INI"), "");
    WriteFile(Path("VJWKEY.INI"), "[ToolBar]\r\n\"\"\tSearchCombo\r\n\"open\"\tFileOpen\r\n");
    WriteFile(Path("memo.txt"), "first\r\nsecond\r\nthe needle\r\n");
    ASSERT_EQ(Start({Path("memo.txt")}), INIT_RUN);
    HWND combo = GetToolBarSearchCombo();
    ASSERT_NE(combo, 0);
    Document* doc = ActiveDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->CursorRow, 0);
    HWND edit = GetWindow(combo, GW_CHILD);
    plat::HeadlessClick(edit ? edit : combo, 3, 3);
    Pump();
    Type("needle");
    plat::HeadlessKey(VK_RETURN);
    Pump();
    EXPECT_EQ(doc->CursorRow, 2);
}

}  // namespace

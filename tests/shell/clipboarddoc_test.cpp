// The new document from the clipboard (option -C): an untitled document
// holding the clipboard's text, unchanged and without undo steps.
#include "shellfixture.h"

#include "textstore/rows.h"
#include "textstore/undo.h"

namespace {

std::string LineOf(Document* doc, int32_t row)
{
    RowInfo info{};
    if (GetRowInfo(doc, row, 1, &info, nullptr) <= 0 || !info.Text) return "";
    return std::string(info.Text, info.Length);
}

TEST_F(ShellTest, OptionCOpensTheClipboardsTextAsANewDocument)
{
    DefaultFiles();
    plat::HeadlessSetClipboardText("一行目\r\n二行目の\xFF\x80途中");
    ASSERT_EQ(Start({"-C"}), INIT_RUN);
    Document* doc = ActiveDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_STREQ(doc->Pathname, UNTITLED_PATH);
    EXPECT_EQ(LineOf(doc, 0), "一行目");
    EXPECT_EQ(LineOf(doc, 1).substr(0, 8), "二行目の");
    EXPECT_FALSE(doc->Modified) << "the new document counts as unchanged";
    EXPECT_EQ(CountUndoSteps(doc), 0);
    EXPECT_EQ(doc->CursorRow, 0) << "the cursor at the top";
}

}  // namespace

// Rows, edits and undo on documents read from files by the loader: reading
// on for rows beyond the loaded part, and undo back to the loaded text.
#include <gtest/gtest.h>

#include "storefixture.h"
#include "textstore/edit.h"
#include "textstore/loader.h"
#include "textstore/rows.h"
#include "textstore/undo.h"
#include "textstore/writer.h"
#include "textstore_env.h"

using namespace vjtest;

namespace {

class LoadedDocumentTest : public FileStoreTest {
protected:
    void Load(const std::string& bytes, int32_t row)
    {
        path = dir + "/DOC.TXT";
        WriteFile(path, bytes);
        ASSERT_TRUE(LoadDocument(path.c_str(), doc));
        ASSERT_EQ(LoadUpToRow(doc, row), 1);
    }
    std::string Write()
    {
        std::string out = dir + "/OUT.TXT";
        HFILE h = _lcreat(out.c_str(), 0);
        EXPECT_NE(h, HFILE_ERROR);
        EXPECT_EQ(WriteDocumentText(doc, h, nullptr, nullptr), 1);
        _lclose(h);
        return ReadFile(out);
    }
    std::string path;
};

std::string ManyLines(size_t bytes)
{
    std::string s;
    for (int i = 0; s.size() < bytes; ++i) s += "行" + std::to_string(i) + std::string(size_t(i % 90), 'x') + "\r\n";
    return s;
}

TEST_F(LoadedDocumentTest, RowsBeyondTheLoadedPartAreReadOnDemand)
{
    ASSERT_TRUE(InitTextPool(80));
    Load(ManyLines(400000), 1);
    ASSERT_FALSE(doc->FullyLoaded);
    int32_t loaded = doc->RowCount;
    int32_t far = loaded + 2000;
    EXPECT_GE(RowToLine(doc, far), 0);
    EXPECT_GT(doc->RowCount, far);
    LineIter it;
    LineRecord* r = LineIterBegin(doc, 5000, &it);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(std::string(LineText(r), 6), "行5000");

    // With the swap drive full, nothing more is read.
    SwapSpaceWarning = 1;
    EXPECT_EQ(RowToLine(doc, 100000000), -1);
    EXPECT_EQ(LineToRow(doc, 10000000), -1);
    SwapSpaceWarning = 0;
}

// Places kept by look-ups at the end of what is loaded, and in blocks the
// reading on pushes out to the swap file, hold while the file is read on:
// each line afterwards is found where its text says.
TEST_F(LoadedDocumentTest, KeptPlacesHoldWhileTheFileIsReadOn)
{
    ASSERT_TRUE(InitTextPool(80));
    Load(ManyLines(400000), 1);
    ASSERT_FALSE(doc->FullyLoaded);
    const int32_t first = RowToLine(doc, 0);
    ASSERT_EQ(first, 0);
    LineIter it;
    const int32_t last = doc->RowCount - 1;
    const int32_t end = RowToLine(doc, last);  // reads on a little
    ASSERT_GT(end, 0);
    ASSERT_EQ(LoadUpToRow(doc, doc->RowCount + 5000), 1);
    for (int32_t line : {end, end - 1, end + 1, first}) {
        int32_t row = LineToRow(doc, line);
        RowInfo ri{};
        ASSERT_EQ(GetRowInfo(doc, row, 1, &ri, nullptr), 1) << line;
        EXPECT_EQ(ri.LineNumber, line);
        EXPECT_EQ(ri.RowInLine, 0);
    }
    int32_t row = LineToRow(doc, 0);
    for (int32_t line = 0; line < end + 3000; line++) {
        SCOPED_TRACE(line);
        LineRecord* r = LineIterBegin(doc, line, &it);
        ASSERT_NE(r, nullptr);
        const std::string head = "行" + std::to_string(line);
        ASSERT_EQ(std::string(LineText(r), head.size()), head);
        ASSERT_EQ(LineToRow(doc, line), row);
        const int rows = LineRows(r);
        ASSERT_EQ(RowToLine(doc, row + rows - 1), line);
        ASSERT_EQ(LineStartRow(doc, row + rows - 1), row);
        row += rows;
    }
}

TEST_F(LoadedDocumentTest, UndoReturnsToTheLoadedTextByteForByte)
{
    std::string bytes = ManyLines(60000);
    Load(bytes, -1);
    doc->Window = HWND(100);
    ASSERT_TRUE(doc->FullyLoaded);
    ASSERT_EQ(doc->Modified, 0);
    ASSERT_EQ(ReplaceInLine(doc, 10, 0, 3, "置換", 4, -1), 1);
    doc->UndoContinue = 1;
    ASSERT_EQ(RemoveLine(doc, LineToRow(doc, 40)), 1);
    ASSERT_EQ(InsertLine(doc, LineToRow(doc, 300), "新しい行", 8, LINE_END_LF), 1);
    doc->UndoContinue = 0;
    SetDebugLevel(1);
    EXPECT_EQ(CheckDocument(doc, 1), 1);
    ASSERT_EQ(CountUndoSteps(doc), 1);
    Undo(doc);
    EXPECT_EQ(doc->Modified, 0);
    EXPECT_TRUE(SameBytes(Write(), bytes));
    UndoUndo(doc);
    EXPECT_EQ(doc->Modified, 1);
    doc->Window = 0;
}

}  // namespace

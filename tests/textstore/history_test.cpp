// The file history: order, the 40-entry limit, deletion, restored marks;
// and the stamps a save updates.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "storefixture.h"
#include "textstore/history.h"
#include "textstore/loader.h"
#include "textstore/save.h"
#include "textstore_env.h"

using namespace vjtest;

namespace {

// Adds documents to the file history and reads the entries back by index, where 0 is the most
// recent. The history outlives a single test, so SetUp empties every path once the base fixture is
// ready, an empty path being a free entry. Touch only names the document, while the later tests
// load and save real files. TearDown switches the stamp updates off again before the base class
// cleans up.
class HistoryTest : public FileStoreTest {
  protected:
    void SetUp() override {
        FileStoreTest::SetUp();
        for (int i = 0; i < FILE_HISTORY_COUNT; ++i) FileHistoryAt(i)->Path[0] = 0;
    }
    void TearDown() override {
        UpdateVersion = UpdateTime = 0;
        FileStoreTest::TearDown();
    }
    void Touch(int n) {
        std::snprintf(doc->Pathname, PATH_BUFFER_SIZE, "/F/%d.TXT", n);
        ASSERT_EQ(FileHistoryAdd(doc, true), 1);
    }
    std::string At(int i) { return FileHistoryAt(i)->Path; }
};

TEST_F(HistoryTest, OrderLimitAndDeletion) {
    for (int i = 0; i < 41; ++i) Touch(i);
    EXPECT_EQ(At(0), "/F/40.TXT");
    EXPECT_EQ(At(39), "/F/1.TXT");  // the least recent was dropped
    Touch(35);                       // index 5 moves to the front
    EXPECT_EQ(At(0), "/F/35.TXT");
    // Number n stood at index 40 - n. Taking 35 from index 5 shifts 40 to 36 down by one, so 34
    // stays at index 6.
    EXPECT_EQ(At(1), "/F/40.TXT");
    EXPECT_EQ(At(6), "/F/34.TXT");
    ASSERT_EQ(FileHistoryDelete(0, false), 1);
    EXPECT_EQ(At(0), "/F/40.TXT");
    // Deletion closes the gap, which leaves the last entry free.
    EXPECT_EQ(At(39), "");
    uint8_t flags[FILE_HISTORY_COUNT] = {};
    uint16_t indexes[FILE_HISTORY_COUNT] = {};
    EXPECT_EQ(FileHistoryDeleteMarked(flags, indexes), 0);
    // Each flag selects the index beside it. Both indexes refer to the list before the call: 0 and
    // 2 are 40 and 38, leaving 39 and 37 in front.
    flags[0] = flags[1] = 1;
    indexes[0] = 0;
    indexes[1] = 2;
    ASSERT_EQ(FileHistoryDeleteMarked(flags, indexes), 1);
    EXPECT_EQ(At(0), "/F/39.TXT");
    EXPECT_EQ(At(1), "/F/37.TXT");
    // The second argument asks for confirmation; the queued No must keep the entry.
    answers.Queue(IDNO);
    EXPECT_EQ(FileHistoryDelete(0, true), 0);
    EXPECT_EQ(At(0), "/F/39.TXT");
    std::strcpy(doc->Pathname, UNTITLED_PATH);
    EXPECT_EQ(FileHistoryAdd(doc, true), 0);
}

TEST_F(HistoryTest, PositionsAndMarksComeBack) {
    std::string path = dir + "/M.TXT", bytes;
    for (int i = 0; i < 50; ++i) bytes += "line " + std::to_string(i) + "\r\n";
    WriteFile(path, bytes);
    ASSERT_TRUE(LoadDocument(path.c_str(), doc));
    ASSERT_EQ(LoadUpToRow(doc, -1), 1);
    TextBlock* b = TouchBlock(doc, &doc->BlockTable[0]);
    LineRecord* r = FirstLineRecord(b);
    for (int i = 0; i < 50; ++i, r = NextLineRecord(r))
        if (i == 3 || i == 40) r->Flags |= LINE_MARKED;
    doc->CursorRow = 7;
    ASSERT_EQ(FileHistoryAdd(doc, false), 1);
    // Taken as a copy, so the later steps do not depend on the list itself.
    FileHistoryEntry e = *FileHistoryAt(0);
    EXPECT_EQ(e.CursorLine, 7);
    EXPECT_EQ(e.Marks[0], 3);
    EXPECT_EQ(e.Marks[1], 40);
    EXPECT_EQ(e.Marks[2], -1);
    // Clear the marks and restore them from the entry.
    r = FirstLineRecord(TouchBlock(doc, &doc->BlockTable[0]));
    for (int i = 0; i < 50; ++i, r = NextLineRecord(r)) r->Flags &= uint16_t(~LINE_MARKED);
    RestoreHistoryMarks(doc, &e, false);
    auto lines = DocumentLines(doc);
    r = FirstLineRecord(TouchBlock(doc, &doc->BlockTable[0]));
    int marked = 0;
    for (int i = 0; i < 50; ++i, r = NextLineRecord(r))
        if (r->Flags & LINE_MARKED) marked += i;
    // The sum of the marked rows shows which ones came back: 3 + 40.
    EXPECT_EQ(marked, 43);
}

TEST_F(HistoryTest, SaveUpdatesTheStamps) {
    std::string path = dir + "/S.TXT";
    WriteFile(path, "datetime=\"1999/01/02 03:04:05\"\r\nx version=  41 y\r\n");
    ASSERT_TRUE(LoadDocument(path.c_str(), doc));
    ASSERT_EQ(LoadUpToRow(doc, -1), 1);
    UpdateVersion = UpdateTime = 1;
    ASSERT_EQ(SaveDocument(doc, nullptr), 1);
    std::string saved = ReadFile(path);
    // The number grows by one and keeps its two leading blanks.
    EXPECT_NE(saved.find("x version=  42 y\r\n"), std::string::npos);
    EXPECT_EQ(saved.find("1999/01/02"), std::string::npos);
    EXPECT_EQ(saved.substr(0, 10), "datetime=\"");
    // The new stamp keeps the old width: 10 characters up to the quote and 19 of date and time put
    // the closing quote at index 29.
    EXPECT_EQ(saved[29], '"');
    EXPECT_STREQ(FileHistoryAt(0)->Path, doc->Pathname);
}

}  // namespace

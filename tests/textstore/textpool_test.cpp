// The text pool: slot counts, eviction of the least recently used block
// and its read-back, lost blocks, changed marks, block-table growth.
#include "storefixture.h"

#include <vector>

#include "search/services.h"

TEST(TextPoolSize, SlotsFromTheTextBufferSetting)
{
    // A slot takes 8 KB: 2,048 KB gives 256 slots and 9,999 KB gives 1,249, the remainder being
    // dropped. Settings below 80 KB are raised to 10 slots, and 64,000 KB, which would divide into
    // 8,000, is held at 4,000.
    struct { int kb, slots; } cases[] = {{0, 10}, {40, 10}, {80, 10}, {2048, 256}, {9999, 1249}, {64000, 4000}};
    for (auto& c : cases) {
        ASSERT_EQ(InitTextPool(c.kb), 1);
        EXPECT_EQ(GetTextPool().SlotCount, c.slots) << c.kb;
    }
    FreeTextStore();
}

using TextPoolTest = TextStoreTest;

TEST_F(TextPoolTest, EvictsLeastRecentlyUsedAndReadsBackByteIdentical)
{
    Document* d = OpenEmpty(0);
    // Eleven blocks in ten slots, each with its own text.
    for (int i = 0; i < 11; i++) {
        ASSERT_EQ(InsertBlockEntry(d, i), 1);
        ASSERT_TRUE(AppendLine(d, i, "block " + std::to_string(i) + " 表ソ\\|"));
        ASSERT_TRUE(AppendLine(d, i, std::string(2000, char('a' + i)), LINE_END_LF | LINE_CHANGED));
    }
    // The first block was touched longest ago and went out.
    EXPECT_TRUE(EntrySwapped(d->BlockTable[0]));
    for (int i = 1; i < 11; i++) EXPECT_FALSE(EntrySwapped(d->BlockTable[i])) << i;
    std::vector<uint16_t> flags;
    auto lines = BlockLines(d, 0, &flags);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "block 0 表ソ\\|");
    EXPECT_EQ(lines[1], std::string(2000, 'a'));
    EXPECT_EQ(flags[1], LINE_END_LF | LINE_CHANGED);
    // Reading it back evicted the next oldest, block 1.
    EXPECT_FALSE(EntrySwapped(d->BlockTable[0]));
    EXPECT_TRUE(EntrySwapped(d->BlockTable[1]));
    // CheckDocument does no counting at level 0 and just answers 1, so the trace is switched on
    // first.
    SetDebugLevel(1);
    EXPECT_EQ(CheckDocument(d, 1), 1);
    for (int i = 10; i >= 0; i--) {
        auto l = BlockLines(d, i);
        ASSERT_EQ(l.size(), 2u);
        EXPECT_EQ(l[0], "block " + std::to_string(i) + " 表ソ\\|");
    }
}

TEST_F(TextPoolTest, RepeatedTouchDoesNotAdvanceTheClock)
{
    Document* d = OpenEmpty(0);
    ASSERT_EQ(InsertBlockEntry(d, 0), 1);
    TouchBlock(d, &d->BlockTable[0]);
    // The first touch made block 0 the newest. Touching the newest block again must leave the
    // clock alone, so repeated access to one block uses up no clock values.
    uint32_t clock = GetTextPool().AccessClock;
    for (int i = 0; i < 5; i++) TouchBlock(d, &d->BlockTable[0]);
    EXPECT_EQ(GetTextPool().AccessClock, clock);
}

TEST_F(TextPoolTest, RefusedSwapReadComesBackAsQuestionMarksWithTheRowCount)
{
    Document* d = OpenEmpty(0);
    for (int i = 0; i < 10; i++) {
        ASSERT_EQ(InsertBlockEntry(d, i), 1);
        ASSERT_TRUE(AppendLine(d, i, "one"));
        // The last argument gives this line three rows, so a block has two lines but 1 + 3 = 4
        // rows, and the ten blocks have 40. The difference matters below, where lost text is
        // rebuilt by rows and not by lines.
        ASSERT_TRUE(AppendLine(d, i, "two, wrapped", LINE_END_CRLF, 3));
    }
    int32_t rows = d->RowCount;
    ASSERT_EQ(InsertBlockEntry(d, 10), 1);
    ASSERT_TRUE(EntrySwapped(d->BlockTable[0]));
    // The fault is armed after block 0 has gone out, so it hits the read that BlockLines causes.
    // The No to the retry question is queued ahead because the question comes up inside that call.
    plat::InjectFileFault({plat::FaultOp::Read, "", 1, 30});
    answers.Queue(IDNO);
    std::vector<uint16_t> flags;
    auto lines = BlockLines(d, 0, &flags);
    EXPECT_EQ(SwapErrorPending, 1);
    EXPECT_EQ(IsEscapePressed(), 1);
    ASSERT_FALSE(answers.shown.empty());
    EXPECT_EQ(answers.shown.back().text, "一時ファイルエラー\nリトライしますか?\n[いいえ]を選ぶとデータが破壊されます");
    SwapErrorPending = 0;
    ASSERT_EQ(lines.size(), 4u);  // one line per former row
    for (size_t i = 0; i < lines.size(); i++) {
        EXPECT_EQ(lines[i], "?");
        EXPECT_EQ(flags[i], LINE_CHANGED | LINE_END_CRLF);
    }
    EXPECT_EQ(d->RowCount, rows);
    EXPECT_EQ(d->TextLost, 1);
    SetDebugLevel(1);
    EXPECT_EQ(CheckDocument(d, 2), 1);
    // Saving over its own file is refused; another name is allowed.
    EXPECT_EQ(CheckLostTextBeforeSave(d, "/TMP/DOC.TXT"), 0);
    EXPECT_EQ(CheckLostTextBeforeSave(d, "/TMP/OTHER.TXT"), 1);
}

// A block the swap file cannot take (its disk is full) stays in memory: no
// question that only a loss would answer, one message, and the insertion
// that needed its slot fails; once the disk takes blocks again, it goes on.
TEST_F(TextPoolTest, RefusedSwapWriteKeepsTheBlockInMemory)
{
    Document* d = OpenEmpty(0);
    for (int i = 0; i < 10; i++) {
        ASSERT_EQ(InsertBlockEntry(d, i), 1);
        ASSERT_TRUE(AppendLine(d, i, "line " + std::to_string(i)));
    }
    for (uint64_t freeBytes : {uint64_t(1) << 30, uint64_t(100000)}) {
        answers.shown.clear();
        plat::SetDiskFreeOverride(freeBytes);
        plat::InjectFileFault({plat::FaultOp::Write, "", 1, 112, 2});
        // The ten slots are full, so the new entry needs block 0's slot. When the write fails, the
        // call has to back out completely: it returns 0, the table keeps 10 rows and block 0 is
        // still in memory.
        EXPECT_EQ(InsertBlockEntry(d, 10), 0);
        EXPECT_EQ(d->BlockCount, 10);
        EXPECT_FALSE(EntrySwapped(d->BlockTable[0]));
        ASSERT_EQ(answers.shown.size(), 1u);
        EXPECT_EQ(answers.shown[0].text.find("リトライ"), std::string::npos);
        EXPECT_EQ(SwapErrorPending, 0);
        EXPECT_EQ(d->TextLost, 0);
        // Besides checking the texts, this loop touches the blocks in order and leaves block 0 the
        // least recently used again, which the next round and the insertion after the loop rely
        // on.
        for (int i = 0; i < 10; i++) EXPECT_EQ(BlockLines(d, i), std::vector<std::string>{"line " + std::to_string(i)});
        plat::ClearFileFaults();
    }
    // The override of 100,000 free bytes is still in force here. The insertion succeeds because
    // the write itself now works, not because the disk reports more space.
    ASSERT_EQ(InsertBlockEntry(d, 10), 1);
    EXPECT_TRUE(EntrySwapped(d->BlockTable[0]));
    EXPECT_EQ(BlockLines(d, 0), std::vector<std::string>{"line 0"});
    SetDebugLevel(1);
    EXPECT_EQ(CheckDocument(d, 4), 1);
}

TEST_F(TextPoolTest, LostBlockOfManyEmptyRowsDoesNotOverrunTheBlock)
{
    Document* d = OpenEmpty(0);
    ASSERT_EQ(InsertBlockEntry(d, 0), 1);
    // 1,300 empty lines: 7,800 bytes, but 9,100 bytes as "?" lines.
    for (int i = 0; i < 1300; i++) ASSERT_TRUE(AppendLine(d, 0, ""));
    for (int i = 1; i < 10; i++) ASSERT_EQ(InsertBlockEntry(d, i), 1);
    ASSERT_EQ(InsertBlockEntry(d, 10), 1);
    ASSERT_TRUE(EntrySwapped(d->BlockTable[0]));
    plat::InjectFileFault({plat::FaultOp::Read, "", 1, 30});
    answers.Queue(IDNO);
    TextBlock* b = TouchBlock(d, &d->BlockTable[0]);
    SwapErrorPending = 0;
    ASSERT_NE(b, nullptr);
    EXPECT_LE(b->Used, BLOCK_RECORD_BYTES);
    EXPECT_EQ(EntryLines(d->BlockTable[0]), 1300);
    EXPECT_EQ(EntryRows(d->BlockTable[0]), 1300);
    EXPECT_EQ(d->RowCount, 1300);
    auto lines = BlockLines(d, 0);
    EXPECT_EQ(lines.front(), "?");
    EXPECT_EQ(lines.back(), "");
    SetDebugLevel(1);
    EXPECT_EQ(CheckDocument(d, 3), 1);
}

TEST_F(TextPoolTest, ClearingChangedMarksWaitsForSwappedBlocks)
{
    Document* d = OpenEmpty(0);
    for (int i = 0; i < 11; i++) {
        ASSERT_EQ(InsertBlockEntry(d, i), 1);
        ASSERT_TRUE(AppendLine(d, i, "x", LINE_CHANGED | LINE_MARKED | LINE_END_LF));
    }
    ASSERT_TRUE(EntrySwapped(d->BlockTable[0]));
    // Blocks in memory have their marks changed at once. Block 0 is in the swap file, so it gets a
    // flag in its table entry instead and is not read back just for this.
    ResetModifyMarks(d);
    EXPECT_TRUE(d->BlockTable[0].Location & BLOCK_CLEAR_PENDING);
    std::vector<uint16_t> flags;
    BlockLines(d, 5, &flags);
    EXPECT_EQ(flags[0], LINE_CHANGED_SAVED | LINE_MARKED | LINE_END_LF);
    flags.clear();
    BlockLines(d, 0, &flags);  // read back: the pending clear runs now
    EXPECT_EQ(flags[0], LINE_CHANGED_SAVED | LINE_MARKED | LINE_END_LF);
    EXPECT_FALSE(d->BlockTable[0].Location & BLOCK_CLEAR_PENDING);
}

// The table grows by 50 rows when the 996th block comes, and goes on past
// 10,000 rows (a 64 MB text needs about 8,200, a replace-all that lengthens
// it more) with every block where it belongs.
TEST_F(TextPoolTest, BlockTableGrowsAt996AndGoesOnPastTenThousandRows)
{
    Document* d = OpenEmpty(0);
    ASSERT_EQ(d->BlockCapacity, 1000);
    auto add = [&](int index, int label) {
        ASSERT_EQ(InsertBlockEntry(d, index), 1) << label;
        ASSERT_TRUE(AppendLine(d, index, "block " + std::to_string(label)));
    };
    for (int i = 0; i < 995; i++) add(i, i);
    EXPECT_EQ(d->BlockCapacity, 1000);
    add(995, 995);
    EXPECT_EQ(d->BlockCapacity, 1050);
    const int total = 10200;
    for (int i = 996; i < total; i++) add(i, i);
    add(0, -1);  // one at the front: every row after it moves
    EXPECT_EQ(d->BlockCount, total + 1);
    EXPECT_GT(d->BlockCapacity, d->BlockCount);
    EXPECT_TRUE(answers.shown.empty());
    EXPECT_EQ(d->RowCount, total + 1);
    // The block put in front shifted the others by one, so label i is at index i + 1 and label -1
    // at index 0. The labels lie on both sides of the 10,000th row.
    for (int i : {-1, 0, 4999, 9999, 10000, total - 1})
        EXPECT_EQ(BlockLines(d, i + 1), std::vector<std::string>{"block " + std::to_string(i)}) << i;
    SetDebugLevel(1);
    EXPECT_EQ(CheckDocument(d, 4), 1);
}

// A block goes to a swap number beyond what 14 bits could name and comes
// back from it.
TEST_F(TextPoolTest, BlocksTakeSwapNumbersPastSixteenThousand)
{
    const int taken = 20000;
    // AllocSwapBlock only finds the lowest free number; without UseSwapBlock it would give the
    // same one again. After this loop 0 to 19,999 are taken, so the first block to go out gets
    // 20,000.
    for (int n = 0; n < taken; n++) UseSwapBlock(AllocSwapBlock());
    Document* d = OpenEmpty(0);
    for (int i = 0; i < 11; i++) {
        ASSERT_EQ(InsertBlockEntry(d, i), 1);
        ASSERT_TRUE(AppendLine(d, i, "block " + std::to_string(i)));
    }
    ASSERT_TRUE(EntrySwapped(d->BlockTable[0]));
    EXPECT_EQ(EntryNumber(d->BlockTable[0]), uint32_t(taken));
    ResetModifyMarks(d);
    EXPECT_TRUE(d->BlockTable[0].Location & BLOCK_CLEAR_PENDING);
    // The pending flag was set while the entry still had to lead to swap block 20,000; if setting
    // it disturbed the number, other text would come back here.
    EXPECT_EQ(BlockLines(d, 0), std::vector<std::string>{"block 0"});
    EXPECT_FALSE(EntrySwapped(d->BlockTable[0]));
    EXPECT_FALSE(d->BlockTable[0].Location & BLOCK_CLEAR_PENDING);
    EXPECT_TRUE(answers.shown.empty());
    EXPECT_EQ(d->TextLost, 0);
}

TEST_F(TextPoolTest, RemovingEntriesAndTheLastLine)
{
    Document* d = OpenEmpty(0);
    ASSERT_EQ(InsertBlockEntry(d, 0), 1);
    ASSERT_EQ(InsertBlockEntry(d, 1), 1);
    ASSERT_TRUE(AppendLine(d, 1, "kept"));
    RemoveBlockEntry(d, &d->BlockTable[0]);
    EXPECT_EQ(d->BlockCount, 1);
    EXPECT_EQ(BlockLines(d, 0), std::vector<std::string>{"kept"});
    EXPECT_EQ(FreeDocumentBlocks(d), 1);
    EXPECT_EQ(d->BlockTable, nullptr);
    EXPECT_EQ(d->BlockCount, 0);
}

// Blocks read back in and then moved in the table by an insertion before
// them still go out under their own entries, with their own text.
TEST_F(TextPoolTest, EntriesThatMovedAreEvictedWithTheirOwnText)
{
    Document* d = OpenEmpty(0);
    for (int i = 0; i < 14; i++) {
        ASSERT_EQ(InsertBlockEntry(d, i), 1);
        ASSERT_TRUE(AppendLine(d, i, "block " + std::to_string(i)));
    }
    // The insertions left blocks 4 to 13 in memory. Reading 0 to 5 pushes out 4 to 9, and 4 and 5
    // come back in their turn, so the slots end up with 0 to 5 and 10 to 13.
    for (int i = 0; i < 6; i++) ASSERT_EQ(BlockLines(d, i)[0], "block " + std::to_string(i));  // read back in
    ASSERT_EQ(InsertBlockEntry(d, 0), 1);
    ASSERT_TRUE(AppendLine(d, 0, "new first"));
    RemoveBlockEntry(d, &d->BlockTable[3]);  // "block 2"
    // Fourteen blocks taken in turn through ten slots are out again before their next turn. The
    // first round thus evicts blocks whose rows have moved, and the second reads back what that
    // wrote.
    for (int round = 0; round < 2; round++)
        for (int i = 0; i < d->BlockCount; i++) {
            // Row 0 is the new first block, rows 1 and 2 hold blocks 0 and 1, and from row 3 on
            // the insertion and the removal cancel out, so block n is at row n.
            const int n = i == 0 ? -1 : i <= 2 ? i - 1 : i;
            ASSERT_EQ(BlockLines(d, i)[0], n < 0 ? "new first" : "block " + std::to_string(n)) << round << " " << i;
        }
    EXPECT_EQ(CheckDocument(d, 1), 1);
}

TEST_F(TextPoolTest, CheckDocumentFindsBrokenCounts)
{
    Document* d = OpenEmpty(0);
    ASSERT_EQ(InsertBlockEntry(d, 0), 1);
    ASSERT_TRUE(AppendLine(d, 0, "abc"));
    SetDebugLevel(0);
    d->RowCount = 5;
    EXPECT_EQ(CheckDocument(d, 0), 1);  // only checked with the trace on
    SetDebugLevel(1);
    EXPECT_EQ(CheckDocument(d, 0), 0);
    // The right row count is put back first, so the next failure comes from Used alone: 4 bytes is
    // less than a single empty line record needs.
    d->RowCount = 1;
    EXPECT_EQ(CheckDocument(d, 0), 1);
    TouchBlock(d, &d->BlockTable[0])->Used = 4;
    EXPECT_EQ(CheckDocument(d, 0), 0);
}

TEST_F(TextPoolTest, DocumentsShareThePool)
{
    Document* a = OpenEmpty(0, "/TMP/A.TXT");
    Document* b = OpenEmpty(1, "/TMP/B.TXT");
    for (int i = 0; i < 8; i++) {
        ASSERT_EQ(InsertBlockEntry(a, i), 1);
        ASSERT_TRUE(AppendLine(a, i, "a" + std::to_string(i)));
    }
    for (int i = 0; i < 8; i++) {
        ASSERT_EQ(InsertBlockEntry(b, i), 1);
        ASSERT_TRUE(AppendLine(b, i, "b" + std::to_string(i)));
    }
    // Sixteen blocks share ten slots, so the documents push each other's blocks out: when a's
    // block 2 is read, b's block 2 goes out and is read back right after. An eviction must
    // therefore find the right document as well as the right block.
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(BlockLines(a, i), std::vector<std::string>{"a" + std::to_string(i)});
        EXPECT_EQ(BlockLines(b, i), std::vector<std::string>{"b" + std::to_string(i)});
    }
    SetDebugLevel(1);
    EXPECT_EQ(CheckDocument(a, 0), 1);
    EXPECT_EQ(CheckDocument(b, 0), 1);
}

TEST_F(TextPoolTest, RefusedSwapReadRebuildsTheBlockAndFreesItsNumber)
{
    Document* d = OpenEmpty(0);
    for (int i = 0; i < 11; i++) {
        ASSERT_EQ(InsertBlockEntry(d, i), 1);
        ASSERT_TRUE(AppendLine(d, i, "text " + std::to_string(i)));
    }
    ASSERT_TRUE(EntrySwapped(d->BlockTable[0]));
    // The number is noted while block 0 is still out, since its entry no longer gives it after the
    // read. Making room for block 0 sends block 1 out under another number, so this one is free at
    // the end.
    int number = EntryNumber(d->BlockTable[0]);
    plat::InjectFileFault({plat::FaultOp::Read, "", 1, 30});
    answers.Queue(IDNO);
    EXPECT_EQ(BlockLines(d, 0), std::vector<std::string>{"?"});
    EXPECT_EQ(d->RowCount, 11);
    SwapErrorPending = 0;
    // The lost block's number is free for the next block that goes out.
    EXPECT_EQ(AllocSwapBlock(), number);
}

#include <fstream>
#include <sstream>

#include "textstore/save.h"

TEST_F(TextPoolTest, DocumentWithLostTextIsNotSavedOverItsFile)
{
    std::string file = dir + "/ORIG.TXT";
    std::ofstream(file, std::ios::binary) << "original text\r\n";
    Document* d = OpenEmpty(0, file.c_str());
    ASSERT_EQ(InsertBlockEntry(d, 0), 1);
    ASSERT_TRUE(AppendLine(d, 0, "?", LINE_CHANGED));
    d->TextLost = 1;
    d->Modified = 1;
    EXPECT_EQ(SaveDocumentCore(d, nullptr), SAVE_FAILED);
    ASSERT_FALSE(answers.shown.empty());
    EXPECT_NE(answers.shown.back().text.find("上書き保存できません"), std::string::npos);
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_EQ(s.str(), "original text\r\n");
}

// The automatic backup made before a swap block was lost keeps the lost
// text: later backups do not put the "?" lines in its place.
TEST_F(TextPoolTest, BackupBeforeALostBlockIsKept)
{
    std::string file = dir + "/ORIG.TXT";
    std::ofstream(file, std::ios::binary) << "original text\r\n";
    Document* d = OpenEmpty(0, file.c_str());
    for (int i = 0; i < 10; i++) {
        ASSERT_EQ(InsertBlockEntry(d, i), 1);
        ASSERT_TRUE(AppendLine(d, i, "kept " + std::to_string(i)));
    }
    d->FullyLoaded = 1;
    d->Modified = 1;
    ASSERT_EQ(AutoBackupDocument(d, false), 1);
    const std::string backup = dir + "/ORIG.TX~";
    auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    const std::string before = read(backup);
    ASSERT_NE(before.find("kept 0\r\n"), std::string::npos) << before;
    ASSERT_EQ(InsertBlockEntry(d, 10), 1);
    ASSERT_TRUE(EntrySwapped(d->BlockTable[0]));
    plat::InjectFileFault({plat::FaultOp::Read, "", 1, 30});
    answers.Queue(IDNO);
    ASSERT_EQ(BlockLines(d, 0), std::vector<std::string>{"?"});
    // With the fault and the pending error out of the way, TextLost is what is left to make the
    // next backup answer 0.
    plat::ClearFileFaults();
    SwapErrorPending = 0;
    ASSERT_EQ(d->TextLost, 1);
    EXPECT_EQ(AutoBackupDocument(d, false), 0);
    EXPECT_EQ(read(backup), before);
    EXPECT_EQ(read(file), "original text\r\n");
}

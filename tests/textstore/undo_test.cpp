// Undo and redo: byte-for-byte restoration, groups, linked groups at the
// group limit, trimming, Modified across loads and saves, failures.
#include "editfixture.h"

using UndoTest = EditTest;

TEST_F(UndoTest, TypingUndoneAndRedone)
{
    Document* d = Build({"abc"});
    ASSERT_EQ(ReplaceInLine(d, 0, 3, 0, " word", 5, -1), 1);
    EXPECT_EQ(CountUndoSteps(d), 1);
    Undo(d);
    EXPECT_EQ(Lines(d), std::vector<std::string>{"abc"});
    EXPECT_EQ(d->Modified, 0);
    // Undo restores the line's flags as well as its text, so the changed mark goes too.
    EXPECT_FALSE(FlagsOf(d, 0) & LINE_CHANGED);
    EXPECT_EQ(CountRedoSteps(d), 1);
    UndoUndo(d);
    EXPECT_EQ(Lines(d), std::vector<std::string>{"abc word"});
    EXPECT_EQ(d->Modified, 1);
    EXPECT_EQ(CountRedoSteps(d), 0);
    UndoUndo(d);  // nothing to redo
    EXPECT_EQ(Lines(d), std::vector<std::string>{"abc word"});

    Undo(d);
    ASSERT_EQ(ReplaceInLine(d, 0, 0, 0, "x", 1, -1), 1);  // a new edit discards redo
    EXPECT_EQ(CountRedoSteps(d), 0);
}

TEST_F(UndoTest, CompoundEditsUndoInOneStepByteForByte)
{
    std::vector<std::string> original;
    for (int i = 0; i < 40; i++) original.push_back("line " + std::to_string(i) + " 表示\\");
    Document* d = Build(original, 30);
    // One command: replaces, deletes, inserts and removes lines.
    ASSERT_EQ(ReplaceInLine(d, 0, 0, 4, "LINE", 4, -1), 1);
    // Set only after the first edit, which opened the step. While it is 1 the records of later
    // edits join that step, so the six edits count as one; back at 0, the next edit starts its
    // own.
    d->UndoContinue = 1;
    ASSERT_EQ(ReplaceInLine(d, LineToRow(d, 3), 2, 3, "", 0, LINE_END_LF), 1);
    ASSERT_EQ(InsertLine(d, LineToRow(d, 5), "inserted", 8, LINE_END_CR), 1);
    ASSERT_EQ(RemoveLine(d, LineToRow(d, 10)), 1);
    d->CursorRow = LineToRow(d, 20);
    d->CursorByte = 4;
    RowInfo ri = Row(d, d->CursorRow);
    ASSERT_EQ(SplitLineAtCursor(d, &ri, LINE_END_CRLF), 1);
    // The rows are fetched here because the split before has moved them.
    RowInfo pair[2] = {Row(d, LineToRow(d, 30)), Row(d, LineToRow(d, 31))};
    d->CursorRow = pair[0].Row;
    ASSERT_EQ(JoinWithNextLine(d, pair), 1);
    d->UndoContinue = 0;
    std::vector<std::string> changed = Lines(d);
    EXPECT_EQ(CountUndoSteps(d), 1);
    // The records have to be undone last first, since each position holds only for the text as its
    // edit left it.
    Undo(d);
    EXPECT_EQ(Lines(d), original);
    EXPECT_EQ(CheckDocument(d, 1), 1);
    EXPECT_EQ(d->Modified, 0);
    UndoUndo(d);
    EXPECT_EQ(Lines(d), changed);
    Undo(d);
    EXPECT_EQ(Lines(d), original);
}

TEST_F(UndoTest, SplitAndJoinUndoPlaceTheCursor)
{
    Document* d = Build({"abcdef", "next"});
    d->CursorRow = 0;
    d->CursorByte = 3;
    RowInfo ri = Row(d, 0);
    ASSERT_EQ(SplitLineAtCursor(d, &ri, LINE_END_CRLF), 1);
    Undo(d);
    EXPECT_EQ(Lines(d), (std::vector<std::string>{"abcdef", "next"}));
    EXPECT_EQ(d->CursorRow, 0);
    EXPECT_EQ(d->CursorByte, 3);  // at the join point

    RowInfo pair[2] = {Row(d, 0), Row(d, 1)};
    d->CursorRow = 0;
    ASSERT_EQ(JoinWithNextLine(d, pair), 1);
    Undo(d);
    EXPECT_EQ(Lines(d), (std::vector<std::string>{"abcdef", "next"}));
    EXPECT_EQ(d->CursorRow, 1);  // the start of the second line
    EXPECT_EQ(d->CursorByte, 0);
}

TEST_F(UndoTest, UndoingAnInsertedLastLine)
{
    Document* d = Build({"a", "b"});
    ASSERT_EQ(InsertLine(d, 2, "c", 1, LINE_END_CRLF), 1);
    // Both the cursor and the top row are put on the row that Undo takes away, so both have to be
    // moved back to a row that exists, at most 1.
    d->CursorRow = d->TopRow = 2;
    Undo(d);
    EXPECT_EQ(Lines(d), (std::vector<std::string>{"a", "b"}));
    EXPECT_LE(d->CursorRow, 1);
    EXPECT_LE(d->TopRow, 1);
}

TEST_F(UndoTest, ModifiedAcrossLoadAndSave)
{
    Document* d = Build({"text"});
    ASSERT_EQ(ReplaceInLine(d, 0, 0, 0, "1", 1, -1), 1);
    ASSERT_EQ(ReplaceInLine(d, 0, 0, 0, "2", 1, -1), 1);
    Undo(d);
    EXPECT_EQ(d->Modified, 1);
    Undo(d);
    EXPECT_EQ(d->Modified, 0);  // back to the loaded text

    UndoUndo(d);
    UndoUndo(d);
    MarkUndoSaved(d);  // saved here
    d->Modified = 0;
    Undo(d);
    EXPECT_EQ(d->Modified, 1);  // differs from the saved file now
    Undo(d);
    // The text is as loaded again, but the file was saved as "21text", so the document still
    // counts as modified. After a save, the saved point decides and not the loaded text.
    EXPECT_EQ(d->Modified, 1);
    EXPECT_EQ(Lines(d), std::vector<std::string>{"text"});
}

TEST_F(UndoTest, GroupLimitLinksGroupsThatUndoTogether)
{
    std::vector<std::string> original(60, std::string(600, 'o'));
    Document* d = Build(original);
    // One action deleting 500 bytes from each line: 60 records of 508 bytes
    // pass the 20,480-byte group limit twice.
    for (int32_t line = 0; line < 60; line++) {
        ASSERT_EQ(ReplaceInLine(d, LineToRow(d, line), 0, 500, "", 0, -1), 1);
        d->UndoContinue = 1;
    }
    d->UndoContinue = 0;
    // Forty records of 508 bytes make 20,320 and one more would make 20,828, so a further group is
    // opened. UNDO_LINKED ties it to the one before, and the count of steps treats them as one.
    EXPECT_GE(d->UndoCount, 2);
    EXPECT_TRUE(d->UndoGroups[1].Flags & UNDO_LINKED);
    EXPECT_EQ(CountUndoSteps(d), 1);
    for (int i = 0; i < d->UndoCount; i++) EXPECT_LT(d->UndoGroups[i].Size, UNDO_GROUP_LIMIT);
    Undo(d);
    EXPECT_EQ(Lines(d), original);
    EXPECT_EQ(CountUndoSteps(d), 0);
    EXPECT_EQ(CountRedoSteps(d), 1);
    UndoUndo(d);
    EXPECT_EQ(Lines(d), std::vector<std::string>(60, std::string(100, 'o')));
    EXPECT_EQ(CheckDocument(d, 1), 1);
}

TEST_F(UndoTest, TheThousandthGroupDropsTheTenOldest)
{
    Document* d = Build({"x"});
    SetUndoBlock(d, 1);
    SetUndoBlock(d, 0);
    // Set by hand to an index into the groups. When the ten oldest go, it has to follow its group
    // from 500 to 490.
    d->UndoBlockStart = 500;
    for (int i = 0; i < 999; i++) ASSERT_EQ(ReplaceInLine(d, 0, 0, 0, "a", 1, -1), 1);
    EXPECT_EQ(d->UndoCount, 999);
    ASSERT_EQ(ReplaceInLine(d, 0, 0, 0, "a", 1, -1), 1);
    EXPECT_EQ(d->UndoCount, 990);
    EXPECT_EQ(d->UndoPosition, 990);
    EXPECT_EQ(d->UndoBlockStart, 490);
    // The vacated entries own nothing (clearing frees each block once).
    for (int i = 990; i < d->UndoCapacity; i++) {
        EXPECT_EQ(d->UndoGroups[i].Data, nullptr) << i;
        EXPECT_EQ(d->UndoGroups[i].Size, 0) << i;
    }
    // The 1,000 insertions made a line of 1,001 characters; the 990 groups left take back 990 of
    // them.
    for (int i = 0; i < 990; i++) Undo(d);
    EXPECT_EQ(LineLength(Row(d, 0).Line), 11);  // ten actions can no longer be undone
    ClearUndoBuffer(d);
    EXPECT_EQ(CountUndoSteps(d), 0);
}

TEST_F(UndoTest, DroppingABigCutClearsVacatedEntries)
{
    Document* d = Build({"x"});
    for (int i = 0; i < 3; i++) ASSERT_EQ(ReplaceInLine(d, 0, 0, 0, "a", 1, -1), 1);
    // A big cut's record opens the fourth group.
    uint8_t* p = AddUndoRecord(d, 0, 0, UNDO_BIG_CUT, UNDO_BIG_CUT_PAYLOAD);
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 2; i++) ASSERT_EQ(ReplaceInLine(d, 0, 0, 0, "b", 1, -1), 1);
    ASSERT_EQ(d->UndoCount, 6);
    // Groups 0 to 2 are the "a" insertions, 3 is the big cut, 4 and 5 are the "b" insertions. The
    // cut goes together with the groups before it, because those could be undone only after it;
    // the two behind it stay.
    DropCutBufferUndo();
    EXPECT_EQ(d->UndoCount, 2);
    EXPECT_EQ(d->UndoPosition, 2);
    for (int i = 2; i < 6; i++) EXPECT_EQ(d->UndoGroups[i].Data, nullptr) << i;
    Undo(d);
    Undo(d);
    EXPECT_EQ(Lines(d), std::vector<std::string>{"aaax"});
    ClearUndoBuffer(d);
}

TEST_F(UndoTest, ARecordingFailureInsideAStepClearsTheHistory)
{
    // 33 insertions of 2,000 bytes undo into deletions that hold the bytes:
    // the rewritten group would pass 64 KB, so the inverse record fails.
    std::vector<std::string> original(33, "");
    Document* d = Build(original);
    std::string text(2000, 't');
    for (int32_t line = 0; line < 33; line++) {
        ASSERT_EQ(ReplaceInLine(d, LineToRow(d, line), 0, 0, text.data(), 2000, -1), 1);
        d->UndoContinue = 1;
    }
    d->UndoContinue = 0;
    ASSERT_EQ(CountUndoSteps(d), 1);
    // After 32 inverse records 64,000 bytes of text are held, and the 33rd would bring that past
    // 65,536. The failure thus comes with the step almost undone, and groups that no longer fit
    // the text are dropped.
    Undo(d);
    EXPECT_EQ(CountUndoSteps(d), 0);
    EXPECT_EQ(CountRedoSteps(d), 0);
    // The early end must still put back EditMode and UndoContinue, or later edits could go
    // unrecorded or join a step that is gone.
    EXPECT_EQ(EditMode, EDIT_NORMAL);
    EXPECT_EQ(d->UndoContinue, 0);
    EXPECT_EQ(CheckDocument(d, 1), 1);
}

TEST_F(UndoTest, BuffersAndReadOnlyDocuments)
{
    Document* d = Build({"a"});
    // ReplaceInLine does not stop at ReadOnly, but Undo does: it leaves the text alone and keeps
    // the step, which is why the same step can be undone once the flag is cleared.
    d->ReadOnly = 1;
    ASSERT_EQ(ReplaceInLine(d, 0, 0, 0, "b", 1, -1), 1);
    Undo(d);
    EXPECT_EQ(Lines(d), std::vector<std::string>{"ba"});
    d->ReadOnly = 0;
    Undo(d);
    EXPECT_EQ(Lines(d), std::vector<std::string>{"a"});

    Document* cut = OpenEmpty(CUT_BUFFER_SLOT);
    EXPECT_EQ(AddUndoRecord(cut, 0, 0, UNDO_INSERTED_LINE, 0), nullptr);
    // No record is made in the cut buffer's slot or while a split is under way. EditMode is shared
    // beyond this test, so it is set back afterwards.
    EditMode = EDIT_SPLITTING;
    EXPECT_EQ(AddUndoRecord(d, 0, 0, UNDO_INSERTED_LINE, 0), nullptr);
    EditMode = EDIT_NORMAL;
}

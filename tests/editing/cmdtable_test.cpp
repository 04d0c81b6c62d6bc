/*
 * Checks the command table and the ways to find a row in it. One pass over the rows tests the ids,
 * handlers, texts and flags, and the later tests look rows up by id, name, handler and name
 * checksum. The lookups meet at the row index: a name gives an id, an id gives a row, and the row
 * gives the name, label and description. The expected counts and row positions are fixed numbers,
 * so a change to the table has to be matched here.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "editing/commands.h"
#include "editing/keys.h"

namespace {

// An unknown name gives id 0 and then row -1, which must not be used as an index into
// CommandTable.
int Row(const char* name) { return CommandRowFromId(CommandIdFromName(name)); }

TEST(CommandTable, HasAllRowsInNameOrderWithTerminator)
{
    std::set<int> ids;
    for (int i = 0; i < COMMAND_COUNT; i++) {
        const CommandEntry& e = CommandTable[i];
        ASSERT_NE(e.Id, 0) << i;
        // Ids are odd, so an even number such as 1002 finds no row even though it lies inside the
        // range.
        EXPECT_EQ(e.Id % 2, 1) << CommandNameFromRow(i);
        EXPECT_GE(e.Id, 1001);
        EXPECT_LE(e.Id, 2733);
        EXPECT_NE(e.Handler, nullptr) << CommandNameFromRow(i);
        EXPECT_LE(strlen(CommandDescriptionFromRow(i)), 62u) << CommandNameFromRow(i);
        const char* label = CommandLabelFromRow(i);
        // strlen counts bytes: two kanji and two spaces make 4 + 2 = 6.
        EXPECT_TRUE(strlen(label) == 6 || strlen(label) == 0) << CommandNameFromRow(i);
        ids.insert(e.Id);
    }
    // The set drops duplicates, so the sizes agree only when no two rows share an id.
    EXPECT_EQ(ids.size(), size_t(COMMAND_COUNT));
    EXPECT_EQ(CommandTable[COMMAND_COUNT].Id, 0);
    EXPECT_EQ(CommandTable[COMMAND_COUNT].Flags, 0);
    EXPECT_EQ(CommandTable[COMMAND_COUNT].Handler, nullptr);
    EXPECT_STREQ(CommandNameFromRow(0), "BlockBoxEdit");
    EXPECT_STREQ(CommandNameFromRow(COMMAND_COUNT - 1), "WindowTileYoko2");
    // The fixed exceptions to the name order.
    EXPECT_EQ(Row("FileOpenVJ"), Row("FileOpen2") + 1);
    EXPECT_EQ(Row("FileOpenCommon"), Row("FileOpenVJ") + 1);
    // Plain name order would put FileSave before FileVJEnd.
    EXPECT_EQ(Row("FileVJEnd"), Row("FilePrint") + 1);
    EXPECT_EQ(Row("FileSave"), Row("FileVJEnd") + 1);
}

TEST(CommandTable, FlagCountsAndTellingRows)
{
    int noDoc = 0, edits = 0, self = 0;
    for (int i = 0; i < COMMAND_COUNT; i++) {
        // The comparison gives 0 or 1, so the sum counts rows whatever the value of the flag bit.
        noDoc += (CommandTable[i].Flags & CMD_NO_DOCUMENT) != 0;
        edits += (CommandTable[i].Flags & CMD_EDITS_AT_CURSOR) != 0;
        self += (CommandTable[i].Flags & CMD_SELF_RECORDING) != 0;
    }
    EXPECT_EQ(noDoc, 91);
    EXPECT_EQ(edits, 66);
    EXPECT_EQ(self, 58);
    EXPECT_EQ(CommandTable[Row("KeySet")].Flags, 0x4100);
    EXPECT_EQ(CommandTable[Row("Font")].Flags & CMD_CATEGORY_MASK, 0x0080);
    EXPECT_EQ(CommandTable[Row("ModeDebug")].Flags & CMD_CATEGORY_MASK, 0);
    EXPECT_EQ(CommandTable[Row("ScrollUpPage")].Flags & CMD_CATEGORY_MASK, CMD_MOVEMENT);
    EXPECT_STREQ(CommandDescriptionFromRow(Row("Repeat")), "最後の操作を繰り返し");
    EXPECT_STREQ(CommandLabelFromRow(Row("Repeat")), "Repeat");
    EXPECT_STREQ(CommandLabelFromRow(Row("FileVJEnd")), "終了  ");
    EXPECT_STREQ(CommandLabelFromRow(Row("ModeDebug")), "      ");
    EXPECT_STREQ(CommandLabelFromRow(Row("ListMark")), "ﾏｰｸ L ");
    EXPECT_STREQ(CommandLabelFromRow(Row("SearchBracketUp")), "{ ▲  ");
    EXPECT_STREQ(CommandDescriptionFromRow(Row("TagJumpMark")), "");
    EXPECT_STREQ(CommandLabelFromRow(Row("Dummy")), "");
}

TEST(CommandLookup, ByIdAndName)
{
    EXPECT_EQ(CommandIdFromName("FileSave"), 1003);
    EXPECT_EQ(CommandIdFromName("FILESAVE"), 1003);
    EXPECT_EQ(CommandIdFromName("Filesave"), 1003);
    // Case is ignored after the first letter, but the first letter itself has to match.
    EXPECT_EQ(CommandIdFromName("fileSave"), 0);
    EXPECT_EQ(CommandIdFromName(""), 0);
    EXPECT_EQ(CommandIdFromName("FileSav"), 0);
    EXPECT_EQ(CommandRowFromId(0), -1);
    EXPECT_EQ(CommandRowFromId(1002), -1);
    EXPECT_EQ(CommandRowFromId(6001), -1);
    EXPECT_STREQ(CommandNameFromRow(CommandRowFromId(2505)), "Repeat");
    EXPECT_EQ(CommandRowFromHandler(Repeat), CommandRowFromId(IDM_Repeat));
    EXPECT_EQ(CommandRowFromHandler(nullptr), -1);
}

TEST(CommandLookup, ByChecksumTakesTheExactName)
{
    BuildCommandNameChecksums();
    // Rows whose names have the same byte sum: the exact name wins.
    bool foundPair = false;
    // The break leaves only the inner loop; foundPair ends the outer one.
    for (int i = 0; i < COMMAND_COUNT && !foundPair; i++)
        for (int j = i + 1; j < COMMAND_COUNT; j++)
            if (CommandNameChecksums[i] == CommandNameChecksums[j]) {
                // A lookup that stopped at the first equal sum would return i here.
                EXPECT_EQ(CommandRowFromNameChecksum(CommandNameFromRow(j)), j);
                EXPECT_EQ(CommandRowFromNameChecksum(CommandNameFromRow(i)), i);
                foundPair = true;
                break;
            }
    EXPECT_TRUE(foundPair);
    // Two letters differ by 32 each, so this sum is 64 away from that of FileSave.
    EXPECT_EQ(CommandRowFromNameChecksum("filesave"), -1);
    EXPECT_EQ(CommandRowFromNameChecksum("FileSave"), CommandRowFromId(1003));
}

}  // namespace

// The document table: reset defaults, buffer slots, slot queries.
#include "storefixture.h"

#include "textstore/filepath.h"

using DocumentTest = TextStoreTest;

// Checks the global document table: what a reset sets or keeps, how slots are counted and found,
// and how a path is stored. The tests write fields of a slot directly, call one store function and
// read the fields back. Because the table and the switches are global, window numbers and switches
// set here are put back to zero by the test that set them.
TEST_F(DocumentTest, ResetGivesTheBuiltInDefaults)
{
    Document* d = &DocumentTable[3];
    // Four fields get values foreign to the defaults. The caption, window and screen width must
    // outlive the reset, while the cursor row must go back to 0.
    std::strcpy(d->Caption[2], "kept");
    d->Window = 77;
    d->ScreenWidth = 90;
    d->CursorRow = 12;
    ResetDocument(d);
    EXPECT_EQ(d->Window, 77);
    EXPECT_EQ(d->ScreenWidth, 90);
    EXPECT_EQ(d->CursorRow, 0);
    EXPECT_STREQ(d->Caption[2], "kept");
    EXPECT_EQ(d->Width, 80);
    EXPECT_EQ(d->TabStop, 8);
    EXPECT_EQ(d->PrintNumber, 6);
    EXPECT_EQ(d->PrintCaption, 1);
    EXPECT_EQ(d->PageLine, 60);
    EXPECT_EQ(d->FormatWidth, 70);
    EXPECT_EQ(d->StyleNo, -1);
    EXPECT_EQ(d->BlockCapacity, 1000);
    EXPECT_EQ(d->FileHandle, -1);
    EXPECT_EQ(d->LastChangedLine, -1);
    EXPECT_EQ(d->CommentDirtyLast, -1);
    EXPECT_EQ(d->UndoCapacity, 1000);
    EXPECT_NE(d->UndoGroups, nullptr);
    EXPECT_EQ(d->ConvertOnSave, 0);
    EXPECT_STREQ(d->Fontname, "FixedSys");
    for (int32_t j : d->JumpHistory) EXPECT_EQ(j, -1);
    d->Window = 0;
}

TEST_F(DocumentTest, BufferSlotsAreReadOnlyWithoutUndo)
{
    for (int slot : {CUT_BUFFER_SLOT, BOX_CUT_BUFFER_SLOT, LINE_DELETE_BUFFER_SLOT}) {
        Document* d = &DocumentTable[slot];
        ResetDocument(d);
        EXPECT_EQ(d->ReadOnly, 1);
        EXPECT_EQ(d->UndoGroups, nullptr);
        EXPECT_EQ(d->UndoCapacity, 0);
        EXPECT_EQ(d->BufferKind, slot == LINE_DELETE_BUFFER_SLOT ? 2 : 1);
    }
}

TEST_F(DocumentTest, ReadOnlyStartSwitch)
{
    ReadOnlyStartSwitch = 1;
    ResetDocument(&DocumentTable[0]);
    EXPECT_EQ(DocumentTable[0].ReadOnly, 1);
    ReadOnlyStartSwitch = 0;
    ResetDocument(&DocumentTable[0]);
    EXPECT_EQ(DocumentTable[0].ReadOnly, 0);
}

TEST_F(DocumentTest, SlotCountsAndLookup)
{
    // Made-up handles, all nonzero, occupy every slot; a slot counts as free when its window is 0,
    // and the hidden buffer window does not.
    for (int i = 0; i < MAX_DOCUMENTS; i++) DocumentTable[i].Window = HWND(10 + i);
    DocumentTable[CUT_BUFFER_SLOT].Window = BUFFER_WINDOW_HIDDEN;
    int lowest = -1;
    EXPECT_EQ(CountFreeDocumentSlots(&lowest), 0);
    // Slot 7 is freed before slot 4, so the result 4 shows that the lowest index is reported, not
    // the first one freed.
    DocumentTable[7].Window = 0;
    DocumentTable[4].Window = 0;
    EXPECT_EQ(CountFreeDocumentSlots(&lowest), 2);
    EXPECT_EQ(lowest, 4);
    EXPECT_EQ(CountDocumentWindows(), 18);
    // A second window adds a pane to the same document: 18 windows, 19 panes.
    DocumentTable[2].SecondWindow = 99;
    EXPECT_EQ(CountDocumentPanes(), 19);
    DocumentTable[2].SecondWindow = 0;

    char path[] = "/tmp/Memo.txt";
    ASSERT_EQ(SetDocumentPath(path, &DocumentTable[5]), 1);
    // The name keeps its spelling: another case is another file here.
    EXPECT_STREQ(DocumentTable[5].Pathname, "/tmp/Memo.txt");
    EXPECT_STREQ(DocumentTable[5].Filename, "Memo.txt");
    EXPECT_EQ(FindDocumentByName("/tmp/Memo.txt"), 5);
    EXPECT_EQ(FindDocumentByName("/TMP/MEMO.TXT"), -1);
    for (auto& d : DocumentTable) d.Window = 0;
}

TEST_F(DocumentTest, OverlongPathIsRefusedWithAMessage)
{
    // 301 characters are too many; the refused call must leave the old path in place.
    std::string longPath = "/" + std::string(300, 'a');
    std::strcpy(DocumentTable[1].Pathname, "/OLD");
    EXPECT_EQ(SetDocumentPath(longPath.data(), &DocumentTable[1]), 0);
    EXPECT_STREQ(DocumentTable[1].Pathname, "/OLD");
    EXPECT_EQ(answers.shown.size(), 1u);
}

TEST_F(DocumentTest, ByteSizeOfAPartlyLoadedDocument)
{
    Document d{};
    // The read position differs from the loaded bytes on purpose: the size is 1000 in memory plus
    // the 3800 still unread, 4800. Once fully loaded, the file size and read position no longer
    // count.
    d.LoadedBytes = 1000;
    d.FileSize = 5000;
    d.ReadPosition = 1200;
    EXPECT_EQ(DocumentByteSize(&d), 1000 + 5000 - 1200);
    d.FullyLoaded = 1;
    EXPECT_EQ(DocumentByteSize(&d), 1000);
}

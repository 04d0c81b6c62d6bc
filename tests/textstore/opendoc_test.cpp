// Opening documents in windows in the running editor: the place a file in
// the history is opened at, files already open, untitled documents and
// second windows.
#include "shell/shellfixture.h"

#include <cstring>
#include <unistd.h>
#include <string>

#include "textstore/history.h"
#include "textstore/loader.h"
#include "textstore/opendoc.h"
#include "textstore/textpool.h"

using shelltest::WriteFile;

namespace {

// Opens documents in a started editor and checks which window ends up active, how many there are
// and where the cursor stands. The third argument of OpenDocument depends on the mode: a row to go
// to, with -1 for none, or the slot of a document when a second window is asked for. The tests
// call Pump after opening or closing, so that pending messages are handled before they look at the
// windows. Remembered places are tested by closing memo.txt, editing its history entry in place
// and opening the file again.
const char Memo[] = "first line\r\n二行目 second\r\nthird line\r\n";

class OpenDocTest : public ShellTest {
protected:
    std::string memo;

    void SetUp() override
    {
        ShellTest::SetUp();
        WriteFile(Path("VJW.INI"), "[Mode]\r\nChildMax=FALSE\r\n");
        DefaultFiles();
        memo = Path("memo.txt");
        WriteFile(memo, Memo);
        // The INI file has to be in place before this call, which starts the editor. A failed
        // assertion in SetUp also keeps the test body from running.
        ASSERT_EQ(Start({}), INIT_RUN);
    }

    // Opens memo.txt, closes it (the history keeps its place) and lets the
    // test change the remembered entry before it is opened again.
    FileHistoryEntry* Remembered()
    {
        // EXPECT and not ASSERT, because an ASSERT can only be used in a function that returns
        // void.
        EXPECT_EQ(OpenDocument(memo.c_str(), OPEN_FILE, -1), OPENDOC_DONE);
        Pump();
        SendMessage(ActiveDocumentWindow, WM_CLOSE, 0, 0);
        Pump();
        // The file closed last is entry 0. The pointer leads into the history itself, so what a
        // test writes through it is what the next open finds.
        FileHistoryEntry* e = FileHistoryAt(0);
        EXPECT_EQ(std::string(e->Path), memo);
        return e;
    }
};

TEST_F(OpenDocTest, FileInHistoryOpensAtItsPlace)
{
    struct Case {
        int16_t rememberedByte;
        int16_t byte;
    };
    // Byte 3 is the second byte of 行: the cursor moves back onto it.
    for (Case c : {Case{4, 4}, Case{3, 2}, Case{100, 13}}) {
        SCOPED_TRACE(c.rememberedByte);
        FileHistoryEntry* e = Remembered();
        e->CursorLine = 1;
        e->CursorByte = c.rememberedByte;
        e->TopLine = 1;
        // Left, top, width and height, not right and bottom: the window must come out 400 wide and
        // 300 high.
        int16_t rect[4] = {10, 20, 400, 300};
        std::memcpy(e->WindowRect, rect, sizeof rect);
        int32_t jumps[JUMP_HISTORY_SIZE] = {2, 0, -1, -1, -1};
        std::memcpy(reinterpret_cast<char*>(e) + offsetof(FileHistoryEntry, JumpHistory), jumps, sizeof jumps);
        ASSERT_EQ(OpenDocument(memo.c_str(), OPEN_FILE, -1), OPENDOC_DONE);
        Pump();
        Document* doc = ActiveDocument();
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->CursorRow, 1);
        EXPECT_EQ(doc->CursorByte, c.byte);
        EXPECT_EQ(doc->TopRow, 1);
        EXPECT_EQ(doc->JumpHistory[0], 2);
        EXPECT_EQ(doc->JumpHistory[2], -1);
        RECT own, client;
        GetWindowRect(ActiveDocumentWindow, &own);
        GetWindowRect(MdiClientWindow, &client);
        // The remembered position is relative to the MDI client area, while GetWindowRect gives
        // screen coordinates, so the client's corner is subtracted.
        EXPECT_EQ(own.left - client.left, 10);
        EXPECT_EQ(own.top - client.top, 20);
        EXPECT_EQ(own.right - own.left, 400);
        EXPECT_EQ(own.bottom - own.top, 300);
        // Closed again, so that the next case starts from a fresh open and not from a window
        // already showing the file.
        SendMessage(ActiveDocumentWindow, WM_CLOSE, 0, 0);
        Pump();
    }
}

TEST_F(OpenDocTest, RememberedPlaceBeyondAShortenedFileEndsOnTheLastRow)
{
    FileHistoryEntry* e = Remembered();
    e->CursorLine = 50;
    e->CursorByte = 7;
    e->TopLine = 40;
    WriteFile(memo, "one\r\ntwo");
    ASSERT_EQ(OpenDocument(memo.c_str(), OPEN_FILE, -1), OPENDOC_DONE);
    Pump();
    Document* doc = ActiveDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->CursorRow, doc->RowCount - 1);
    // The remembered byte 7 belonged to a row that is gone, so the cursor goes to the start of the
    // last row and not to its end.
    EXPECT_EQ(doc->CursorByte, 0);
    EXPECT_LE(doc->TopRow, doc->CursorRow);
}

TEST_F(OpenDocTest, RequestedLineOrOpenExistingIgnoresTheRememberedPlace)
{
    struct Case {
        int mode;
        int32_t line;
        int32_t row;
    };
    for (Case c : {Case{OPEN_FILE, 2, 2}, Case{OPEN_EXISTING, -1, 0}, Case{OPEN_EXISTING_AT_PLACE, -1, 1}}) {
        SCOPED_TRACE(c.mode);
        FileHistoryEntry* e = Remembered();
        e->CursorLine = 1;
        e->TopLine = 1;
        ASSERT_EQ(OpenDocument(memo.c_str(), c.mode, c.line), OPENDOC_DONE);
        Pump();
        ASSERT_NE(ActiveDocument(), nullptr);
        EXPECT_EQ(ActiveDocument()->CursorRow, c.row);
        SendMessage(ActiveDocumentWindow, WM_CLOSE, 0, 0);
        Pump();
    }
}

TEST_F(OpenDocTest, OpenFileIsBroughtToTheFrontAlsoFromAnIcon)
{
    ASSERT_EQ(OpenDocument(memo.c_str(), OPEN_FILE, -1), OPENDOC_DONE);
    Pump();
    HWND first = ActiveDocumentWindow;
    ShowWindow(first, SW_MINIMIZE);
    ASSERT_EQ(OpenDocument(UNTITLED_PATH, OPEN_FILE, -1), OPENDOC_DONE);
    // The untitled path is never treated as already open: each call makes another document, which
    // gives three windows together with memo.txt.
    ASSERT_EQ(OpenDocument(UNTITLED_PATH, OPEN_FILE, -1), OPENDOC_DONE);
    Pump();
    EXPECT_EQ(CountDocumentWindows(), 3);  // two untitled documents
    // For a file that is already open the mode makes no difference: its window is restored and
    // activated, and no new one is made.
    for (int mode : {OPEN_FILE, OPEN_EXISTING, OPEN_AS_EUC, OPEN_FILE_LIST}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(OpenDocument(memo.c_str(), mode, -1), OPENDOC_DONE);
        Pump();
        EXPECT_EQ(ActiveDocumentWindow, first);
        EXPECT_FALSE(IsIconic(first));
        EXPECT_EQ(CountDocumentWindows(), 3);
        // Back to an icon, so that the next mode has to restore it again.
        ShowWindow(first, SW_MINIMIZE);
    }
    EXPECT_EQ(OpenDocument(Path("none.txt").c_str(), OPEN_EXISTING, -1), OPENDOC_MISSING);
}

// One file is one document, whatever path names it: through a linked
// folder or a second hard link it is the open document brought to the
// front, so that two documents never save over each other's edits.
TEST_F(OpenDocTest, SameFileUnderAnotherPathIsTheOpenDocument)
{
    ASSERT_EQ(symlink(dir.c_str(), Path("linked").c_str()), 0);
    ASSERT_EQ(link(memo.c_str(), Path("hard.txt").c_str()), 0);
    ASSERT_EQ(OpenDocument(memo.c_str(), OPEN_FILE, -1), OPENDOC_DONE);
    Pump();
    HWND first = ActiveDocumentWindow;
    // Puts another document in front, so that finding the first one active later shows it was
    // really brought forward.
    ASSERT_EQ(OpenDocument(UNTITLED_PATH, OPEN_FILE, -1), OPENDOC_DONE);
    Pump();
    for (const char* other : {"linked/memo.txt", "hard.txt"}) {
        SCOPED_TRACE(other);
        ASSERT_EQ(OpenDocument(Path(other).c_str(), OPEN_FILE, -1), OPENDOC_DONE);
        Pump();
        EXPECT_EQ(ActiveDocumentWindow, first);
        EXPECT_EQ(CountDocumentWindows(), 2);
    }
}

TEST_F(OpenDocTest, SecondWindowOnlyOnceAndOnlyOnAShownDocument)
{
    ASSERT_EQ(OpenDocument(memo.c_str(), OPEN_FILE, -1), OPENDOC_DONE);
    Pump();
    int slot = DocumentSlot(ActiveDocument());
    // A second window has no path of its own; the slot of the document it shows takes the place of
    // the line number.
    ASSERT_EQ(OpenDocument(nullptr, OPEN_SECOND_WINDOW, slot), OPENDOC_DONE);
    Pump();
    EXPECT_EQ(CountDocumentPanes(), 2);
    // The log is deleted first, so that its presence at the end must come from the refused calls.
    unlink(Path("VJWERROR.LOG").c_str());
    // Refused in turn: a document that already has its second window, the next slot, where this
    // test opened nothing, the number DOCUMENT_SLOTS, and the cut buffer, which is not shown.
    for (int32_t bad : {int32_t(slot), int32_t(slot + 1), int32_t(DOCUMENT_SLOTS), int32_t(CUT_BUFFER_SLOT)}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(OpenDocument(nullptr, OPEN_SECOND_WINDOW, bad), OPENDOC_FAILED);
    }
    EXPECT_EQ(CountDocumentPanes(), 2);
    EXPECT_TRUE(shelltest::Exists(Path("VJWERROR.LOG")));
}

TEST_F(OpenDocTest, CutBufferShownOnceIsBroughtToTheFront)
{
    Document* cut = &DocumentTable[CUT_BUFFER_SLOT];
    // A buffer that was never made is not shown.
    cut->Window = 0;
    EXPECT_EQ(OpenDocument(nullptr, OPEN_CUT_BUFFER, -1), OPENDOC_FAILED);
    EXPECT_EQ(ActiveDocumentWindow, 0);
    // Builds an empty cut buffer by hand. It must be marked as hidden before OPEN_CUT_BUFFER will
    // show it.
    ResetDocument(cut);
    ASSERT_EQ(OpenDocumentFile(nullptr, cut, OPEN_NEW), OPENED);
    cut->FullyLoaded = 1;
    cut->Window = BUFFER_WINDOW_HIDDEN;
    ASSERT_EQ(OpenDocument(nullptr, OPEN_CUT_BUFFER, -1), OPENDOC_DONE);
    Pump();
    HWND buffer = ActiveDocumentWindow;
    ASSERT_NE(buffer, 0);
    EXPECT_EQ(Caption(buffer), "カットバッファ");
    // Takes the front away from the buffer, so that the second OPEN_CUT_BUFFER has to reactivate
    // the same window.
    ASSERT_EQ(OpenDocument(memo.c_str(), OPEN_FILE, -1), OPENDOC_DONE);
    Pump();
    ASSERT_EQ(OpenDocument(nullptr, OPEN_CUT_BUFFER, -1), OPENDOC_DONE);
    Pump();
    EXPECT_EQ(ActiveDocumentWindow, buffer);
    // Closed, the buffer keeps its slot without a window.
    SendMessage(buffer, WM_CLOSE, 0, 0);
    Pump();
    EXPECT_EQ(cut->Window, BUFFER_WINDOW_HIDDEN);
    // Closing the window only hid the buffer, so its blocks are still held. The test frees them
    // and sets the slot back to never made, because DocumentTable is shared with other tests.
    FreeDocumentBlocks(cut);
    cut->Window = 0;
}

}  // namespace

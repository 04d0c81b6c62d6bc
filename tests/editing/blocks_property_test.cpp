// Random selecting, copying, cutting, pasting, deleting, popping, undoing
// and redoing on random documents: the text store stays consistent after
// every step, undoing everything and redoing it again comes back to the
// same text, and undoing everything gives back the original bytes (or, once
// a later change of the cut buffer dropped a big cut's record, the text as
// it stood after that cut).
#include <gtest/gtest.h>

#include <random>

#include "editingfixture.h"
#include "editing/delete.h"
#include "editing/select.h"
#include "textstore/textpool.h"
#include "textstore/undo.h"

namespace {

class BlocksPropertyTest : public EditingTest {
protected:
    void SetUp() override
    {
        poolKB = 400;
        EditingTest::SetUp();
        ASSERT_EQ(CreateCutBuffers(), 1);
        FreeDeletedTextStack();
    }
    void TearDown() override
    {
        FreeDeletedTextStack();
        EditingTest::TearDown();
    }

    // The text with every line's end, as a file would hold it.
    static std::string Bytes(Document* d)
    {
        std::string out;
        LineIter it;
        for (LineRecord* r = LineIterBegin(d, 0, &it); r; r = LineIterNext(&it)) {
            out.append(LineText(r), LineLength(r));
            out += "<" + std::to_string(LineEndKind(r)) + ">\n";
        }
        return out;
    }

    // Where two texts of Bytes() first differ, for a failure message.
    static std::string FirstDifference(const std::string& a, const std::string& b)
    {
        size_t i = 0;
        while (i < a.size() && i < b.size() && a[i] == b[i]) i++;
        size_t line = size_t(std::count(a.begin(), a.begin() + long(i), '\n'));
        auto plain = [](std::string t) {
            for (char& c : t)
                if (uint8_t(c) >= 0x80 || c == '\n' || c == '\t') c = '#';
            return t;
        };
        size_t from = i > 12 ? i - 12 : 0;
        return "line " + std::to_string(line) + ": " + plain(a.substr(from, 40)) + " | " + plain(b.substr(from, 40)) +
               " sizes " + std::to_string(a.size()) + " " + std::to_string(b.size());
    }

    std::mt19937 rng;
    int Pick(int n) { return n <= 0 ? 0 : int(rng() % unsigned(n)); }

    std::vector<std::string> RandomLines()
    {
        static const char* pieces[] = {"a", "xyz", "漢字", "かな", " ", "\t", "ｶﾅ", "\xFF\x80", "123", "。"};
        std::vector<std::string> lines(size_t(20 + Pick(380)));
        for (auto& l : lines) {
            int n = Pick(8) == 0 ? 60 + Pick(200) : Pick(12);
            while (int(l.size()) < n) l += pieces[Pick(10)];
        }
        return lines;
    }

    void RandomCursor()
    {
        doc->CursorRow = Pick(doc->RowCount);
        RowInfo ri{};
        GetRowInfo(doc, doc->CursorRow, 1, &ri, nullptr);
        int byte = Pick(ri.Length + 1);
        if (byte > 0 && EndsInLeadByte(ri.Text, int16_t(byte)) == 2) byte--;
        doc->CursorByte = int16_t(byte);
        doc->CursorColumn = -1;
        UpdateCaret(doc, nullptr);
    }

    // Undoes every step; the steps undone.
    int UndoAll()
    {
        int n = 0;
        for (; CountUndoSteps(doc) > 0 && n < 10000; n++) Command(IDM_Undo);
        return n;
    }
    void Redo(int n)
    {
        for (int i = 0; i < n; i++) Command(IDM_UndoUndo);
    }
};

TEST_F(BlocksPropertyTest, RandomEditsKeepTheStoreAndUndoToTheOriginal)
{
    static constexpr uint16_t EDITS[] = {
        IDM_BlockCopy, IDM_BlockCut,  IDM_BlockPaste,     IDM_BlockPasteS,  IDM_BlockDelete,
        IDM_DeleteChar, IDM_DeleteBack, IDM_DeleteCharPop, IDM_DeleteWord,  IDM_DeleteLine,
        IDM_DeleteLineCr, IDM_DeleteLinePop, IDM_Undo,     IDM_UndoUndo,    IDM_BlockCopyAppend,
    };
    int bigCuts = 0, wholeRedos = 0;
    for (unsigned seed = 1; seed <= 30; seed++) {
        rng.seed(seed);
        Fresh(RandomLines(), 40 + Pick(40));
        // Mixed line ends.
        for (int32_t line = 0; line < int32_t(Lines(doc).size()); line++) {
            static constexpr uint16_t ENDS[] = {LINE_END_CRLF, LINE_END_LF, LINE_END_CR, LINE_END_NONE};
            uint16_t end = ENDS[Pick(4)];
            if (end != LINE_END_CRLF) ReplaceInLine(doc, LineToRow(doc, line), 0, 0, "", 0, end);
        }
        ClearUndoBuffer(doc);
        doc->Modified = 0;
        std::string original = Bytes(doc);
        std::vector<std::string> states = {original};
        std::string baseline = original;
        for (int step = 0; step < 40; step++) {
            uint16_t command = EDITS[Pick(int(std::size(EDITS)))];
            bool select = command == IDM_BlockCopy || command == IDM_BlockCut || command == IDM_BlockDelete ||
                          command == IDM_BlockCopyAppend || Pick(6) == 0;
            RandomCursor();
            if (select) {
                Command(IDM_BlockSelect);
                if (Pick(3) == 0) {
                    doc->CursorRow = std::min<int32_t>(doc->RowCount - 1, doc->CursorRow + 50 + Pick(200));
                    doc->CursorByte = 0;
                    doc->CursorColumn = -1;
                    UpdateCaret(doc, nullptr);
                } else {
                    RandomCursor();
                }
            }
            int32_t bufferBytes = BufferDocument(CUT_BUFFER_SLOT)->LoadedBytes;
            Command(command);
            if (command == IDM_BlockCut && BufferDocument(CUT_BUFFER_SLOT)->LoadedBytes > 2048 &&
                BufferDocument(CUT_BUFFER_SLOT)->LoadedBytes != bufferBytes)
                bigCuts++;
            CancelSelection(doc);
            ASSERT_EQ(CheckDocument(doc, 1), 1) << "seed " << seed << " step " << step << " command " << command;
            std::string now = Bytes(doc);
            states.push_back(now);
            int steps = UndoAll();
            std::string undone = Bytes(doc);
            bool known = undone == baseline || std::find(states.begin(), states.end(), undone) != states.end();
            ASSERT_TRUE(known) << "seed " << seed << " step " << step << " command " << command;
            baseline = undone;
            // Undoing a big paste refills the cut buffer, which drops the
            // redo of a later big paste whose undo had filled it before.
            bool whole = CountRedoSteps(doc) == steps;
            Redo(steps);
            if (whole) {
                wholeRedos++;
                ASSERT_TRUE(Bytes(doc) == now) << FirstDifference(Bytes(doc), now) << " redone: seed " << seed
                                               << " step " << step << " command " << command;
            } else {
                states.push_back(Bytes(doc));
            }
            ASSERT_EQ(CheckDocument(doc, 1), 1);
        }
        // A history never cut short undoes to the very bytes it began with.
        if (baseline == states.front()) {
            UndoAll();
            EXPECT_TRUE(Bytes(doc) == original) << "seed " << seed;
        }
    }
    EXPECT_GT(bigCuts, 0) << "the runs included big cuts";
    EXPECT_GT(wholeRedos, 30 * 40 / 2) << "most steps could be redone in full";
}

}  // namespace

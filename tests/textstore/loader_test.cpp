// Loading files into documents and writing them back with the text writer.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "textstore/loader.h"
#include "textstore/writer.h"
#include "storefixture.h"
#include "textstore_env.h"

using namespace vjtest;

namespace {

// Drives the loader and the text writer against each other: bytes go into a scratch file, are
// loaded into the fixture's document, are written to a second file and compared with the first.
// Checks on line records, counters and detected codes sit between the two halves, and later tests
// change document settings to see what the writer converts. The document is shared by successive
// loads within a test, so its blocks are freed before the next load. Open questions get their
// answers from a queue filled beforehand.
class LoaderTest : public FileStoreTest {
  protected:
    // Loads bytes from a file (whole, unless a row is given).
    void Load(const std::string& bytes, int forced = 0, int32_t row = -1) {
        path = dir + "/DOC.TXT";
        WriteFile(path, bytes);
        // The wanted code travels to the loader in the document itself, so it must be set before
        // LoadDocument; 0 leaves the choice to detection.
        doc->KanjiCode = uint8_t(forced);
        ASSERT_TRUE(LoadDocument(path.c_str(), doc));
        if (forced) {
            ASSERT_EQ(doc->KanjiCode, forced);
        }
        // Row -1 reads the whole file, while a row number stops the reading once that row is
        // there. A failed ASSERT here leaves only this helper, and the test goes on.
        ASSERT_EQ(LoadUpToRow(doc, row), 1);
    }

    std::string Write() {
        std::string out = dir + "/OUT.TXT";
        HFILE h = _lcreat(out.c_str(), 0);
        EXPECT_NE(h, HFILE_ERROR);
        EXPECT_EQ(WriteDocumentText(doc, h, nullptr, nullptr), 1);
        // Closed before the file is read back, so the comparison sees the finished output.
        _lclose(h);
        return ReadFile(out);
    }

    std::string path;
};

TEST_F(LoaderTest, GoldenFilesLoadAndWriteBack) {
    struct {
        const char* name;
        int code;
    } cases[] = {
        {"japanese-crlf.sjis.txt", KANJI_SJIS},
        {"japanese-crlf.jis.txt", KANJI_JIS},
        // Half-width kana pairs are valid EUC-JP too; with LF that wins.
        {"halfkana-lf.sjis.txt", KANJI_EUC},
        {"halfkana-lf.euc.txt", KANJI_EUC},
    };
    for (auto& c : cases) {
        std::string bytes = Fixture(c.name);
        Load(bytes);
        EXPECT_EQ(doc->KanjiCode, c.code) << c.name;
        EXPECT_TRUE(doc->FullyLoaded);
        EXPECT_TRUE(SameBytes(Write(), bytes)) << c.name;
        FreeDocumentBlocks(doc);
    }
    // The EUC-JP golden file is valid as Shift-JIS too and has CR LF: it is
    // taken as Shift-JIS unless the code is forced.
    std::string euc = Fixture("japanese-crlf.euc.txt");
    Load(euc, KANJI_EUC);
    auto lines = DocumentLines(doc);
    std::string sjis = Fixture("japanese-crlf.sjis.txt");
    // Lines are held in memory as Shift-JIS whatever the file's code, so the first EUC-JP line
    // must equal the Shift-JIS fixture's first line. The write below still gives EUC-JP again.
    EXPECT_EQ(lines[0].text + "\r\n", sjis.substr(0, sjis.find('\n') + 1));
    EXPECT_TRUE(SameBytes(Write(), euc));
}

TEST_F(LoaderTest, EmptyFileAndFinalLine) {
    Load("");
    auto lines = DocumentLines(doc);
    // Even an empty file has one line, without a line end. Likewise a final CR LF opens one more
    // empty line, which is why two ended lines count as three below.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].end, LINE_END_NONE);
    EXPECT_EQ(Write(), "");
    FreeDocumentBlocks(doc);
    Load("a\r\nb\r\n");
    lines = DocumentLines(doc);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2].text, "");
    EXPECT_EQ(doc->RowCount, 3);
    FreeDocumentBlocks(doc);
    Load("a\r\nb");
    EXPECT_EQ(DocumentLines(doc).size(), 2u);
}

TEST_F(LoaderTest, MacLineEndsSetReturnCode) {
    Load("1\r2\r3\r4\r5\r6\r");
    EXPECT_EQ(doc->ReturnCode, RETURN_CR);
    EXPECT_TRUE(SameBytes(Write(), "1\r2\r3\r4\r5\r6\r"));
}

TEST_F(LoaderTest, RandomBytesRoundTrip) {
    // A fixed seed makes a failing round repeatable. The bytes include NULs, stray lead bytes and
    // lone CRs, and the code is forced because detection could settle on another one.
    std::mt19937 rng(7);
    for (int round = 0; round < 6; ++round) {
        std::string bytes;
        size_t size = 1 + rng() % 60000;
        for (size_t i = 0; i < size; ++i) bytes += char(rng());
        for (int code : {KANJI_SJIS, KANJI_EUC}) {
            Load(bytes, code);
            ASSERT_TRUE(SameBytes(Write(), bytes)) << "round " << round << " code " << code;
            FreeDocumentBlocks(doc);
        }
    }
}

TEST_F(LoaderTest, LargeFileInSmallPoolReadsOnDemand) {
    ASSERT_TRUE(InitTextPool(80));  // ten slots: the rest goes to the swap file
    std::string bytes;
    for (int i = 0; bytes.size() < 600000; ++i)
        bytes += "行" + std::to_string(i) + std::string(size_t(i % 300), 'x') + (i % 7 ? "\r\n" : "\n");
    // Asking for row 1 only leaves the load partly done, so ReadPosition must lie strictly inside
    // the file. Reading on to the end then has to resume from there without losing or doubling
    // bytes.
    Load(bytes, 0, 1);
    EXPECT_FALSE(doc->FullyLoaded);
    EXPECT_GT(doc->ReadPosition, 0);
    EXPECT_LT(doc->ReadPosition, int32_t(bytes.size()));
    ASSERT_EQ(LoadUpToRow(doc, -1), 1);
    EXPECT_TRUE(doc->FullyLoaded);
    EXPECT_EQ(doc->ReadPosition, int32_t(bytes.size()));
    // More blocks than the ten slots, so the write that follows has to fetch some back from the
    // swap file. Mixed LF and CR LF ends must come back line by line.
    EXPECT_GT(doc->BlockCount, 10);
    EXPECT_TRUE(SameBytes(Write(), bytes));
}

TEST_F(LoaderTest, ForcedLineEndKeepsLongLinesJoined) {
    std::string longLine(5000, 'a');
    // Every forced mode, CR LF (1) among them, replaces each line's own end.
    static const struct {
        uint8_t mode;
        const char* end;
    } Cases[] = {{1, "\r\n"}, {2, "\n"}, {3, "\r"}};
    for (const auto& c : Cases) {
        Load("x\n" + longLine + "\rmid\r\nend");
        EXPECT_EQ(DocumentLines(doc).size(), 6u);  // x, three pieces, mid, end
        doc->SaveLineEnd = c.mode;
        std::string e = c.end;
        // The joints between the pieces of the 5000-byte line get no line end, but "end", which
        // had none in the file, gains one.
        EXPECT_EQ(Write(), "x" + e + longLine + e + "mid" + e + "end" + e) << "mode " << int(c.mode);
        FreeDocumentBlocks(doc);
    }
    // The empty final line after a last line end gets no line end of its own.
    Load("a\r\nb\r\n");
    doc->SaveLineEnd = 3;
    EXPECT_EQ(Write(), "a\rb\r");
}

TEST_F(LoaderTest, WriterConversions) {
    Load("a \t \r\n  \x81\x40\r\n\x81\x81\x40\r\n          ten\r\n       seven\r\nx\ty\r\n");
    doc->DelLastSp = doc->DelLastTab = doc->DelLastZsp = 1;
    doc->FixedPitch = 1;
    doc->TabStop = 8;
    doc->TabToSpace = 1;
    EXPECT_EQ(Write(), "a\r\n\r\n\x81\x81\x40\r\n\t  ten\r\n       seven\r\nx\ty\r\n");
    doc->TabToSpace = 2;
    doc->DelLastSp = doc->DelLastTab = doc->DelLastZsp = 0;
    std::string w = Write();
    // Mode 2 expands tabs by column: the tab after "x" starts at column 1 and needs seven blanks
    // to reach column 8.
    EXPECT_NE(w.find("x       y\r\n"), std::string::npos);
    doc->TabToSpace = 0;
    doc->StripMemos = 1;
    FreeDocumentBlocks(doc);
    Load("text｛memo｝more\r\nopen｛only\r\n");
    doc->StripMemos = 1;
    // A memo is dropped with its brackets only if it is closed; an unclosed bracket stays as text.
    EXPECT_EQ(Write(), "textmore\r\nopen｛only\r\n");
}

TEST_F(LoaderTest, MarkedLinesAreReported) {
    std::string bytes;
    for (int i = 0; i < 40; ++i) bytes += "line\r\n";
    Load(bytes);
    TextBlock* block = TouchBlock(doc, &doc->BlockTable[0]);
    LineRecord* r = FirstLineRecord(block);
    for (int i = 0; i < 40; ++i, r = NextLineRecord(r))
        r->Flags |= LINE_MARKED;
    int32_t marks[SAVE_MARK_COUNT];
    std::string out = dir + "/M.TXT";
    HFILE h = _lcreat(out.c_str(), 0);
    ASSERT_EQ(WriteDocumentText(doc, h, nullptr, marks), 1);
    _lclose(h);
    EXPECT_EQ(marks[0], 0);
    EXPECT_EQ(marks[29], 29);
}

TEST_F(LoaderTest, DetectionByDriveAndForcedCode) {
    CommonSettings.EUCDrive[0] = 'C';
    CommonSettings.EUCDrive[1] = 0;
    std::string p = dir + "/E.TXT";
    WriteFile(p, "abc\r\n");
    HFILE h = _lopen(p.c_str(), OF_READ);
    EXPECT_EQ(DetectKanjiCode(("C:" + p).c_str(), h, 0), KANJI_EUC);
    // A forced code outranks the drive list, and the drive list outranks the content, which is
    // plain ASCII here and fits each code.
    EXPECT_EQ(DetectKanjiCode(("C:" + p).c_str(), h, KANJI_JIS), KANJI_JIS);
    EXPECT_EQ(DetectKanjiCode(p.c_str(), h, 0), KANJI_SJIS);
    _lclose(h);
}

}  // namespace

namespace {

TEST_F(LoaderTest, MailTextGetsHardLineBreaks) {
    std::string line(50, 'a');
    Load(line + "\r\n> " + line + "\r\n");
    doc->Width = 20;
    doc->FixedPitch = 1;
    doc->MailTextNeedCr = 1;
    std::string out = Write();
    // The first line is broken at its row ends; the quoted line is not.
    size_t quote = out.find("> ");
    ASSERT_NE(quote, std::string::npos);
    std::string first = out.substr(0, quote);
    // One newline is the line's own, so more than one proves that breaks were added. The quoted
    // line is wider than 20 too, yet must come out whole.
    EXPECT_GT(std::count(first.begin(), first.end(), '\n'), 1);
    first.erase(std::remove(first.begin(), first.end(), '\r'), first.end());
    first.erase(std::remove(first.begin(), first.end(), '\n'), first.end());
    EXPECT_EQ(first, line);
    EXPECT_EQ(out.substr(quote), "> " + line + "\r\n");
    EXPECT_EQ(doc->SavedConverted, 1);
}

}  // namespace

namespace {

TEST_F(LoaderTest, RereadStartsAgainFromTheFile) {
    Load("first\r\nsecond\r\n");
    WriteFile(path, "changed\r\n");
    if (doc->FileHandle >= 0) _lclose(HFILE(doc->FileHandle));
    // The reread starts with no file open, as -1 marks an absent handle. It only empties the
    // document: RowCount stays 0 until LoadUpToRow reads the new text.
    doc->FileHandle = -1;
    ASSERT_EQ(RereadDocument(doc), 1);
    EXPECT_EQ(doc->RowCount, 0);
    ASSERT_EQ(LoadUpToRow(doc, -1), 1);
    auto lines = DocumentLines(doc);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "changed");
}

TEST_F(LoaderTest, MissingFileAndBinaryQuestions) {
    CommonSettings.QueryOpenNew = 1;
    CommonSettings.QueryOpenBinary = 1;
    std::string missing = dir + "/NEW.TXT";
    // Answers are queued before the call, since the question is asked and answered inside it.
    answers.Queue(IDNO);
    EXPECT_EQ(OpenDocumentFile(missing.c_str(), doc, OPEN_NEW), OPEN_DECLINED_NEW);
    answers.Queue(IDYES);
    EXPECT_EQ(OpenDocumentFile(missing.c_str(), doc, OPEN_NEW), OPENED);
    EXPECT_EQ(doc->NewFile, 1);
    FreeDocumentBlocks(doc);
    std::string binary = dir + "/BIN.DAT";
    // The length is given because the NUL would otherwise end the literal after "ab".
    WriteFile(binary, std::string("ab\0cd", 5));
    answers.Queue(IDNO);
    EXPECT_EQ(OpenDocumentFile(binary.c_str(), doc, OPEN_NEW), OPEN_DECLINED_BINARY);
    // Declining must not leave the file open behind the document.
    EXPECT_EQ(doc->FileHandle, -1);
    answers.Queue(IDYES);
    ASSERT_EQ(OpenDocumentFile(binary.c_str(), doc, OPEN_NEW), OPENED);
    ASSERT_EQ(LoadUpToRow(doc, -1), 1);
    EXPECT_EQ(DocumentLines(doc)[0].text, std::string("ab\0cd", 5));
}

}  // namespace

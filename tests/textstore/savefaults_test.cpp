// Failing the N-th file operation of a save, for each kind of operation and
// for every N the save reaches, with the swap file's retry question answered
// Yes and No: the folder then holds either everything as it was before the
// save (and the save says it failed) or everything as a good save leaves it
// (and the save says it succeeded) - the target whole, every backup whole,
// no temporary file - and the document reads on to the same text.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "plat/faults.h"
#include "storefixture.h"
#include "textstore/loader.h"
#include "textstore/profile.h"
#include "textstore/save.h"
#include "textstore_env.h"

using namespace vjtest;
namespace fs = std::filesystem;

namespace {

using Folder = std::map<std::string, std::string>;

// The names whose bytes differ between two folders.
std::string Differences(const Folder& a, const Folder& b) {
    std::string out;
    for (auto& [name, bytes] : a) {
        auto it = b.find(name);
        if (it == b.end()) out += " -" + name;
        else if (it->second != bytes) out += " *" + name;
    }
    for (auto& [name, bytes] : b)
        if (!a.count(name)) out += " +" + name;
    return out;
}

struct Operation {
    plat::FaultOp op;
    const char* name;
    unsigned error;
};

const Operation Operations[] = {
    {plat::FaultOp::Open, "open", 5},     {plat::FaultOp::Read, "read", 30},
    {plat::FaultOp::Write, "write", 112}, {plat::FaultOp::Seek, "seek", 25},
    {plat::FaultOp::Close, "close", 6},   {plat::FaultOp::Rename, "rename", 5},
    {plat::FaultOp::Delete, "delete", 5},
};

class SaveFaultTest : public FileStoreTest {
  protected:
    // Ten blocks in memory: a document of more than 80 KB lives partly in
    // the swap file.
    SaveFaultTest() { filePoolKB = 80; }

    void SetUp() override {
        FileStoreTest::SetUp();
        path = dir + "/DOC.TXT";
    }

    // The folder's files and their bytes, the swap file and the error log
    // (the program's folder is this one) left out.
    Folder Snapshot() {
        Folder files;
        std::string swap = fs::path(SwapFilePath()).filename().string();
        for (const auto& e : fs::directory_iterator(dir)) {
            std::string name = e.path().filename().string();
            if (e.is_regular_file() && name != swap && name != "VJWERROR.LOG")
                files[name] = ReadFile(e.path().string());
        }
        return files;
    }

    void Clear() {
        if (doc->FileHandle >= 0) _lclose(HFILE(doc->FileHandle));
        doc->FileHandle = -1;
        FreeDocumentBlocks(doc);
        std::string swap = fs::path(SwapFilePath()).filename().string();
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string() != swap) fs::remove_all(e.path());
        SwapErrorPending = SwapSpaceWarning = 0;
        answers.shown.clear();
    }

    // Opens the file into the document (row -1: all of it) and changes its
    // first byte.
    void OpenAndEdit(int32_t row, int code = 0) {
        doc->KanjiCode = 0;
        ASSERT_TRUE(LoadDocument(path.c_str(), doc));
        ASSERT_EQ(LoadUpToRow(doc, row), 1);
        if (code) doc->KanjiCode = uint8_t(code);
        TextBlock* b = TouchBlock(doc, &doc->BlockTable[0]);
        LineText(FirstLineRecord(b))[0] = '#';
        doc->Modified = 1;
    }

    // The document's whole text as stored, read to its end.
    std::string DocumentText() {
        if (LoadUpToRow(doc, -1) != 1) return "(reading failed)";
        std::string text;
        for (auto& l : DocumentLines(doc)) text += l.text + char('0' + l.end);
        return text;
    }

    // prepare: the files and the open document the save starts from;
    // save: the save, 1 when it says it succeeded.
    void Loop(const std::function<void()>& prepare, const std::function<int()>& save, bool document = true) {
        Clear();
        prepare();
        Folder before = Snapshot();
        ASSERT_EQ(save(), 1);
        Folder after = Snapshot();
        ASSERT_NE(before, after);
        std::string text = document ? DocumentText() : "";
        for (int answer : {IDYES, IDNO}) {
            for (const Operation& o : Operations) {
                for (int n = 1;; ++n) {
                    SCOPED_TRACE(std::string(o.name) + " " + std::to_string(n) +
                                 (answer == IDYES ? ", Yes" : ", No"));
                    Clear();
                    prepare();
                    answers.fallback = answer;
                    plat::InjectFileFault({o.op, "", n, o.error});
                    int result = save();
                    bool reached = plat::PendingFileFaults() == 0;
                    plat::ClearFileFaults();
                    answers.fallback = IDOK;
                    SwapErrorPending = SwapSpaceWarning = 0;
                    Folder now = Snapshot();
                    if (result == 1) {
                        EXPECT_TRUE(now == after) << "saved, but the folder is not as a good save leaves it:" << Differences(after, now);
                    } else {
                        EXPECT_TRUE(now == before) << "failed, but the folder changed:" << Differences(before, now);
                    }
                    if (document) {
                        EXPECT_EQ(doc->Modified, result == 1 ? 0 : 1);
                        if (!doc->TextLost) EXPECT_TRUE(SameBytes(DocumentText(), text));
                    }
                    if (HasFailure() || !reached) break;
                }
                if (HasFailure()) return;
            }
        }
    }

    int SaveIt() { return SaveDocument(doc, nullptr); }

    std::string path;
};

std::string Lines(const char* word, size_t size) {
    std::string bytes;
    for (int i = 0; bytes.size() < size; ++i) bytes += std::string(word) + " " + std::to_string(i) + "\r\n";
    return bytes;
}

TEST_F(SaveFaultTest, SmallFile) {
    Loop(
        [&] {
            WriteFile(path, "small 1\r\nsmall 2\r\n");
            WriteFile(dir + "/DOC.BAK", "older\r\n");
            OpenAndEdit(-1);
        },
        [&] { return SaveIt(); });
}

TEST_F(SaveFaultTest, DocumentLargerThanTheTextPool) {
    Loop(
        [&] {
            WriteFile(path, Lines("large", 200000));
            OpenAndEdit(-1);
        },
        [&] { return SaveIt(); });
}

TEST_F(SaveFaultTest, PartlyLoadedDocument) {
    Loop(
        [&] {
            WriteFile(path, Lines("partly", 60000));
            OpenAndEdit(1);
            ASSERT_FALSE(doc->FullyLoaded);
        },
        [&] { return SaveIt(); });
}

TEST_F(SaveFaultTest, BackupGenerations) {
    Loop(
        [&] {
            WriteFile(path, "xbak=3\r\ntext\r\n");
            WriteFile(dir + "/DOC.BAK", "previous");
            WriteFile(dir + "/DOC.BK2", "second");
            WriteFile(dir + "/DOC.BK3", "third");
            SetTime(dir + "/DOC.BK2", 1700000000);
            SetTime(dir + "/DOC.BK3", 1600000000);
            OpenAndEdit(-1);
        },
        [&] { return SaveIt(); });
}

// A partly loaded EUC-JP document saved in Shift-JIS: its loaded lines hold
// a JIS X 0212 character, its unread rest is converted as it is copied.
TEST_F(SaveFaultTest, SaveInAnotherCode) {
    std::string euc = "L \xa4\xa2\x8f\xb0\xa1\n";
    for (int i = 0; euc.size() < 60000; ++i) euc += "\xa4\xa2\xa4\xa4 " + std::to_string(i) + "\n";
    Loop(
        [&] {
            WriteFile(path, euc);
            OpenAndEdit(1, KANJI_SJIS);
            ASSERT_FALSE(doc->FullyLoaded);
        },
        [&] { return SaveIt(); });
}

TEST_F(SaveFaultTest, IniEngine) {
    Profile* profile = nullptr;
    std::string ini = dir + "/DOC.INI";
    Loop(
        [&] {
            WriteFile(ini, "[S]\r\nk=1\r\n");
            WriteFile(dir + "/DOC.BAK", "older");
            profile = ProfileOpen(ini.c_str());
            ASSERT_NE(profile, nullptr);
            ProfileSetString(profile, "S", "k", "2");
        },
        [&] { return ProfileSave(profile, ini.c_str()); }, false);
}

}  // namespace

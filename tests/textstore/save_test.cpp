// Saving: the temporary file, backups and generations, faults at each
// step, the unread rest of partly loaded files, mirrors and automatic
// backups.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <ctime>

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "plat/faults.h"
#include "storefixture.h"
#include "textstore/backup.h"
#include "textstore/filepath.h"
#include "textstore/history.h"
#include "textstore/loader.h"
#include "textstore/save.h"
#include "textstore_env.h"

using namespace vjtest;

namespace {

class SaveTest : public FileStoreTest {
  protected:
    void SetUp() override {
        FileStoreTest::SetUp();
        path = dir + "/DOC.TXT";
        backup = dir + "/DOC.BAK";
    }

    void Open(const std::string& bytes, int32_t row = -1) {
        WriteFile(path, bytes);
        doc->KanjiCode = 0;
        ASSERT_TRUE(LoadDocument(path.c_str(), doc));
        ASSERT_EQ(LoadUpToRow(doc, row), 1);
    }

    // Files of the directory other than the document and its backups.
    int StrayFiles() {
        int n = 0;
        find_t f;
        std::string pattern = dir + "/~~VJW*.*";
        const char* swap = SwapFilePath();
        const char* swapName = swap && std::strrchr(swap, '/') ? std::strrchr(swap, '/') + 1 : "";
        if (_dos_findfirst(pattern.c_str(), _A_NORMAL | _A_ARCH | _A_HIDDEN, &f) == 0) {
            do
                if (strcasecmp(f.name, swapName) != 0) ++n;
            while (_dos_findnext(&f) == 0);
        }
        return n;
    }

    bool ToldSaveFailed() {
        for (auto& m : answers.shown)
            if (m.text == "保存できませんでした") return true;
        return false;
    }

    std::string path, backup;
};

TEST_F(SaveTest, UnchangedSaveWritesTheSameBytesAndKeepsABackup) {
    std::string bytes = Fixture("japanese-crlf.sjis.txt") + std::string("\xff\x80 tail without end", 19);
    Open(bytes);
    ASSERT_EQ(SaveDocument(doc, nullptr), 1);
    EXPECT_TRUE(SameBytes(ReadFile(path), bytes));
    EXPECT_TRUE(SameBytes(ReadFile(backup), bytes));
    EXPECT_EQ(StrayFiles(), 0);
    EXPECT_EQ(doc->Modified, 0);
    FileHistoryEntry* first = FileHistoryAt(0);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->Path, doc->Pathname);
}

// The temporaries that interrupted saves left in the folder go with the
// next save into it.  A link of that name, a file another user owns or
// others may read, one an editor holds open (as a running save holds its
// own) and one just made all stay, and so does the swap file (000).
TEST_F(SaveTest, SaveRemovesTheTemporariesInterruptedSavesLeft) {
    Open("text\r\n");
    auto made = [&](const std::string& name, mode_t mode, bool old) {
        std::string p = dir + "/" + name;
        WriteFile(p, std::string(5000, 'x'));
        chmod(p.c_str(), mode);
        if (old) SetTime(p, std::time(nullptr) - 3600);
        return p;
    };
    std::string stale[] = {made("~~VJW010.$$$", 0600, true), made("~~VJW01F.$$$", 0600, true)};
    std::string young = made("~~VJW012.$$$", 0600, false);
    std::string held = made("~~VJW013.$$$", 0600, true);
    std::string readable = made("~~VJW015.$$$", 0644, true);
    std::string victim = made("victim.txt", 0600, true);
    std::string link = dir + "/~~VJW014.$$$";
    ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);
    std::string foreign;
    if (geteuid() == 0) {
        foreign = made("~~VJW016.$$$", 0600, true);
        ASSERT_EQ(chown(foreign.c_str(), 65534, 65534), 0);
    }
    OFSTRUCT of;
    HFILE h = OpenFile(held.c_str(), &of, OF_READ | OF_SHARE_DENY_NONE);
    ASSERT_NE(h, HFILE_ERROR);
    SetTime(SwapFilePath(), std::time(nullptr) - 3600);
    doc->Modified = 1;
    ASSERT_EQ(SaveDocument(doc, nullptr), 1);
    _lclose(h);
    for (const std::string& p : stale) EXPECT_FALSE(FileExists(p)) << p;
    for (const std::string& p : {young, held, readable, victim}) EXPECT_TRUE(FileExists(p)) << p;
    struct stat st;
    EXPECT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadFile(victim), std::string(5000, 'x'));
    if (!foreign.empty()) EXPECT_TRUE(FileExists(foreign));
    EXPECT_TRUE(FileExists(SwapFilePath()));
    EXPECT_EQ(ReadFile(path), "text\r\n");
}

TEST_F(SaveTest, NoBackupWhenGenerationsAreZero) {
    CommonSettings.Backupn = 0;
    Open("one\r\n");
    ASSERT_EQ(SaveDocument(doc, nullptr), 1);
    EXPECT_FALSE(FileExists(backup));
    EXPECT_EQ(ReadFile(path), "one\r\n");
}

TEST_F(SaveTest, BackupDirectoryThatIsTheFilesOwnUsesBak) {
    std::snprintf(CommonSettings.BackupDir, sizeof CommonSettings.BackupDir, ".");
    Open("keep me\r\n");
    ASSERT_EQ(SaveDocument(doc, nullptr), 1);
    EXPECT_EQ(ReadFile(path), "keep me\r\n");
    EXPECT_EQ(ReadFile(backup), "keep me\r\n");
    // The same with the directory named in full.
    std::snprintf(CommonSettings.BackupDir, sizeof CommonSettings.BackupDir, "%s", dir.c_str());
    ASSERT_EQ(SaveDocument(doc, nullptr), 1);
    EXPECT_EQ(ReadFile(path), "keep me\r\n");
}

TEST_F(SaveTest, BackupDirectoryKeepsTheName) {
    ASSERT_EQ(mkdir((dir + "/bak").c_str(), 0700), 0);
    WriteFile(dir + "/bak/placeholder", "");
    std::snprintf(CommonSettings.BackupDir, sizeof CommonSettings.BackupDir, "bak");
    Open("v1\r\n");
    ASSERT_EQ(SaveDocument(doc, nullptr), 1);
    EXPECT_EQ(ReadFile(dir + "/bak/DOC.TXT"), "v1\r\n");
}

TEST_F(SaveTest, GenerationsTakeTheMissingOrTheOldest) {
    Open("bak=3\r\n");
    WriteFile(backup, "previous");
    WriteFile(dir + "/DOC.BK2", "second");
    WriteFile(dir + "/DOC.BK3", "third");
    SetTime(dir + "/DOC.BK2", 1700000000);
    SetTime(dir + "/DOC.BK3", 1600000000);
    ASSERT_EQ(SaveDocument(doc, nullptr), 1);
    EXPECT_EQ(ReadFile(dir + "/DOC.BK3"), "previous");  // the older of the two
    EXPECT_EQ(ReadFile(dir + "/DOC.BK2"), "second");
    EXPECT_EQ(ReadFile(backup), "bak=3\r\n");
    // With the second generation missing, it takes the previous backup.
    _unlink((dir + "/DOC.BK2").c_str());
    ASSERT_EQ(SaveDocument(doc, nullptr), 1);
    EXPECT_EQ(ReadFile(dir + "/DOC.BK2"), "bak=3\r\n");
}

TEST_F(SaveTest, RefusedNames) {
    Open("x\r\n");
    for (const char* name : {"/A.BAK", "/A.bk2", "/A.Bkx"}) {
        std::string target = dir + name;
        EXPECT_EQ(SaveDocumentCore(doc, target.c_str()), SAVE_FAILED) << name;
        EXPECT_FALSE(FileExists(target));
    }
    std::string small = dir + "/A.bak";
    EXPECT_EQ(SaveDocumentCore(doc, small.c_str()), SAVE_DONE);
    doc->ReadOnly = 1;
    EXPECT_EQ(SaveDocumentCore(doc, nullptr), SAVE_FAILED);
}

// After a failed save the old content is whole under the file's name, the
// user was told, and no temporary file is left.
TEST_F(SaveTest, FaultsAtEachStepKeepTheOldContent) {
    struct Case {
        const char* name;
        plat::FaultOp op;
        int nth;
        unsigned error;
    } cases[] = {
        {"temporary file write", plat::FaultOp::Write, 1, 112},
        {"temporary file create", plat::FaultOp::Open, 1, 5},
        {"backup rename", plat::FaultOp::Rename, 1, 5},
        {"final rename", plat::FaultOp::Rename, 2, 5},
    };
    std::string old = "old line 1\r\nold line 2\r\n";
    for (const Case& c : cases) {
        answers.shown.clear();
        Open(old);
        // An edit: the document now holds other text.
        TextBlock* b = TouchBlock(doc, &doc->BlockTable[0]);
        LineText(FirstLineRecord(b))[0] = 'N';
        doc->Modified = 1;
        plat::InjectFileFault({c.op, "", c.nth, c.error});
        EXPECT_EQ(SaveDocument(doc, nullptr), 0) << c.name;
        plat::ClearFileFaults();
        EXPECT_EQ(ReadFile(path), old) << c.name;
        EXPECT_TRUE(ToldSaveFailed()) << c.name;
        EXPECT_EQ(StrayFiles(), 0) << c.name;
        EXPECT_EQ(doc->Modified, 1) << c.name;
        if (doc->FileHandle >= 0) _lclose(HFILE(doc->FileHandle));
        doc->FileHandle = -1;
        FreeDocumentBlocks(doc);
        _unlink(backup.c_str());
    }
}

TEST_F(SaveTest, PartlyLoadedFileGetsItsUnreadRest) {
    std::string bytes;
    for (int i = 0; bytes.size() < 1 << 20; ++i) bytes += "行" + std::to_string(i) + std::string(size_t(i % 120), 'z') + "\r\n";
    Open(bytes, 1);
    ASSERT_FALSE(doc->FullyLoaded);
    TextBlock* b = TouchBlock(doc, &doc->BlockTable[0]);
    LineText(FirstLineRecord(b))[0] = 'X';
    std::string want = bytes;
    want[0] = 'X';
    ASSERT_EQ(SaveDocument(doc, nullptr), 1);
    EXPECT_TRUE(SameBytes(ReadFile(path), want));
    // The document reads on from the new file at the returned offset.
    ASSERT_EQ(LoadUpToRow(doc, -1), 1);
    EXPECT_TRUE(doc->FullyLoaded);
    auto lines = DocumentLines(doc);
    std::string joined;
    for (auto& l : lines) joined += l.text + (l.end == LINE_END_CRLF ? "\r\n" : "");
    EXPECT_TRUE(SameBytes(joined, want));
}

TEST_F(SaveTest, ReadErrorInTheUnreadRestFailsTheSave) {
    std::string bytes(200000, 'q');
    for (size_t i = 100; i < bytes.size(); i += 100) bytes[i] = '\n';
    Open(bytes, 1);
    ASSERT_FALSE(doc->FullyLoaded);
    CommonSettings.Backupn = 0;
    plat::InjectFileFault({plat::FaultOp::Read, path, 1, 30});
    EXPECT_EQ(SaveDocument(doc, nullptr), 0);
    plat::ClearFileFaults();
    EXPECT_TRUE(SameBytes(ReadFile(path), bytes));
    EXPECT_TRUE(ToldSaveFailed());
    EXPECT_EQ(StrayFiles(), 0);
}

TEST_F(SaveTest, PartlyLoadedJisDocumentResumesTheShiftState) {
    // A long JIS line in kanji state, cut by the first read step.
    std::string line = "\x1b$B";
    for (int i = 0; i < 6000; ++i) line += "0!";
    line += "\x1b(B\r\nend\r\n";
    Open(line, 1);
    ASSERT_EQ(doc->KanjiCode, KANJI_JIS);
    ASSERT_FALSE(doc->FullyLoaded);
    ASSERT_EQ(SaveDocument(doc, nullptr), 1);
    // Read back as JIS, the text is the same characters.
    FreeDocumentBlocks(doc);
    if (doc->FileHandle >= 0) _lclose(HFILE(doc->FileHandle));
    doc->FileHandle = -1;
    doc->KanjiCode = 0;
    ASSERT_TRUE(LoadDocument(path.c_str(), doc));
    ASSERT_EQ(LoadUpToRow(doc, -1), 1);
    std::string text;
    for (auto& l : DocumentLines(doc)) text += l.text;
    std::string want;
    for (int i = 0; i < 6000; ++i) want += "\x88\x9f";
    want += "end";
    EXPECT_TRUE(SameBytes(text, want));
}

TEST_F(SaveTest, MirrorCopyAndLog) {
    ASSERT_EQ(mkdir((dir + "/mirror").c_str(), 0700), 0);
    CommonSettings.Mirror = 1;
    std::snprintf(CommonSettings.MirrorDir, sizeof CommonSettings.MirrorDir, "%s/mirror", dir.c_str());
    Open("mirrored\r\n");
    chmod(path.c_str(), 0600);
    ASSERT_EQ(SaveDocument(doc, nullptr), 1);
    char mirror[PATH_BUFFER_SIZE];
    ASSERT_TRUE(MakeMirrorPath(doc->Pathname, CommonSettings.MirrorDir, mirror));
    EXPECT_EQ(ReadFile(mirror), "mirrored\r\n");
    struct stat st {};
    ASSERT_EQ(stat(mirror, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);  // a private file's copy is private
    std::string log = ReadFile(dir + "/mirror/VJMIRROR.LOG");
    EXPECT_NE(log.find(std::string(doc->Pathname) + " -> " + mirror + "\r\n"), std::string::npos);
    EXPECT_EQ(log.find("Error "), std::string::npos);
    // A mirror that cannot be written: an "Error " line and the message; the
    // save itself counts.
    plat::InjectFileFault({plat::FaultOp::Write, mirror, 1, 112});
    ASSERT_EQ(SaveDocument(doc, nullptr), 1);
    plat::ClearFileFaults();
    log = ReadFile(dir + "/mirror/VJMIRROR.LOG");
    EXPECT_EQ(log.rfind("Error ", 0) == 0 || log.find("\nError ") != std::string::npos, true);
    EXPECT_FALSE(FileExists(mirror));
}

TEST_F(SaveTest, CopyFailsOnAReadError) {
    std::string src = dir + "/SRC.TXT", dst = dir + "/DST.TXT";
    WriteFile(src, std::string(40000, 'r'));
    plat::InjectFileFault({plat::FaultOp::Read, src, 2, 30});
    EXPECT_EQ(CopyFileKeepTime(src.c_str(), dst.c_str()), 0);
    plat::ClearFileFaults();
    EXPECT_FALSE(FileExists(dst));
    EXPECT_EQ(CopyFileKeepTime(src.c_str(), dst.c_str()), 1);
    EXPECT_EQ(ReadFile(dst), ReadFile(src));
}

TEST_F(SaveTest, AutomaticBackup) {
    Open("auto\r\n");
    doc->Modified = 1;
    doc->Window = HWND(100);
    doc->ChangeCount = 5;
    CommonSettings.BackupMin = 1;
    EXPECT_EQ(AutoBackupTick(30), 0);
    EXPECT_EQ(AutoBackupTick(60), 1);
    EXPECT_EQ(ReadFile(dir + "/DOC.TX~"), "auto\r\n");
    EXPECT_EQ(doc->ChangeCount, 0);
    EXPECT_EQ(DeleteAutoBackup(doc), 1);
    EXPECT_FALSE(FileExists(dir + "/DOC.TX~"));
    EXPECT_EQ(StrayFiles(), 0);
}

void Edit(Document* doc, char c) {
    TextBlock* b = TouchBlock(doc, &doc->BlockTable[0]);
    LineText(FirstLineRecord(b))[0] = c;
    doc->Modified = 1;
}

mode_t ModeOf(const std::string& p) {
    struct stat st {};
    stat(p.c_str(), &st);
    return st.st_mode & 07777;
}

bool IsLink(const std::string& p) {
    struct stat st;
    return lstat(p.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The backup and generation names are the program's own: they are taken as
// spelled, so a file whose name only differs in case from one of them is
// another file, never deleted or taken for the backup.
TEST_F(SaveTest, BackupNamesAreTakenAsSpelled) {
    path = dir + "/notes.bak";
    Open("old\r\n");
    Edit(doc, 'n');
    ASSERT_EQ(SaveDocument(doc, nullptr), 1);
    EXPECT_EQ(ReadFile(dir + "/notes.bak"), "nld\r\n");
    EXPECT_EQ(ReadFile(dir + "/notes.BAK"), "old\r\n");
    EXPECT_EQ(StrayFiles(), 0);

    // With two generations, the user's own memo.bk2 is not the second one.
    FreeDocumentBlocks(doc);
    if (doc->FileHandle >= 0) _lclose(HFILE(doc->FileHandle));
    doc->FileHandle = -1;
    path = dir + "/memo.txt";
    WriteFile(dir + "/memo.BAK", "previous");
    WriteFile(dir + "/memo.bk2", "the user's");
    Open("bak=2\r\n");
    ASSERT_EQ(SaveDocument(doc, nullptr), 1);
    EXPECT_EQ(ReadFile(dir + "/memo.bk2"), "the user's");
    EXPECT_EQ(ReadFile(dir + "/memo.BK2"), "previous");
    EXPECT_EQ(ReadFile(dir + "/memo.BAK"), "bak=2\r\n");
}

// The saved file keeps its permissions (a private file stays private, a
// script stays executable); a new file gets those of any new file.
TEST_F(SaveTest, PermissionsSurviveTheSave) {
    for (mode_t mode : {0600, 0640, 0755}) {
        SCOPED_TRACE(mode);
        Open("text\r\n");
        chmod(path.c_str(), mode);
        Edit(doc, 'T');
        ASSERT_EQ(SaveDocument(doc, nullptr), 1);
        EXPECT_EQ(ReadFile(path), "Text\r\n");
        EXPECT_EQ(ModeOf(path), mode);
        if (doc->FileHandle >= 0) _lclose(HFILE(doc->FileHandle));
        doc->FileHandle = -1;
        FreeDocumentBlocks(doc);
        _unlink(backup.c_str());
    }
    // The group goes with the file where this user may give it.
    gid_t group = 4242;
    if (geteuid() != 0) {
        gid_t groups[64];
        int n = getgroups(64, groups);
        group = n > 0 && groups[n - 1] != getegid() ? groups[n - 1] : getegid();
    }
    Open("text\r\n");
    ASSERT_EQ(chown(path.c_str(), uid_t(-1), group), 0);
    ASSERT_EQ(SaveDocument(doc, nullptr), 1);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, group);
    if (doc->FileHandle >= 0) _lclose(HFILE(doc->FileHandle));
    doc->FileHandle = -1;
    FreeDocumentBlocks(doc);

    Open("text\r\n");
    mode_t mask = umask(027);
    std::string fresh = dir + "/NEW.TXT";
    EXPECT_EQ(SaveDocumentCore(doc, fresh.c_str()), SAVE_DONE);
    umask(mask);
    EXPECT_EQ(ModeOf(fresh), 0640u);
}

// Links planted under the next temporary names (by another user of a
// shared folder) are passed over: what they name is neither written nor
// made, and the file stays private.
TEST_F(SaveTest, PlantedLinksUnderTemporaryNamesArePassedOver) {
    WriteFile(dir + "/outside", "other user's");
    ASSERT_EQ(symlink((dir + "/outside").c_str(), (dir + "/~~VJW001.$$$").c_str()), 0);
    ASSERT_EQ(symlink((dir + "/victim").c_str(), (dir + "/~~VJW012.$$$").c_str()), 0);
    Open("secret\r\n");
    chmod(path.c_str(), 0600);
    Edit(doc, 'S');
    ASSERT_EQ(SaveDocument(doc, nullptr), 1);
    EXPECT_EQ(ReadFile(path), "Secret\r\n");
    EXPECT_EQ(ModeOf(path), 0600u);
    EXPECT_EQ(ReadFile(dir + "/outside"), "other user's");
    EXPECT_FALSE(FileExists(dir + "/victim"));
    EXPECT_TRUE(IsLink(dir + "/~~VJW001.$$$"));
    EXPECT_TRUE(IsLink(dir + "/~~VJW012.$$$"));
}

// Saving through a symbolic link writes the file it names, keeps the backup
// beside that file, and leaves the link a link.
TEST_F(SaveTest, SavingThroughALinkWritesTheFileItNames) {
    ASSERT_EQ(mkdir((dir + "/real").c_str(), 0700), 0);
    WriteFile(dir + "/real/DOC.TXT", "");
    ASSERT_EQ(symlink("real/DOC.TXT", (dir + "/LINK.TXT").c_str()), 0);
    path = dir + "/LINK.TXT";
    Open("old\r\n");
    Edit(doc, 'n');
    ASSERT_EQ(SaveDocument(doc, nullptr), 1);
    EXPECT_TRUE(IsLink(dir + "/LINK.TXT"));
    EXPECT_EQ(ReadFile(dir + "/real/DOC.TXT"), "nld\r\n");
    EXPECT_EQ(ReadFile(dir + "/real/DOC.BAK"), "old\r\n");
    EXPECT_FALSE(FileExists(dir + "/LINK.BAK"));
    EXPECT_STREQ(doc->Pathname, path.c_str());
    // The document reads on and saves again through the same link.
    Edit(doc, 'N');
    ASSERT_EQ(SaveDocument(doc, nullptr), 1);
    EXPECT_TRUE(IsLink(dir + "/LINK.TXT"));
    EXPECT_EQ(ReadFile(dir + "/LINK.TXT"), "Nld\r\n");
}

// A backup name that is another name of the file itself (a hard link, or a
// symbolic link to it) is an entry of its own: the save moves it aside and
// drops it, the file gets the new text and the backup the old, and both are
// plain files.
TEST_F(SaveTest, BackupNameThatIsALinkToTheFileDoesNotStopTheSave) {
    struct Case {
        const char* name;
        int (*plant)(const std::string& file, const std::string& as);
    } cases[] = {
        {"hard link", [](const std::string& f, const std::string& as) { return link(f.c_str(), as.c_str()); }},
        {"relative symbolic link",
         [](const std::string& f, const std::string& as) { return symlink(f.substr(f.rfind('/') + 1).c_str(), as.c_str()); }},
        {"absolute symbolic link", [](const std::string& f, const std::string& as) { return symlink(f.c_str(), as.c_str()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open("old\r\n");
        ASSERT_EQ(c.plant(path, backup), 0);
        Edit(doc, 'n');
        ASSERT_EQ(SaveDocument(doc, nullptr), 1);
        EXPECT_EQ(ReadFile(path), "nld\r\n");
        EXPECT_EQ(ReadFile(backup), "old\r\n");
        EXPECT_FALSE(IsLink(path));
        EXPECT_FALSE(IsLink(backup));
        EXPECT_FALSE(plat::SameFile(path.c_str(), backup.c_str()));
        EXPECT_EQ(StrayFiles(), 0);

        if (doc->FileHandle >= 0) _lclose(HFILE(doc->FileHandle));
        doc->FileHandle = -1;
        FreeDocumentBlocks(doc);
        _unlink(backup.c_str());
    }
}

// A file too large for the block table: reading stops with the message,
// and the document does not count as whole, so a save copies the unread
// rest and neither the file nor its backup loses the tail.
// Empty lines fill a block with 1,344 records: 14 MB of them take more than
// 10,000 blocks, which the block table holds; the file loads to its last
// line and saves unchanged.
TEST_F(SaveTest, FileOfMoreThanTenThousandBlocksLoadsWholeAndSavesUnchanged) {
    std::string bytes(14 << 20, '\n');
    bytes += "tail\n";
    WriteFile(path, bytes);
    doc->KanjiCode = 0;
    ASSERT_TRUE(LoadDocument(path.c_str(), doc));
    EXPECT_EQ(LoadUpToRow(doc, -1), 1);
    EXPECT_TRUE(doc->FullyLoaded);
    EXPECT_GT(doc->BlockCount, 10000);
    EXPECT_TRUE(answers.shown.empty());
    ASSERT_EQ(SaveDocument(doc, nullptr), 1);
    EXPECT_TRUE(SameBytes(ReadFile(path), bytes));
    EXPECT_TRUE(SameBytes(ReadFile(backup), bytes));
}

// EUC-JP text "あ" and a number per line, with JIS X 0212 characters
// (8F B0 A1) on the lines given, and the same text in Shift-JIS, where they
// are the geta mark.
static void EucAndSjisLines(int lines, std::initializer_list<int> extra, std::string* euc, std::string* sjis) {
    for (int i = 0; i < lines; ++i) {
        std::string n = std::to_string(i);
        bool x = std::find(extra.begin(), extra.end(), i) != extra.end();
        *euc += "\xa4\xa2" + n + (x ? "\x8f\xb0\xa1" : "") + "\n";
        *sjis += "\x82\xa0" + n + (x ? "\x81\xac" : "") + "\n";
    }
}

static bool Told(const MessageAnswers& answers, const std::string& part) {
    for (auto& m : answers.shown)
        if (m.text.find(part) != std::string::npos) return true;
    return false;
}

// A JIS X 0212 character has no Shift-JIS form: saved in Shift-JIS it is
// the geta mark, so the text after it keeps its pairing, and the user hears
// how many were replaced.  Saved in EUC-JP it comes back as it was.
TEST_F(SaveTest, CharactersShiftJisCannotHoldBecomeTheGetaMark) {
    std::string euc, sjis;
    EucAndSjisLines(3, {0, 2}, &euc, &sjis);
    Open(euc);
    ASSERT_EQ(doc->KanjiCode, KANJI_EUC);
    ASSERT_EQ(SaveDocument(doc, nullptr), 1);
    EXPECT_TRUE(SameBytes(ReadFile(path), euc));
    EXPECT_FALSE(Told(answers, "〓"));
    doc->KanjiCode = KANJI_SJIS;
    ASSERT_EQ(SaveDocument(doc, nullptr), 1);
    EXPECT_TRUE(SameBytes(ReadFile(path), sjis));
    EXPECT_TRUE(Told(answers, "2 個を〓"));
}

// Saved in JIS the same characters are the geta mark of JIS X 0208, and
// counted: no raw 0x8F is left to pair with the bytes after it, and the file
// reads back as the Shift-JIS save's text.
TEST_F(SaveTest, CharactersJisCannotHoldBecomeTheGetaMark) {
    std::string euc, sjis;
    EucAndSjisLines(3, {0, 2}, &euc, &sjis);
    Open(euc);
    ASSERT_EQ(doc->KanjiCode, KANJI_EUC);
    doc->KanjiCode = KANJI_JIS;
    ASSERT_EQ(SaveDocument(doc, nullptr), 1);
    const std::string jis = ReadFile(path);
    EXPECT_EQ(jis.find('\x8f'), std::string::npos);
    EXPECT_NE(jis.find("\x1b$B\x22\x2e\x1b(B"), std::string::npos);
    EXPECT_TRUE(Told(answers, "2 個を〓"));
    if (doc->FileHandle >= 0) _lclose(HFILE(doc->FileHandle));
    doc->FileHandle = -1;
    FreeDocumentBlocks(doc);
    Open(jis);
    ASSERT_EQ(doc->KanjiCode, KANJI_JIS);
    std::string text;
    for (auto& l : DocumentLines(doc)) text += l.text + (l.end == LINE_END_LF ? "\n" : "");
    EXPECT_TRUE(SameBytes(text, sjis));
}

// The unread rest of a partly loaded document saved in another code is
// converted as it is copied: the file holds one code, and the document
// reads on from it in that code.
TEST_F(SaveTest, UnreadRestIsConvertedIntoTheCodeSaved) {
    std::string euc, sjis;
    EucAndSjisLines(30000, {3, 29000}, &euc, &sjis);
    Open(euc, 1);
    ASSERT_EQ(doc->KanjiCode, KANJI_EUC);
    ASSERT_FALSE(doc->FullyLoaded);
    doc->KanjiCode = KANJI_SJIS;
    ASSERT_EQ(SaveDocument(doc, nullptr), 1);
    EXPECT_TRUE(SameBytes(ReadFile(path), sjis));
    EXPECT_TRUE(Told(answers, "2 個を〓"));
    // Read on, the rest is Shift-JIS: the geta mark written there is one.
    ASSERT_EQ(LoadUpToRow(doc, -1), 1);
    auto lines = DocumentLines(doc);
    ASSERT_EQ(lines.size(), 30001u);
    EXPECT_EQ(lines[29000].text, "\x82\xa0" "29000\x81\xac");
    EXPECT_EQ(lines[29999].text, "\x82\xa0" "29999");
}

// Escapes that only switch to ASCII or JIS-Roman (a terminal log) do not
// make a file JIS: its bytes come back unchanged.
TEST_F(SaveTest, EscapesToAsciiAloneComeBackUnchanged) {
    for (const char* bytes : {"ls \x1b(B -l\r\n", "\x1b(Jyen\r\n\x1b(B\r\n"}) {
        Open(bytes);
        EXPECT_NE(doc->KanjiCode, KANJI_JIS) << bytes;
        ASSERT_EQ(SaveDocument(doc, nullptr), 1);
        EXPECT_EQ(ReadFile(path), bytes);
        if (doc->FileHandle >= 0) _lclose(HFILE(doc->FileHandle));
        doc->FileHandle = -1;
        FreeDocumentBlocks(doc);
    }
}

// The first free temporary name of the directory: the one the next save
// writes to.
static std::string NextTempName(const std::string& dir) {
    char buffer[PATH_BUFFER_SIZE];
    std::snprintf(buffer, sizeof buffer, "%s/", dir.c_str());
    EXPECT_TRUE(AppendTempFileName(buffer));
    return buffer;
}

// When the new file cannot take the name, the old file is back under it
// and every backup generation is still there: generations move on only
// once the new file is in place.
TEST_F(SaveTest, FailedRenameKeepsEveryBackup) {
    struct Case {
        const char* first;
        std::vector<std::pair<const char*, const char*>> backups;
    } cases[] = {
        {"old", {{"/DOC.BAK", "previous"}}},
        {"xbak=3", {{"/DOC.BAK", "previous"}, {"/DOC.BK2", "second"}, {"/DOC.BK3", "third"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        std::string old = std::string(c.first) + "\r\n";
        Open(old);
        for (auto& [name, text] : c.backups) WriteFile(dir + name, text);
        SetTime(dir + "/DOC.BK2", 1700000000);
        SetTime(dir + "/DOC.BK3", 1600000000);
        Edit(doc, 'X');
        plat::InjectFileFault({plat::FaultOp::Rename, NextTempName(dir), 1, 5});
        EXPECT_EQ(SaveDocument(doc, nullptr), 0);
        plat::ClearFileFaults();
        EXPECT_EQ(ReadFile(path), old);
        for (auto& [name, text] : c.backups) EXPECT_EQ(ReadFile(dir + name), text) << name;
        EXPECT_EQ(StrayFiles(), 0);
        // A good save then moves them on.
        ASSERT_EQ(SaveDocument(doc, nullptr), 1);
        EXPECT_EQ(ReadFile(backup), old);
        EXPECT_EQ(StrayFiles(), 0);
        if (doc->FileHandle >= 0) _lclose(HFILE(doc->FileHandle));
        doc->FileHandle = -1;
        FreeDocumentBlocks(doc);
    }
    EXPECT_EQ(ReadFile(dir + "/DOC.BK3"), "previous");
    EXPECT_EQ(ReadFile(dir + "/DOC.BK2"), "second");
}

// Another program writes over a file the document has read only in part,
// in place as cp does (truncated, then written: the same file): the next
// read on demand, or a save before it copies the unread rest, finds it no
// longer the file opened.  What was read stays, the user is asked and told
// that the rest is dropped, and the document never goes over that file,
// which keeps what the other program wrote; under another name it saves.
TEST_F(SaveTest, FileRewrittenUnderAPartReadDocumentIsNeverCutShort) {
    std::string bytes;
    for (int i = 0; bytes.size() < 300000; ++i) bytes += "line " + std::to_string(i) + "\r\n";
    static const struct {
        const char* name;
        bool byTheSave;   // the save finds the change, not a read on demand
        size_t newSize;   // 0: the same bytes again
    } Cases[] = {{"same bytes, read", false, 0}, {"cut short, read", false, 150000},
                 {"same bytes, save", true, 0}, {"cut short, save", true, 150000}};
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.name);
        if (doc->FileHandle >= 0) _lclose(HFILE(doc->FileHandle));
        doc->FileHandle = -1;
        FreeDocumentBlocks(doc);
        Open(bytes, 1);
        ASSERT_FALSE(doc->FullyLoaded);
        int32_t read = doc->ReadPosition;
        ASSERT_LT(size_t(read), c.newSize ? c.newSize : bytes.size());
        std::string now = c.newSize ? bytes.substr(0, c.newSize) : bytes;
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << now;
        }
        SetTime(path, std::time(nullptr) + 5);  // written after the open
        answers.shown.clear();
        answers.fallback = IDNO;
        doc->Modified = 1;
        if (c.byTheSave) {
            EXPECT_EQ(SaveDocument(doc, nullptr), 0);
            EXPECT_TRUE(ToldSaveFailed());
        } else {
            EXPECT_EQ(LoadUpToRow(doc, -1), 0);
        }
        answers.fallback = IDOK;
        EXPECT_TRUE(Told(answers, "このファイルを読み込めません"));
        EXPECT_TRUE(Told(answers, "ファイルの読み込めない部分を捨てました"));
        EXPECT_TRUE(doc->FullyLoaded);
        std::string text;
        for (auto& l : DocumentLines(doc)) text += l.text + (l.end == LINE_END_CRLF ? "\r\n" : "");
        EXPECT_TRUE(SameBytes(text, bytes.substr(0, size_t(read))));
        EXPECT_TRUE(SameBytes(ReadFile(path), now));
        // Saved again, over the file: refused, with a word.
        answers.shown.clear();
        EXPECT_EQ(SaveDocument(doc, nullptr), 0);
        EXPECT_TRUE(Told(answers, "元のファイルに上書き保存できません"));
        EXPECT_TRUE(SameBytes(ReadFile(path), now));
        EXPECT_EQ(StrayFiles(), 0);
        // Nor under another name of that file: a symbolic link to it, a
        // second hard link, another spelling of its path.
        std::string symbolic = dir + "/LINK.TXT", hard = dir + "/HARD.TXT";
        ASSERT_EQ(symlink(path.c_str(), symbolic.c_str()), 0);
        ASSERT_EQ(link(path.c_str(), hard.c_str()), 0);
        std::string folder = dir.substr(dir.rfind('/') + 1);
        for (const std::string& name : {symbolic, hard, dir + "/./DOC.TXT", dir + "/../" + folder + "/DOC.TXT"}) {
            SCOPED_TRACE(name);
            answers.shown.clear();
            EXPECT_EQ(SaveDocumentCore(doc, name.c_str()), SAVE_FAILED);
            EXPECT_TRUE(Told(answers, "元のファイルに上書き保存できません"));
            EXPECT_TRUE(SameBytes(ReadFile(path), now));
        }
        unlink(symbolic.c_str());
        unlink(hard.c_str());
        EXPECT_EQ(StrayFiles(), 0);
        std::string other = dir + "/OTHER.TXT";
        EXPECT_EQ(SaveDocumentCore(doc, other.c_str()), SAVE_DONE);
        EXPECT_TRUE(SameBytes(ReadFile(other), bytes.substr(0, size_t(read))));
        _unlink(other.c_str());
        _unlink(backup.c_str());
    }
}

// A file nobody else wrote reads on as ever: opened again by name between
// reads, and after a save, when the saved file is the source.
TEST_F(SaveTest, UnchangedFileReadsOnAndSavesWhole) {
    std::string bytes;
    for (int i = 0; bytes.size() < 300000; ++i) bytes += "line " + std::to_string(i) + "\r\n";
    Open(bytes, 1);
    ASSERT_FALSE(doc->FullyLoaded);
    // Closed between reads: opened again by name, it is still the same file.
    CloseDocumentFile(doc);
    ASSERT_EQ(LoadUpToRow(doc, 1), 1);
    EXPECT_EQ(doc->SourceChanged, 0);
    Edit(doc, 'L');
    std::string edited = bytes;
    edited[0] = 'L';
    ASSERT_EQ(SaveDocument(doc, nullptr), 1);
    EXPECT_TRUE(SameBytes(ReadFile(path), edited));
    EXPECT_TRUE(answers.shown.empty());
    // The saved file is the source now: it reads on to its end.
    ASSERT_EQ(LoadUpToRow(doc, -1), 1);
    EXPECT_TRUE(answers.shown.empty());
}

// The seek that measures what was written fails: the save fails, and the
// document never takes -1 for its read position (it would read the whole
// file again after its loaded lines).
TEST_F(SaveTest, FailedSeekFailsTheSaveOfAPartlyLoadedDocument) {
    std::string bytes;
    for (int i = 0; bytes.size() < 100000; ++i) bytes += "line " + std::to_string(i) + "\r\n";
    Open(bytes, 1);
    ASSERT_FALSE(doc->FullyLoaded);
    Edit(doc, 'L');
    std::string edited = bytes;
    edited[0] = 'L';
    plat::InjectFileFault({plat::FaultOp::Seek, "", 1, 25});
    EXPECT_EQ(SaveDocument(doc, nullptr), 0);
    plat::ClearFileFaults();
    EXPECT_TRUE(SameBytes(ReadFile(path), bytes));
    EXPECT_EQ(StrayFiles(), 0);
    ASSERT_EQ(LoadUpToRow(doc, -1), 1);
    std::string text;
    for (auto& l : DocumentLines(doc)) text += l.text + (l.end == LINE_END_CRLF ? "\r\n" : "");
    EXPECT_TRUE(SameBytes(text, edited));
}

class SmallPoolSaveTest : public SaveTest {
  protected:
    SmallPoolSaveTest() { filePoolKB = 80; }  // 10 blocks in memory
};

// A block that the swap file loses while the save writes (the retry
// question answered No) fails the save before the file is touched, as a
// block lost before it does; the file keeps its text.
TEST_F(SmallPoolSaveTest, BlockLostDuringTheSaveFailsIt) {
    std::string bytes;
    for (int i = 0; bytes.size() < 200000; ++i) bytes += "line " + std::to_string(i) + "\r\n";
    Open(bytes);
    Edit(doc, 'L');
    answers.fallback = IDNO;
    plat::InjectFileFault({plat::FaultOp::Read, SwapFilePath(), 1, 30});
    EXPECT_EQ(SaveDocument(doc, nullptr), 0);
    plat::ClearFileFaults();
    EXPECT_TRUE(SameBytes(ReadFile(path), bytes));
    EXPECT_TRUE(ToldSaveFailed());
    EXPECT_TRUE(Told(answers, "文書の一部が失われています"));
    EXPECT_EQ(StrayFiles(), 0);
    EXPECT_EQ(doc->Modified, 1);
    // The document now holds "?" lines: they never go over its own file.
    SwapErrorPending = 0;
    EXPECT_EQ(SaveDocumentCore(doc, nullptr), SAVE_FAILED);
    EXPECT_TRUE(SameBytes(ReadFile(path), bytes));
}

}  // namespace

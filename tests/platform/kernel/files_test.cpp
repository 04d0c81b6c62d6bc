// The file layer on a small tree made in a temporary directory: lookup
// without regard to case and the spelling returned, DOS error codes, share
// modes, truncation, rename and delete as DOS did them, and injected faults.
#include "win.h"
#include "plat/faults.h"
#include "plat/kernel.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cstdlib>
#include <ctime>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// A fresh tree per test:
//   Memo.TXT ("abc")  Readme  .hidden  ro.txt (read-only)  表示.txt (UTF-8 on disk)
//   Sub/Deep.txt
class FileTree : public testing::Test {
protected:
    void SetUp() override {
        const char* tmp = std::getenv("TMPDIR");
        std::string t = std::string(tmp && *tmp ? tmp : "/tmp") + "/vjkernelXXXXXX";
        ASSERT_NE(mkdtemp(t.data()), nullptr);
        char canon[256];
        ASSERT_EQ(plat::CanonicalName(t.c_str(), canon, sizeof canon), 0u);
        root = canon;
        Write("Memo.TXT", "abc");
        Write("Readme", "");
        Write(".hidden", "h");
        Write("ro.txt", "r");
        chmod((root + "/ro.txt").c_str(), 0444);
        Write(reinterpret_cast<const char*>(u8"表示.txt"), "k");
        mkdir((root + "/Sub").c_str(), 0777);
        Write("Sub/Deep.txt", "deep");
    }
    void TearDown() override {
        plat::ClearFileFaults();
        std::string cmd = "chmod -R u+rwx '" + root + "' && rm -rf '" + root + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(root + "/" + name, std::ios::binary) << text;
    }
    std::string Read(const std::string& name) {
        std::ifstream in(root + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string P(const std::string& rel) { return root + "/" + rel; }
    std::string root;
};

TEST_F(FileTree, ResolvesWithoutCaseAndReturnsTheSpellingOnDisk) {
    struct Case { std::string typed; std::string canonical; };
    const Case cases[] = {
        {"memo.txt", "Memo.TXT"},
        {"MEMO.TXT", "Memo.TXT"},
        {"sub/deep.TXT", "Sub/Deep.txt"},
        {"SUB\\DEEP.TXT", "Sub/Deep.txt"},
        {"sub/./../Sub/Deep.txt", "Sub/Deep.txt"},
        {"sub/new.TXT", "Sub/new.TXT"},          // missing: as typed
        {"NEWDIR/x.txt", "NEWDIR/x.txt"},
        {"表示.TXT", "表示.txt"},                 // Shift-JIS in, Shift-JIS out
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        OFSTRUCT of;
        ASSERT_EQ(OpenFile(P(c.typed).c_str(), &of, OF_PARSE), 0);
        EXPECT_EQ(std::string(of.szPathName), P(c.canonical));
    }
    // A drive-qualified name means the root; the trail byte 0x5C of 表 stays.
    char out[256];
    ASSERT_EQ(plat::CanonicalName(("c:" + P("memo.txt")).c_str(), out, sizeof out), 0u);
    EXPECT_EQ(std::string(out), P("Memo.TXT"));
    HFILE f = _lopen(P("表示.txt").c_str(), OF_READ);
    ASSERT_NE(f, HFILE_ERROR);
    _lclose(f);

    // Relative names against the current directory.
    char cwd[256];
    ASSERT_NE(_getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(_chdir(P("sub").c_str()), 0);
    ASSERT_EQ(plat::CanonicalName("DEEP.TXT", out, sizeof out), 0u);
    EXPECT_EQ(std::string(out), P("Sub/Deep.txt"));
    ASSERT_EQ(plat::CanonicalName("..\\memo.txt", out, sizeof out), 0u);
    EXPECT_EQ(std::string(out), P("Memo.TXT"));
    ASSERT_EQ(_chdir(cwd), 0);
}

TEST_F(FileTree, RefusesLongPathsOtherDrivesAndSmallBuffers) {
    char out[256];
    std::string longName = P(std::string(300, 'a'));
    EXPECT_EQ(plat::CanonicalName(longName.c_str(), out, sizeof out), (unsigned)DOSERR_PATH_NOT_FOUND);
    std::string justTooLong = "/" + std::string(255, 'b');   // 256 bytes and a NUL
    EXPECT_EQ(plat::CanonicalName(justTooLong.c_str(), out, sizeof out), (unsigned)DOSERR_PATH_NOT_FOUND);
    EXPECT_EQ(plat::CanonicalName("D:/tmp/a.txt", out, sizeof out), (unsigned)DOSERR_INVALID_DRIVE);
    char tiny[8];
    EXPECT_EQ(plat::CanonicalName(P("memo.txt").c_str(), tiny, sizeof tiny), (unsigned)DOSERR_PATH_NOT_FOUND);
    OFSTRUCT of;
    EXPECT_EQ(OpenFile(longName.c_str(), &of, OF_READ), HFILE_ERROR);
    EXPECT_EQ(of.nErrCode, DOSERR_PATH_NOT_FOUND);
}

TEST_F(FileTree, ReportsDosErrorCodes) {
    struct Case { std::string path; UINT style; WORD code; };
    const Case cases[] = {
        {P("missing.txt"), OF_READ, DOSERR_FILE_NOT_FOUND},
        {P("nodir/x.txt"), OF_READ, DOSERR_PATH_NOT_FOUND},
        {P("nodir/x.txt"), OF_CREATE | OF_WRITE, DOSERR_PATH_NOT_FOUND},
        {P("memo.txt/x"), OF_READ, DOSERR_PATH_NOT_FOUND},   // a file as a directory
        {P("Sub"), OF_READ, DOSERR_ACCESS_DENIED},            // a directory as a file
        {P("missing.txt"), OF_EXIST, DOSERR_FILE_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        OFSTRUCT of;
        EXPECT_EQ(OpenFile(c.path.c_str(), &of, c.style), HFILE_ERROR);
        EXPECT_EQ(of.nErrCode, c.code);
    }
    EXPECT_EQ(_lopen(P("missing.txt").c_str(), OF_READ), HFILE_ERROR);
    EXPECT_EQ(GetDosError(), (UINT)DOSERR_FILE_NOT_FOUND);
    EXPECT_STREQ(GetDosErrorString(DOSERR_SHARING_VIOLATION), "Sharing violation");

    // Permission denied: root is not bound by permissions, so it looks as
    // an unprivileged user for a moment.
    chmod(P("Sub").c_str(), 0);
    bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(seteuid(65534), 0);
    }
    OFSTRUCT of;
    HFILE denied = OpenFile(P("Sub/Deep.txt").c_str(), &of, OF_READ);
    WORD code = of.nErrCode;
    if (root) {
        ASSERT_EQ(seteuid(0), 0);
    }
    EXPECT_EQ(denied, HFILE_ERROR);
    EXPECT_EQ(code, DOSERR_ACCESS_DENIED);
    if (!root) {
        EXPECT_EQ(OpenFile(P("ro.txt").c_str(), &of, OF_WRITE), HFILE_ERROR);
        EXPECT_EQ(of.nErrCode, DOSERR_ACCESS_DENIED);
    }
}

TEST_F(FileTree, ShareModesBetweenTwoOpens) {
    struct Case { UINT first; UINT second; bool opens; };
    const Case cases[] = {
        {OF_READ | OF_SHARE_DENY_NONE, OF_READWRITE | OF_SHARE_DENY_NONE, true},
        {OF_READ | OF_SHARE_DENY_WRITE, OF_READ | OF_SHARE_DENY_WRITE, true},
        {OF_READ | OF_SHARE_DENY_WRITE, OF_WRITE, false},
        {OF_READWRITE, OF_READ | OF_SHARE_DENY_WRITE, false},   // would deny a write already held
        {OF_READWRITE | OF_SHARE_EXCLUSIVE, OF_READ, false},
        {OF_READ, OF_READWRITE | OF_SHARE_EXCLUSIVE, false},
        {OF_READ | OF_SHARE_DENY_READ, OF_WRITE, true},
        {OF_READ | OF_SHARE_DENY_READ, OF_READ, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.first << " then " << c.second);
        OFSTRUCT a, b;
        HFILE f = OpenFile(P("memo.txt").c_str(), &a, c.first);
        ASSERT_NE(f, HFILE_ERROR);
        HFILE g = OpenFile(P("MEMO.TXT").c_str(), &b, c.second);
        EXPECT_EQ(g != HFILE_ERROR, c.opens);
        if (g == HFILE_ERROR) EXPECT_EQ(b.nErrCode, DOSERR_SHARING_VIOLATION);
        else _lclose(g);
        _lclose(f);
    }
    // Closing ends the denial.
    HFILE f = _lopen(P("memo.txt").c_str(), OF_READWRITE | OF_SHARE_EXCLUSIVE);
    ASSERT_NE(f, HFILE_ERROR);
    EXPECT_EQ(_lopen(P("memo.txt").c_str(), OF_READ), HFILE_ERROR);
    EXPECT_EQ(_lcreat(P("memo.txt").c_str(), 0), HFILE_ERROR);   // and nothing was truncated
    _lclose(f);
    EXPECT_EQ(Read("Memo.TXT"), "abc");
    f = _lopen(P("memo.txt").c_str(), OF_READ);
    EXPECT_NE(f, HFILE_ERROR);
    _lclose(f);
}

TEST_F(FileTree, SharingHoldsBetweenProcesses) {
    // A second process holds the file exclusively until told to let go.
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    std::string path = P("memo.txt");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        HFILE f = _lopen(path.c_str(), OF_READWRITE | OF_SHARE_EXCLUSIVE);
        char c = f == HFILE_ERROR ? 'n' : 'y';
        if (write(ready[1], &c, 1) != 1) _exit(2);
        if (read(done[0], &c, 1) != 1) _exit(2);
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    OFSTRUCT of;
    EXPECT_EQ(OpenFile(path.c_str(), &of, OF_READ | OF_SHARE_DENY_NONE), HFILE_ERROR);
    EXPECT_EQ(of.nErrCode, DOSERR_SHARING_VIOLATION);
    EXPECT_EQ(_unlink(path.c_str()), -1);
    EXPECT_EQ(GetDosError(), (UINT)DOSERR_SHARING_VIOLATION);
    ASSERT_EQ(write(done[1], "x", 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    HFILE f = _lopen(path.c_str(), OF_READ);
    EXPECT_NE(f, HFILE_ERROR);
    _lclose(f);
    for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
}

TEST_F(FileTree, ReadsWritesSeeksAndTruncates) {
    HFILE f = _lcreat(P("new.bin").c_str(), 0);
    ASSERT_NE(f, HFILE_ERROR);
    EXPECT_EQ(_lwrite(f, "0123456789", 10), 10u);
    EXPECT_EQ(_llseek(f, 0, FILE_END), 10);
    EXPECT_EQ(_llseek(f, -4, FILE_CURRENT), 6);
    EXPECT_EQ(_lwrite(f, "", 0), 0u);                  // truncates at the position
    EXPECT_EQ(_llseek(f, 0, FILE_END), 6);
    EXPECT_EQ(_llseek(f, -7, FILE_END), -1);            // before the start: refused, position kept
    EXPECT_EQ(GetDosError(), (UINT)DOSERR_NEGATIVE_SEEK);
    EXPECT_EQ(_llseek(f, 0, FILE_CURRENT), 6);
    EXPECT_EQ(_llseek(f, 0, FILE_BEGIN), 0);
    char buf[16] = {};
    EXPECT_EQ(_lread(f, buf, sizeof buf), 6u);
    EXPECT_STREQ(buf, "012345");
    EXPECT_EQ(_lread(f, buf, sizeof buf), 0u);          // at the end
    EXPECT_EQ(_chsize(f, 2), 0);
    EXPECT_EQ(_lclose(f), 0);
    EXPECT_EQ(Read("new.bin"), "01");
    EXPECT_EQ(_lclose(f), HFILE_ERROR);                 // already closed
    EXPECT_EQ(_lread(12345, buf, 1), (UINT)HFILE_ERROR);
    EXPECT_EQ(GetDosError(), (UINT)DOSERR_INVALID_HANDLE);
}

TEST_F(FileTree, RenamesAndDeletesAsDosDid) {
    // A change of case is a rename; onto another existing file it is refused.
    ASSERT_EQ(_rename(P("memo.txt").c_str(), P("MEMO.txt").c_str()), 0);
    EXPECT_EQ(Read("MEMO.txt"), "abc");
    EXPECT_EQ(_rename(P("memo.txt").c_str(), P("readme").c_str()), -1);
    EXPECT_EQ(GetDosError(), (UINT)DOSERR_ACCESS_DENIED);
    EXPECT_EQ(_rename(P("memo.txt").c_str(), P("Sub/Moved.txt").c_str()), 0);
    EXPECT_EQ(Read("Sub/Moved.txt"), "abc");
    EXPECT_EQ(_rename(P("gone.txt").c_str(), P("x").c_str()), -1);
    EXPECT_EQ(GetDosError(), (UINT)DOSERR_FILE_NOT_FOUND);

    // Delete: not read-only files, not open files, not directories.
    EXPECT_EQ(_unlink(P("RO.TXT").c_str()), -1);
    EXPECT_EQ(GetDosError(), (UINT)DOSERR_ACCESS_DENIED);
    ASSERT_EQ(_dos_setfileattr(P("ro.txt").c_str(), _A_NORMAL), 0u);
    EXPECT_EQ(_unlink(P("ro.txt").c_str()), 0);
    HFILE f = _lopen(P("readme").c_str(), OF_READ);
    ASSERT_NE(f, HFILE_ERROR);
    EXPECT_EQ(_unlink(P("readme").c_str()), -1);
    EXPECT_EQ(GetDosError(), (UINT)DOSERR_SHARING_VIOLATION);
    _lclose(f);
    OFSTRUCT of;
    EXPECT_EQ(OpenFile(P("README").c_str(), &of, OF_DELETE), 1);
    EXPECT_EQ(_access(P("readme").c_str(), 0), -1);
    EXPECT_EQ(_unlink(P("sub").c_str()), -1);

    EXPECT_EQ(_mkdir(P("sub").c_str()), -1);            // exists, in another case
    EXPECT_EQ(_mkdir(P("Made").c_str()), 0);
    EXPECT_EQ(_rmdir(P("made").c_str()), 0);
    EXPECT_EQ(_rmdir(P("sub").c_str()), -1);            // not empty
    EXPECT_EQ(GetDosError(), (UINT)DOSERR_ACCESS_DENIED);
}

TEST_F(FileTree, InjectedFaultsFailLikeRealOnes) {
    HFILE f = _lcreat(P("doc.txt").c_str(), 0);
    ASSERT_NE(f, HFILE_ERROR);
    plat::InjectFileFault({plat::FaultOp::Write, P("DOC.TXT"), 2, DOSERR_DISK_FULL});
    EXPECT_EQ(_lwrite(f, "one", 3), 3u);
    EXPECT_EQ(_lwrite(f, "two", 3), (UINT)HFILE_ERROR);
    EXPECT_EQ(GetDosError(), (UINT)DOSERR_DISK_FULL);
    EXPECT_EQ(_lwrite(f, "six", 3), 3u);                // fired once
    _lclose(f);
    EXPECT_EQ(Read("doc.txt"), "onesix");               // the failed write wrote nothing

    plat::InjectFileFault({plat::FaultOp::Rename, "", 1, DOSERR_ACCESS_DENIED});
    EXPECT_EQ(_rename(P("doc.txt").c_str(), P("doc.bak").c_str()), -1);
    EXPECT_EQ(GetDosError(), (UINT)DOSERR_ACCESS_DENIED);
    EXPECT_EQ(_rename(P("doc.txt").c_str(), P("doc.bak").c_str()), 0);

    plat::InjectFileFault({plat::FaultOp::Open, P("doc.bak"), 1, DOSERR_SHARING_VIOLATION});
    OFSTRUCT of;
    EXPECT_EQ(OpenFile(P("doc.bak").c_str(), &of, OF_READ), HFILE_ERROR);
    EXPECT_EQ(of.nErrCode, DOSERR_SHARING_VIOLATION);

    plat::InjectFileFault({plat::FaultOp::Read, "", 1, DOSERR_READ_FAULT, 2});
    f = _lopen(P("doc.bak").c_str(), OF_READ);
    ASSERT_NE(f, HFILE_ERROR);
    char buf[8];
    EXPECT_EQ(_lread(f, buf, 8), (UINT)HFILE_ERROR);
    EXPECT_EQ(_lread(f, buf, 8), (UINT)HFILE_ERROR);
    EXPECT_EQ(_lread(f, buf, 8), 6u);
    _lclose(f);
}

TEST_F(FileTree, FreeSpaceStaysPositiveAndFitsThirtyTwoBits) {
    uint64_t avail = 0, total = 0;
    ASSERT_TRUE(GetDiskFreeSpace64(root.c_str(), &avail, &total));
    EXPECT_GT(total, 0u);
    EXPECT_LE(avail, total);
    ASSERT_TRUE(GetDiskFreeSpace64(P("not/yet/there.txt").c_str(), &avail, nullptr));

    // A disk far beyond 4 GB: the DOS figures saturate, never wrap.
    plat::SetDiskFreeOverride(6ull << 40);
    ASSERT_TRUE(GetDiskFreeSpace64(root.c_str(), &avail, &total));
    EXPECT_EQ(avail, 6ull << 40);
    diskfree_t df;
    ASSERT_EQ(_dos_getdiskfree(0, &df), 0u);
    uint64_t product = (uint64_t)df.avail_clusters * df.sectors_per_cluster * df.bytes_per_sector;
    EXPECT_GT(product, 0u);
    EXPECT_LE(product, 0x7FFFFFFFu);
    EXPECT_GT((int32_t)(df.avail_clusters * df.sectors_per_cluster * df.bytes_per_sector), 0);

    plat::SetDiskFreeOverride(300000);
    ASSERT_EQ(_dos_getdiskfree(3, &df), 0u);
    EXPECT_EQ(df.avail_clusters * df.sectors_per_cluster * df.bytes_per_sector, 300000u / 32768 * 32768);
    EXPECT_EQ(_dos_getdiskfree(1, &df), (unsigned)DOSERR_INVALID_DRIVE);
    EXPECT_EQ(GetDriveType(2), (UINT)DRIVE_FIXED);
    EXPECT_EQ(GetDriveType(0), 0u);
}

TEST_F(FileTree, TemporaryDirectoryAndNames) {
    char dir[256];
    UINT n = GetTempPath(sizeof dir, dir);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(dir[0], '/');
    EXPECT_EQ(dir[n - 1], '/');
    EXPECT_EQ(GetTempDrive(0), 'C');
    char name[256];
    int unique = GetTempFileName(0, "VJW", 0, name);
    ASSERT_NE(unique, 0);
    EXPECT_EQ(_access(name, 0), 0);
    EXPECT_EQ(_unlink(name), 0);
}

bool IsLink(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// A new file is made only where nothing holds the name: a file, a link to a
// file, a link to nowhere, another spelling of the name.  What the link
// names is never opened, created or truncated.
TEST_F(FileTree, NewFilesAreNeverMadeOverWhatHoldsTheName) {
    ASSERT_EQ(symlink(P("Memo.TXT").c_str(), P("to-memo").c_str()), 0);
    ASSERT_EQ(symlink(P("victim").c_str(), P("to-nowhere").c_str()), 0);
    for (const char* name : {"Readme", "to-memo", "to-nowhere", "memo.txt"}) {
        SCOPED_TRACE(name);
        HFILE h = 77;
        EXPECT_EQ(_dos_creatnew(P(name).c_str(), _A_HIDDEN, &h), unsigned(DOSERR_FILE_EXISTS));
        EXPECT_EQ(h, HFILE_ERROR);
    }
    EXPECT_EQ(Read("Memo.TXT"), "abc");
    EXPECT_TRUE(IsLink(P("to-memo")));
    EXPECT_NE(access(P("victim").c_str(), F_OK), 0);

    // A free name: private to its owner from the start, and held.
    HFILE h;
    ASSERT_EQ(_dos_creatnew(P("fresh").c_str(), _A_HIDDEN, &h), 0u);
    struct stat st;
    ASSERT_EQ(stat(P("fresh").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(_lwrite(h, "new", 3), 3u);
    EXPECT_EQ(_lopen(P("fresh").c_str(), OF_READ), HFILE_ERROR);
    EXPECT_EQ(GetDosError(), unsigned(DOSERR_SHARING_VIOLATION));
    EXPECT_EQ(_lclose(h), 0);
    EXPECT_EQ(Read("fresh"), "new");
}

// Names the program makes are taken as spelled: no other spelling is found,
// deleted or renamed over while they are.
TEST_F(FileTree, ExactNamesFindNoOtherSpelling) {
    bool was = plat::SetExactNames(true);
    EXPECT_NE(_access(P("memo.txt").c_str(), 0), 0);
    EXPECT_NE(_unlink(P("MEMO.TXT").c_str()), 0);
    find_t found;
    EXPECT_NE(_dos_findfirst(P("memo.*").c_str(), _A_NORMAL, &found), 0u);
    EXPECT_EQ(_dos_findfirst(P("Memo.*").c_str(), _A_NORMAL, &found), 0u);
    _dos_findclose(&found);
    // The other spelling is a file of its own.
    Write("memo.txt", "other");
    EXPECT_EQ(Read("Memo.TXT"), "abc");
    EXPECT_EQ(_unlink(P("memo.txt").c_str()), 0);
    EXPECT_EQ(Read("Memo.TXT"), "abc");
    plat::SetExactNames(was);
    EXPECT_EQ(_access(P("memo.txt").c_str(), 0), 0);
}

TEST_F(FileTree, TakeFileModeCopiesPermissionsOrGivesANewFilesOwn) {
    for (mode_t mode : {0600, 0640, 0755, 0444}) {
        SCOPED_TRACE(mode);
        Write("model", "m");
        chmod(P("model").c_str(), mode);
        HFILE h;
        ASSERT_EQ(_dos_creatnew(P("copy").c_str(), _A_HIDDEN, &h), 0u);
        EXPECT_EQ(plat::TakeFileMode(h, P("model").c_str()), 0u);
        _lclose(h);
        struct stat st;
        ASSERT_EQ(stat(P("copy").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, mode);
        chmod(P("copy").c_str(), 0600);
        unlink(P("copy").c_str());
        chmod(P("model").c_str(), 0600);
        unlink(P("model").c_str());
    }
    mode_t mask = umask(022);
    HFILE h;
    ASSERT_EQ(_dos_creatnew(P("copy").c_str(), _A_HIDDEN, &h), 0u);
    EXPECT_EQ(plat::TakeFileMode(h, P("no-such-model").c_str()), 0u);
    _lclose(h);
    umask(mask);
    struct stat st;
    ASSERT_EQ(stat(P("copy").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST_F(FileTree, LinkTargetsAndTheSameFile) {
    ASSERT_EQ(symlink("Sub/Deep.txt", P("ln").c_str()), 0);
    ASSERT_EQ(symlink(P("ln").c_str(), P("ln2").c_str()), 0);
    ASSERT_EQ(symlink("../Sub/new.txt", P("Sub/dangling").c_str()), 0);
    ASSERT_EQ(symlink("Sub", P("SubLink").c_str()), 0);
    ASSERT_EQ(symlink("loop-b", P("loop-a").c_str()), 0);
    ASSERT_EQ(symlink("loop-a", P("loop-b").c_str()), 0);
    struct Case { const char* name; const char* file; };
    const Case cases[] = {
        {"ln", "Sub/Deep.txt"},
        {"ln2", "Sub/Deep.txt"},
        {"Sub/dangling", "Sub/new.txt"},
        {"SubLink/../SubLink/Deep.txt", "Sub/Deep.txt"},
        {"memo.txt", "Memo.TXT"},          // not a link: itself, canonical
        {"new.txt", "new.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char out[256];
        ASSERT_EQ(plat::FileLinkTarget(P(c.name).c_str(), out, sizeof out), 0u);
        char want[256];
        ASSERT_EQ(plat::CanonicalName(P(c.file).c_str(), want, sizeof want), 0u);
        EXPECT_STREQ(out, want);
    }
    char out[256];
    EXPECT_NE(plat::FileLinkTarget(P("loop-a").c_str(), out, sizeof out), 0u);

    EXPECT_TRUE(plat::SameFile(P("SubLink/Deep.txt").c_str(), P("sub/deep.txt").c_str()));
    EXPECT_TRUE(plat::SameFile(P("ln").c_str(), P("Sub/Deep.txt").c_str()));
    EXPECT_FALSE(plat::SameFile(P("Memo.TXT").c_str(), P("Readme").c_str()));
    EXPECT_FALSE(plat::SameFile(P("Sub/dangling").c_str(), P("Sub/dangling").c_str()));
}

// What an ended process left: a private plain file of this user that no
// process of ours holds and that has not changed for a minute.
TEST_F(FileTree, AbandonedFiles) {
    auto Old = [&](const std::string& name, mode_t mode) {
        Write(name, "left");
        chmod(P(name).c_str(), mode);
        timespec times[2] = {{std::time(nullptr) - 600, 0}, {std::time(nullptr) - 600, 0}};
        utimensat(AT_FDCWD, P(name).c_str(), times, 0);
    };
    Old("left", 0600);
    EXPECT_TRUE(plat::IsAbandonedFile(P("left").c_str()));
    Old("shared", 0640);
    EXPECT_FALSE(plat::IsAbandonedFile(P("shared").c_str()));
    ASSERT_EQ(symlink(P("left").c_str(), P("link").c_str()), 0);
    EXPECT_FALSE(plat::IsAbandonedFile(P("link").c_str()));
    HFILE h = _lopen(P("left").c_str(), OF_READ);
    ASSERT_NE(h, HFILE_ERROR);
    EXPECT_FALSE(plat::IsAbandonedFile(P("left").c_str()));
    _lclose(h);
    Write("young", "now");
    chmod(P("young").c_str(), 0600);
    EXPECT_FALSE(plat::IsAbandonedFile(P("young").c_str()));
}

}  // namespace

namespace {

// Names on disk that have no Shift-JIS form of their own, beside the names
// their bytes would spell as Shift-JIS (planted by someone else): each name
// the folder's listing gives, and each name from outside converted as the
// command line converts it, opens the very file it came from, or is refused
// as a name (code 123) and touches nothing.  Each file holds its own name
// on disk.
TEST_F(FileTree, EveryNameLeadsBackToItsOwnFileOrIsRefused) {
    const std::string folder = root + "/names";
    ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
    struct Case {
        const char* disk;
        bool refused;
    } cases[] = {
        {"\xC3\xA4.txt", true},                         // ä: no Shift-JIS form
        {"\xEF\xBE\x83\xEF\xBD\xA4.txt", false},        // ﾃ､, what the bytes of ä spell
        {"\x93\xFA.txt", true},                         // Shift-JIS bytes on disk
        {"\xE6\x97\xA5.txt", false},                    // 日, what those bytes spell
        {"\xE3\x80\x93.txt", true},                     // 〓 itself
        {"\xE4.txt", false},                            // Latin-1: not Shift-JIS, kept as it is
        {"\xE8\xA1\xA8\xE7\xA4\xBA.txt", false},        // 表示
        {"a\xC3\xA4\xE6\x97\xA5", true},                // a, ä, 日
    };
    for (const Case& c : cases) std::ofstream(folder + "/" + c.disk, std::ios::binary) << c.disk;
    auto readThrough = [](const std::string& name, unsigned* error) {
        OFSTRUCT of;
        HFILE f = OpenFile(name.c_str(), &of, OF_READ);
        *error = f == HFILE_ERROR ? of.nErrCode : 0;
        if (f == HFILE_ERROR) return std::string();
        char buffer[64];
        UINT n = _lread(f, buffer, sizeof buffer);
        _lclose(f);
        return std::string(buffer, n == UINT(HFILE_ERROR) ? 0 : n);
    };
    char canonical[256];
    ASSERT_EQ(plat::CanonicalName(folder.c_str(), canonical, sizeof canonical), 0u);
    const std::string programFolder = canonical;

    // The listing: every name opens its own file or is refused.
    find_t found;
    int listed = 0, refused = 0;
    for (unsigned e = _dos_findfirst((programFolder + "/*.*").c_str(), _A_NORMAL, &found); e == 0;
         e = _dos_findnext(&found)) {
        SCOPED_TRACE(found.name);
        listed++;
        unsigned error = 0;
        const std::string text = readThrough(programFolder + "/" + found.name, &error);
        if (error) {
            EXPECT_EQ(error, unsigned(DOSERR_INVALID_NAME));
            EXPECT_NE(std::string(found.name).find("\x81\xAC"), std::string::npos);
            refused++;
            continue;
        }
        EXPECT_EQ(plat::ProgramNameOfDiskPath(text), found.name);
    }
    _dos_findclose(&found);
    EXPECT_EQ(listed, int(std::size(cases)));

    // Names from outside, converted as the command line converts them.
    int expectRefused = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.disk);
        expectRefused += c.refused;
        const std::string name = plat::ProgramNameOfDiskPath(folder + "/" + c.disk);
        unsigned error = 0;
        const std::string text = readThrough(name, &error);
        if (c.refused) {
            EXPECT_EQ(error, unsigned(DOSERR_INVALID_NAME));
            OFSTRUCT of;
            EXPECT_EQ(OpenFile(name.c_str(), &of, OF_CREATE | OF_WRITE), HFILE_ERROR);
        } else {
            EXPECT_EQ(error, 0u);
            EXPECT_EQ(text, c.disk);
        }
    }
    EXPECT_EQ(refused, expectRefused);
    // Nothing was made or changed under any spelling.
    for (const Case& c : cases) {
        std::ifstream in(folder + "/" + c.disk, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.disk);
    }
    int entries = 0;
    for (unsigned e = _dos_findfirst((programFolder + "/*.*").c_str(), _A_NORMAL, &found); e == 0; e = _dos_findnext(&found))
        entries++;
    _dos_findclose(&found);
    EXPECT_EQ(entries, int(std::size(cases)));
}

}  // namespace

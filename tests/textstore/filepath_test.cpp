// Path and file routines.
#include <gtest/gtest.h>
#include <cstring>
#include <string>

#include "textstore/filepath.h"

// Compares path checks, name building, error texts, temporary files, forced deletion and free
// space with fixed expectations. The first tests need little more than strings, with length cases
// around the 255 characters that an output buffer accepts. The FileRoutinesTest cases touch real
// files, each in a temporary directory of its own. The last test sets a free space override and
// has to clear it before it ends.
TEST(FilePath, IsInvalidDosPath)
{
    // Names are checked as this file system stores them: the 8.3 length
    // limits do not apply; the forbidden characters and the drive colon do.
    struct { const char* path; int invalid; } cases[] = {
        {"c:/dos/command.com", 0}, {"cc:/x", 1},          {"a/b+c", 1},
        {"a.b.c", 0},              {"c:\\tmp\\x.txt", 0}, {"/usr/local/memo.txt", 0},
        {"a<b", 1},                {"a=b", 1},            {"a,b", 1},
        {"x\"y", 1},               {"c:/a:b", 1},         {"with blank*?.txt", 0},
        {"abcdefghi.txt", 0},      {"abc.defg", 0},       {"表\\示.txt", 0},
    };
    // A colon passes only as the second character, so "c:/dos/command.com" is valid while "cc:/x"
    // and "c:/a:b" are not. Wildcards and blanks pass.
    for (auto& c : cases) EXPECT_EQ(IsInvalidDosPath(c.path), c.invalid) << c.path;
    // Nothing in this name is forbidden, so its length alone makes it invalid.
    std::string longName(300, 'a');
    EXPECT_EQ(IsInvalidDosPath(longName.c_str()), 1);
}

TEST(FilePath, BackupAndNameParts)
{
    char out[PATH_SIZE];
    MakeBackupName("c:/a/memo.txt", out);
    EXPECT_STREQ(out, "c:/a/memo.BAK");
    MakeBackupName("c:/a/memo", out);
    EXPECT_STREQ(out, "c:/a/memo.BAK");
    // The only dot belongs to the directory u.d, so .BAK is appended to memo and the directory
    // stays whole.
    MakeBackupName("/home/u.d/memo", out);
    EXPECT_STREQ(out, "/home/u.d/memo.BAK");
    // 1 + 252 characters and 4 for .BAK make 257, too many for out. The result is then empty, not
    // a shortened name that could belong to another file.
    std::string longName = "/" + std::string(252, 'n');
    MakeBackupName(longName.c_str(), out);
    EXPECT_STREQ(out, "");
    // In Shift-JIS 表 is 95 5C, and 5C is also the backslash. A search by bytes would take it for
    // the last separator and return ".txt".
    PathNameExt("/tmp/dir/表.txt", out);
    EXPECT_STREQ(out, "表.txt");
    PathNameExt("c:name.txt", out);
    EXPECT_STREQ(out, "name.txt");
}

TEST(FilePath, SeparatorsSkipTrailBytes)
{
    // Only the two real backslashes may change. Turning the 5C inside 表 into a slash would destroy
    // the character.
    char a[] = "c:\\表\\x";
    PathToSlash(a);
    EXPECT_STREQ(a, "c:/表/x");
    char b[] = "/ソ/y";
    PathToBackslash(b);
    EXPECT_STREQ(b, "\\ソ\\y");
}

TEST(FilePath, DosErrorTexts)
{
    char buf[128];
    EXPECT_STREQ(GetDosErrorText(32, buf), "共有違反です\n他のアプリがファイルを使用中です");
    // The code is shown in hexadecimal and then in decimal: 0x53 is 83.
    EXPECT_STREQ(GetDosErrorText(0x53, buf), "ディスクエラー(53:83)");
    EXPECT_STREQ(GetDosErrorText(2, buf), "ファイルが見つかりません");
    EXPECT_STREQ(GetDosErrorText(4096, buf), "パスまたはファイル名が不正です");
}

TEST(FilePath, IsDirectoryByName)
{
    // The closing slash is enough for a yes, although nothing exists there; a wildcard gives no,
    // although /tmp exists.
    EXPECT_EQ(IsDirectory("/no/such/dir/"), 1);
    EXPECT_EQ(IsDirectory("/tmp/*"), 0);
}

TEST(FilePath, OutsidePathsAreBounded)
{
    char out[PATH_SIZE];
    std::string longPath = "/" + std::string(400, 'x');
    EXPECT_EQ(CopyPathBounded(out, longPath.c_str()), 0);
    EXPECT_STREQ(out, "");
    // 1 + 254 characters are 255, which with the final null take 256 bytes.
    std::string fits = "/" + std::string(254, 'x');
    EXPECT_EQ(CopyPathBounded(out, fits.c_str()), 1);
    EXPECT_EQ(std::strlen(out), 255u);
}

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "storefixture.h"

// The framework builds a new fixture object for each test, so dir is a fresh directory each time
// and temporary names left by one test cannot move the counter another expects.
class FileRoutinesTest : public ::testing::Test {
protected:
    std::string dir = MakeTempDir();
    void TearDown() override { RemoveTree(dir); }
    // Returns the path even when the open fails, so the failure shows in the caller's own checks.
    // The mode counts only for a new file and is reduced by the umask.
    std::string Touch(const std::string& name, mode_t mode = 0644)
    {
        std::string p = dir + "/" + name;
        int fd = open(p.c_str(), O_CREAT | O_WRONLY, mode);
        if (fd >= 0) close(fd);
        return p;
    }
};

TEST_F(FileRoutinesTest, TempNamesTakeTheFirstFreeCounter)
{
    char buf[PATH_SIZE];
    std::snprintf(buf, sizeof buf, "%s/", dir.c_str());
    ASSERT_EQ(AppendTempFileName(buf), 1);
    EXPECT_EQ(std::string(buf), dir + "/~~VJW000.$$$");
    Touch("~~VJW000.$$$");
    // The call appends to the buffer in place, so the directory has to be written again before the
    // next try.
    std::snprintf(buf, sizeof buf, "%s/", dir.c_str());
    ASSERT_EQ(AppendTempFileName(buf), 1);
    EXPECT_EQ(std::string(buf), dir + "/~~VJW001.$$$");
    // A directory too long for the name leaves the buffer as it was.
    std::string deep(250, 'd');
    // 251 characters and the 12 of "~~VJW000.$$$" would make 263.
    std::snprintf(buf, sizeof buf, "%s/", deep.c_str());
    EXPECT_EQ(AppendTempFileName(buf), 0);
    EXPECT_EQ(std::string(buf), deep + "/");
}

// A temporary file is made new and private; a name anything holds (a file,
// a link to a file or to nowhere) is passed over, and what a link names is
// left alone.
TEST_F(FileRoutinesTest, TempFilesAreMadeNewAndPrivate)
{
    std::string outside = Touch("outside");
    Touch("~~VJW000.$$$");
    ASSERT_EQ(symlink(outside.c_str(), (dir + "/~~VJW001.$$$").c_str()), 0);
    // This link leads nowhere, so a check that follows links would call the name free, and
    // creating through it would make victim.
    ASSERT_EQ(symlink((dir + "/victim").c_str(), (dir + "/~~VJW002.$$$").c_str()), 0);
    char buf[PATH_SIZE];
    std::snprintf(buf, sizeof buf, "%s/", dir.c_str());
    HFILE h = CreateTempFile(buf);
    ASSERT_NE(h, HFILE_ERROR);
    EXPECT_EQ(std::string(buf), dir + "/~~VJW003.$$$");
    EXPECT_EQ(_lwrite(h, "text", 4), 4u);
    _lclose(h);
    struct stat st;
    ASSERT_EQ(stat(buf, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A size of 0 shows that the four bytes did not go through the first link.
    ASSERT_EQ(stat(outside.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 0);
    EXPECT_NE(access((dir + "/victim").c_str(), F_OK), 0);
}

TEST_F(FileRoutinesTest, ForcedDeletion)
{
    std::string ro = Touch("readonly.txt", 0444);
    EXPECT_EQ(FileDeleteForce(ro.c_str()), 0);
    EXPECT_NE(access(ro.c_str(), F_OK), 0);
    EXPECT_EQ(FileDeleteForce((dir + "/missing.txt").c_str()), -1);
}

// Another user's symbolic link to a read-only file of the user's, to a
// writable one, and to a folder: deleting the link removes the link alone,
// and every target keeps its mode.
TEST_F(FileRoutinesTest, ForcedDeletionOfALinkLeavesItsTargetAlone)
{
    mkdir((dir + "/folder").c_str(), 0555);
    const struct {
        const char* target;
        mode_t mode;
    } cases[] = {{"mine-ro.txt", 0444}, {"mine.txt", 0644}, {"folder", 0555}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        std::string target = dir + "/" + c.target, planted = dir + "/planted";
        // Mode 0555 marks the folder, which already exists; the other targets are made here.
        if (c.mode != 0555) Touch(c.target, c.mode);
        ASSERT_EQ(symlink(target.c_str(), planted.c_str()), 0);
        // Only root can give the link to another user; other users run the same checks on a link
        // of their own.
        if (geteuid() == 0) ASSERT_EQ(lchown(planted.c_str(), 65534, 65534), 0);
        EXPECT_EQ(FileDeleteForce(planted.c_str()), 0);
        struct stat st;
        EXPECT_NE(lstat(planted.c_str(), &st), 0);
        // Clears a link that survived, so that symlink does not fail in the next round.
        unlink(planted.c_str());
        ASSERT_EQ(lstat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
    }
    chmod((dir + "/folder").c_str(), 0755);
}

TEST_F(FileRoutinesTest, DirectoryTests)
{
    Touch("a.txt");
    EXPECT_EQ(IsDirectory(dir.c_str()), 1);
    EXPECT_EQ(IsDirectory((dir + "/a.txt").c_str()), 0);
    // The question is about the directory holding the name, so a path ending in a plain file still
    // gives 1.
    EXPECT_EQ(PathDirExists((dir + "/a.txt").c_str()), 1);
    EXPECT_EQ(PathDirExists((dir + "/nowhere/a.txt").c_str()), 0);
}

TEST(FileRoutines, FreeSpaceIsNotCutAt2GiB)
{
    // 5 GiB does not fit in 32 bits: cut to them it would read as 1 GiB. The cast comes before the
    // shift because an int would overflow.
    plat::SetDiskFreeOverride(uint64_t(5) << 30);
    EXPECT_EQ(PathFreeBytes("/tmp"), uint64_t(5) << 30);
    EXPECT_GE(DiskFreeBytes(0), uint64_t(0x7FFF0000));
    plat::ClearFileFaults();
}

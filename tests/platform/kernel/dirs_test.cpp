// Directory search over a small tree with each attribute filter, the packed
// date and time, and attributes as Linux holds them.
#include "win.h"
#include "plat/kernel.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Checks file search, attributes and packed times against real files in a temporary directory.
// Each test gets a fresh tree from SetUp, and TearDown deletes it, so a test may change modes and
// times freely. Every path is built on root, often in a different letter case from the name on
// disk, so case-blind lookup is exercised throughout. Find runs a whole search and flattens it to
// strings, which lets a test compare names, attributes and order at once.
class DirTree : public testing::Test {
protected:
    void SetUp() override {
        const char* tmp = std::getenv("TMPDIR");
        std::string t = std::string(tmp && *tmp ? tmp : "/tmp") + "/vjfindXXXXXX";
        // The X's are overwritten in place with a unique suffix, so t holds the real directory
        // name afterwards.
        ASSERT_NE(mkdtemp(t.data()), nullptr);
        char canon[256];
        ASSERT_EQ(plat::CanonicalName(t.c_str(), canon, sizeof canon), 0u);
        root = canon;
        // The names cover mixed case, no extension, a leading dot, a file about to become
        // read-only, and several dots.
        for (const char* name : {"Memo.TXT", "Readme", ".hidden", "ro.txt", "b.c.d"})
            std::ofstream(root + "/" + name) << "12345";
        chmod((root + "/ro.txt").c_str(), 0444);
        mkdir((root + "/Sub").c_str(), 0777);
        mkdir((root + "/.git").c_str(), 0777);
    }
    void TearDown() override {
        std::string cmd = "rm -rf '" + root + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    // Every name the search yields, in order, as "name:attributes".
    std::vector<std::string> Find(const std::string& mask, unsigned attributes, unsigned* error = nullptr) {
        std::vector<std::string> names;
        find_t f;
        unsigned e = _dos_findfirst((root + "/" + mask).c_str(), attributes, &f);
        // Reports how the search started; the code that later ends the loop is not passed on.
        if (error) *error = e;
        for (; e == 0; e = _dos_findnext(&f))
            names.push_back(std::string(f.name) + ":" + std::to_string((unsigned char)f.attrib));
        return names;
    }
    std::string root;
};

using Names = std::vector<std::string>;

// Attributes are sums: 32 archive, 16 directory, 2 hidden, 1 read-only, so ro.txt shows 32 + 1 =
// 33 and .git 16 + 2 = 18. Plain and read-only files appear under every filter here, while hidden
// entries and directories must be asked for; .git needs both bits. Names are expected in byte
// order, capitals before small letters.
TEST_F(DirTree, EachAttributeFilter) {
    struct Case { const char* mask; unsigned attributes; Names names; };
    const Case cases[] = {
        {"*.*", _A_NORMAL, {"Memo.TXT:32", "Readme:32", "b.c.d:32", "ro.txt:33"}},
        {"*.*", _A_RDONLY | _A_ARCH, {"Memo.TXT:32", "Readme:32", "b.c.d:32", "ro.txt:33"}},
        {"*.*", _A_HIDDEN, {".hidden:34", "Memo.TXT:32", "Readme:32", "b.c.d:32", "ro.txt:33"}},
        {"*.*", _A_SUBDIR, {".:16", "..:16", "Memo.TXT:32", "Readme:32", "Sub:16", "b.c.d:32", "ro.txt:33"}},
        {"*.*", _A_SUBDIR | _A_HIDDEN | _A_SYSTEM,
         {".:16", "..:16", ".git:18", ".hidden:34", "Memo.TXT:32", "Readme:32", "Sub:16", "b.c.d:32", "ro.txt:33"}},
        {"*.txt", _A_NORMAL, {"Memo.TXT:32", "ro.txt:33"}},
        {"MEMO.*", _A_NORMAL, {"Memo.TXT:32"}},
        {"readme.*", _A_NORMAL, {"Readme:32"}},      // ".*" also takes no extension
        {"?.c.d", _A_NORMAL, {"b.c.d:32"}},
        {"s*", _A_SUBDIR, {"Sub:16"}},
        {"memo.txt", _A_NORMAL, {"Memo.TXT:32"}},     // no wildcard: one name, any case
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mask << " " << c.attributes);
        EXPECT_EQ(Find(c.mask, c.attributes), c.names);
    }
}

// The error depends on the request: a wildcard without a match gives "no more files", a plain name
// "file not found", and a missing directory "path not found".
TEST_F(DirTree, NothingFoundAndBadDirectories) {
    unsigned e;
    EXPECT_TRUE(Find("*.zzz", _A_NORMAL, &e).empty());
    EXPECT_EQ(e, (unsigned)DOSERR_NO_MORE_FILES);
    EXPECT_TRUE(Find("absent.txt", _A_NORMAL, &e).empty());
    EXPECT_EQ(e, (unsigned)DOSERR_FILE_NOT_FOUND);
    EXPECT_TRUE(Find("nodir/*.*", _A_NORMAL, &e).empty());
    EXPECT_EQ(e, (unsigned)DOSERR_PATH_NOT_FOUND);
    EXPECT_TRUE(Find("*.*", _A_VOLID, &e).empty());
    EXPECT_EQ(e, (unsigned)DOSERR_NO_MORE_FILES);

    // A finished search stays finished; a search record never started answers 18.
    find_t f;
    ASSERT_EQ(_dos_findfirst((root + "/memo.txt").c_str(), 0, &f), 0u);
    EXPECT_EQ(_dos_findnext(&f), (unsigned)DOSERR_NO_MORE_FILES);
    EXPECT_EQ(_dos_findnext(&f), (unsigned)DOSERR_NO_MORE_FILES);
    find_t blank {};
    EXPECT_EQ(_dos_findnext(&blank), (unsigned)DOSERR_NO_MORE_FILES);

    // The root has no "." and "..".
    ASSERT_EQ(_dos_findfirst("/*.*", _A_SUBDIR, &f), 0u);
    EXPECT_STRNE(f.name, ".");
    _dos_findclose(&f);
}

TEST_F(DirTree, ManySearchesAtOnceDropTheOldest) {
    std::vector<find_t> open(40);
    for (find_t& f : open) ASSERT_EQ(_dos_findfirst((root + "/*.*").c_str(), 0, &f), 0u);
    // The caller sees a dropped search exactly as a finished one; the newest record still works.
    EXPECT_EQ(_dos_findnext(&open[0]), (unsigned)DOSERR_NO_MORE_FILES);   // dropped
    EXPECT_EQ(_dos_findnext(&open[39]), 0u);
    for (find_t& f : open) _dos_findclose(&f);
}

TEST_F(DirTree, PackedDateAndTimeRoundTrip) {
    struct Case { int year, month, day, hour, minute, second; };
    const Case cases[] = {
        {1980, 1, 1, 0, 0, 0}, {1999, 12, 31, 23, 59, 58}, {2026, 2, 28, 12, 34, 56}, {2107, 12, 31, 23, 59, 58},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.year);
        // The date packs year since 1980, month and day from the top down; 1999-12-31 is 19 << 9 |
        // 12 << 5 | 31 = 10143. The year has seven bits, so 2107 (127) is the last that fits.
        // Seconds are kept in twos: 58 is stored as 29.
        unsigned date = (unsigned)((c.year - 1980) << 9 | c.month << 5 | c.day);
        unsigned time = (unsigned)(c.hour << 11 | c.minute << 5 | c.second / 2);
        HFILE h = _lopen((root + "/memo.txt").c_str(), OF_READWRITE);
        ASSERT_NE(h, HFILE_ERROR);
        ASSERT_EQ(_dos_setftime(h, date, time), 0u);
        unsigned d2 = 0, t2 = 0;
        ASSERT_EQ(_dos_getftime(h, &d2, &t2), 0u);
        _lclose(h);
        EXPECT_EQ(d2, date);
        EXPECT_EQ(t2, time);
        // Search must report the same stamp as the open handle did, now that the file is closed.
        find_t f;
        ASSERT_EQ(_dos_findfirst((root + "/memo.txt").c_str(), 0, &f), 0u);
        EXPECT_EQ(f.wr_date, date);
        EXPECT_EQ(f.wr_time, time);
        _dos_findclose(&f);
    }
    // Before 1980 the date is the first the format has; odd seconds round down.
    struct tm old {};
    // Years count from 1900 and months from 0, so this is 1 June 1975; -1 lets mktime work out
    // daylight saving.
    old.tm_year = 75;
    old.tm_mon = 5;
    old.tm_mday = 1;
    old.tm_isdst = -1;
    utimbuf times{mktime(&old), mktime(&old)};
    ASSERT_EQ(utime((root + "/Readme").c_str(), &times), 0);
    find_t f;
    ASSERT_EQ(_dos_findfirst((root + "/readme").c_str(), 0, &f), 0u);
    // Year 0, month 1, day 1: 1 January 1980, at midnight.
    EXPECT_EQ(f.wr_date, (1 << 5) | 1);
    EXPECT_EQ(f.wr_time, 0);
}

TEST_F(DirTree, AttributesAsLinuxHoldsThem) {
    unsigned a = 0;
    ASSERT_EQ(_dos_getfileattr((root + "/RO.TXT").c_str(), &a), 0u);
    EXPECT_EQ(a, (unsigned)(_A_RDONLY | _A_ARCH));
    ASSERT_EQ(_dos_setfileattr((root + "/memo.txt").c_str(), _A_RDONLY), 0u);
    ASSERT_EQ(_dos_getfileattr((root + "/memo.txt").c_str(), &a), 0u);
    EXPECT_TRUE(a & _A_RDONLY);
    // Attributes are replaced as a set, so leaving out read-only makes the file writable again.
    ASSERT_EQ(_dos_setfileattr((root + "/memo.txt").c_str(), _A_ARCH), 0u);
    ASSERT_EQ(_dos_getfileattr((root + "/memo.txt").c_str(), &a), 0u);
    EXPECT_FALSE(a & _A_RDONLY);
    // Hidden belongs to the name: asking for it keeps the name and makes the
    // file private to its owner.
    ASSERT_EQ(_dos_setfileattr((root + "/memo.txt").c_str(), _A_HIDDEN), 0u);
    ASSERT_EQ(_dos_getfileattr((root + "/memo.txt").c_str(), &a), 0u);
    EXPECT_FALSE(a & _A_HIDDEN);
    struct stat st;
    HFILE h = _lcreat((root + "/~~VJW000.$$$").c_str(), _A_HIDDEN);
    ASSERT_NE(h, HFILE_ERROR);
    _lclose(h);
    ASSERT_EQ(stat((root + "/~~VJW000.$$$").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & (S_IRWXG | S_IRWXO), 0u);
    ASSERT_EQ(_dos_setfileattr((root + "/~~VJW000.$$$").c_str(), _A_NORMAL), 0u);
    // Opens the file to group and others again, so the next call has bits to take away.
    ASSERT_EQ(chmod((root + "/~~VJW000.$$$").c_str(), 0644), 0);
    ASSERT_EQ(_dos_setfileattr((root + "/~~VJW000.$$$").c_str(), _A_HIDDEN), 0u);
    ASSERT_EQ(stat((root + "/~~VJW000.$$$").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & (S_IRWXG | S_IRWXO), 0u);
    ASSERT_EQ(_dos_getfileattr((root + "/.hidden").c_str(), &a), 0u);
    EXPECT_TRUE(a & _A_HIDDEN);
    ASSERT_EQ(_dos_getfileattr((root + "/sub").c_str(), &a), 0u);
    EXPECT_EQ(a, (unsigned)_A_SUBDIR);
    EXPECT_EQ(_dos_getfileattr((root + "/none").c_str(), &a), (unsigned)DOSERR_FILE_NOT_FOUND);
}

// A symbolic link (another user's, where root runs the tests) to the user's
// files: its target's mode is never changed through it, and removing it
// removes the link alone, whatever it names.
TEST_F(DirTree, ALinkIsNeverChangedThroughAndIsRemovedItself) {
    // Each request would alter its target's mode if it followed the link: ro.txt would gain write
    // permission, Memo.TXT lose some, and Sub, set to 0555 below, gain it.
    const struct { const char* target; unsigned attributes; } cases[] = {
        {"ro.txt", _A_ARCH}, {"Memo.TXT", _A_RDONLY}, {"Memo.TXT", _A_HIDDEN}, {"Sub", _A_NORMAL},
    };
    ASSERT_EQ(chmod((root + "/Sub").c_str(), 0555), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.target) + " " + std::to_string(c.attributes));
        const std::string target = root + "/" + c.target, planted = root + "/planted";
        struct stat before, st;
        ASSERT_EQ(stat(target.c_str(), &before), 0);
        ASSERT_EQ(symlink(target.c_str(), planted.c_str()), 0);
        // Only root can give the link to another user; lchown changes the link's owner and leaves
        // the target's alone.
        if (geteuid() == 0) ASSERT_EQ(lchown(planted.c_str(), 65534, 65534), 0);
        EXPECT_EQ(_dos_setfileattr(planted.c_str(), c.attributes), (unsigned)DOSERR_ACCESS_DENIED);
        EXPECT_EQ(_unlink(planted.c_str()), 0);
        // lstat looks at the link itself, where stat would answer for the target.
        EXPECT_NE(lstat(planted.c_str(), &st), 0);
        // Clears a link that _unlink left behind, or the next symlink call would fail because the
        // name exists.
        unlink(planted.c_str());
        ASSERT_EQ(stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode, before.st_mode);
    }
    ASSERT_EQ(chmod((root + "/Sub").c_str(), 0755), 0);
}

}  // namespace

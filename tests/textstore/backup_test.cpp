// Backup, generation, automatic-backup and mirror names; the stamps.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "textstore/backup.h"

namespace {

// Checks the names built for saved copies and the stamps rewritten in a line against literal
// expected strings. Path tests pass a source path and a directory and compare the name left in a
// caller's buffer. The version and date finders only report a start, a run length and a
// replacement, so small helpers splice these into a copy of the line and the test sees the whole
// result.
std::string Backup(const char* path, const char* dir, bool automatic) {
    char out[PATH_BUFFER_SIZE];
    EXPECT_TRUE(MakeBackupPath(path, dir, automatic, out));
    return out;
}

TEST(Backup, NamesBesideTheFile) {
    EXPECT_EQ(Backup("/DOC/A.TXT", "", false), "/DOC/A.BAK");
    EXPECT_EQ(Backup("/DOC/MAKEFILE", "", false), "/DOC/MAKEFILE.BAK");
    EXPECT_EQ(Backup("/D.X/MEMO", "", false), "/D.X/MEMO.BAK");
    char out[PATH_BUFFER_SIZE];
    // The generation digit takes the last place of the extension after BK, so generation 3 of
    // A.BAK is A.BK3.
    ASSERT_TRUE(MakeGenerationPath("/DOC/A.BAK", 3, out));
    EXPECT_STREQ(out, "/DOC/A.BK3");
}

TEST(Backup, AutomaticNames) {
    // The extension is filled up to three bytes with tildes, and a full one gives up its last
    // character: C becomes C~~, TXT becomes TX~. A double-byte character goes as a whole, so two
    // tildes replace it.
    struct {
        const char* path;
        const char* want;
    } cases[] = {
        {"/D/README", "/D/README.~~~"},
        {"/D/README.", "/D/README.~~~"},
        {"/D/A.C", "/D/A.C~~"},
        {"/D/A.CC", "/D/A.CC~"},
        {"/D/A.TXT", "/D/A.TX~"},
        {"/D/A.T表", "/D/A.T~~"},     // a last double-byte character
        {"/D/A.表T", "/D/A.表~"},
    };
    for (auto& c : cases) EXPECT_EQ(Backup(c.path, "", true), c.want) << c.path;
}

TEST(Backup, MissingBackupDirectoryFallsBackToBak) {
    // The directory cannot be found: ".BAK" beside the file.
    EXPECT_EQ(Backup("/no/such/dir/A.TXT", "nothere", false), "/no/such/dir/A.BAK");
    // With the automatic flag the fallback beside the file keeps the tilde form, not .BAK.
    EXPECT_EQ(Backup("/no/such/dir/A.TXT", "/nothere/either", true), "/no/such/dir/A.TX~");
}

TEST(Backup, MirrorNames) {
    // The first four bytes are shifted in whole.
    EXPECT_EQ(MirrorHash("ABCD"), 0x42434400u);
    char out[PATH_BUFFER_SIZE];
    ASSERT_TRUE(MakeMirrorPath("C:/DOC/A.TXT", "/mirror", out));
    EXPECT_STREQ(out, "/mirror/2D400779.C7D");
    ASSERT_TRUE(MakeMirrorPath("c:/doc/a.txt", "/mirror/", out));
    // Capitals for the hash, the sum taken before capitalising.
    EXPECT_EQ(std::string(out).substr(0, 18), "/mirror/2D400779.C");
    // Without the drive the name is the same as for C:/DOC/A.TXT above, so the drive has no part
    // in it.
    ASSERT_TRUE(MakeMirrorPath("/DOC/A.TXT", "/m", out));
    EXPECT_STREQ(out, "/m/2D400779.C7D");
}

TEST(Backup, BakStamp) {
    // The last argument, 4, is returned only where the line has no stamp; a stamp with 0 or no
    // digit gives 1.
    struct {
        const char* line;
        int want;
    } cases[] = {{"no stamp", 4}, {"bak=3", 3}, {"x bak=12", 1}, {"bak=0", 1}, {"bak=", 1}, {"bak=9 y", 9}};
    for (auto& c : cases) EXPECT_EQ(ParseBakStamp(c.line, int(std::strlen(c.line)), 4), c.want) << c.line;
}

std::string ApplyVersion(const char* line) {
    int start, run;
    char rep[32];
    std::string s = line;
    if (!FindVersionStamp(line, int(s.size()), &start, &run, rep)) return s;
    return s.replace(size_t(start), size_t(run), rep);
}

TEST(Backup, VersionStamp) {
    EXPECT_EQ(ApplyVersion("version=  41 rest"), "version=  42 rest");
    EXPECT_EQ(ApplyVersion("version=abc"), "version=1abc");
    EXPECT_EQ(ApplyVersion("x version=\t9"), "x version=\t10");
    EXPECT_EQ(ApplyVersion("nothing"), "nothing");
    // "version=" whose 'v' is the trail byte of a double-byte character.
    EXPECT_EQ(ApplyVersion("\x83version=1"), "\x83version=1");
}

TEST(Backup, DateTimeStamp) {
    auto apply = [](const char* line) {
        int start, run;
        char rep[32];
        std::string s = line;
        if (!FindDateTimeStamp(line, int(s.size()), &start, &run, rep, 2026, 12, 21, 9, 5, 7)) return s;
        return s.replace(size_t(start), size_t(run), rep);
    };
    EXPECT_EQ(apply("datetime=\"1999/01/02 03:04:05\""), "datetime=\"2026/12/21 09:05:07\"");
    // The old stamp is replaced up to the first character that cannot belong to it, so the x
    // survives.
    EXPECT_EQ(apply("datetime= 1999/01/0x"), "datetime= 2026/12/21 09:05:07x");
    EXPECT_EQ(apply("datetime="), "datetime=2026/12/21 09:05:07");
}

TEST(Backup, ConversionSummary) {
    Document d{};
    char out[64];
    SaveConversionSummary(&d, out);
    EXPECT_STREQ(out, "");
    d.TabToSpace = 1;
    SaveConversionSummary(&d, out);
    EXPECT_STREQ(out, "sp→tab ");
    // The flags add up over the calls: TabToSpace is still set here, and DelLastTab stays set for
    // the last check.
    d.DelLastSp = d.DelLastTab = 1;
    SaveConversionSummary(&d, out);
    EXPECT_STREQ(out, "sp→tab   Del Sp,Tab");
    d.TabToSpace = 0;
    d.DelLastSp = 0;
    d.DelLastZsp = 1;
    SaveConversionSummary(&d, out);
    EXPECT_STREQ(out, "Del Zsp,Tab");
}

}  // namespace

// The INI engine: syntax of look-ups, placement of new lines, saving through
// the temporary file and ".BAK", and the files it must not lose.
#include "textstore/profile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "plat/faults.h"

namespace fs = std::filesystem;

namespace {

// Tests the INI engine on real files in a folder made for each test. Open writes a text and loads
// it with ProfileOpen; look-ups, line walks and ProfileSetString then work on the image in memory,
// and the file changes only when ProfileSave writes it. A profile ends with either ProfileClose or
// ProfileSave, so the tests do not touch it after a save, even a failed one, and open the file
// again to go on. File faults injected through plat make single operations fail, to show that the
// old file survives.
class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name keep test runs at the same time out of each other's
        // folders.
        dir = fs::temp_directory_path()
              / ("vj-profile-" + std::to_string(::getpid()) + "-"
                 + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = (dir / "TEST.INI").string();
    }
    void TearDown() override
    {
        // Injected faults are not tied to the fixture, so one that was never used up would
        // otherwise hit a later test.
        plat::ClearFileFaults();
        // Gives the owner full access to the folder again, so that it can be emptied and removed.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir);
    }
    void Write(const std::string& name, const std::string& bytes)
    {
        // Binary mode, so that line ends and raw bytes reach the file exactly as the test spells
        // them.
        std::ofstream f(dir / name, std::ios::binary);
        f << bytes;
    }
    std::string Read(const std::string& name)
    {
        std::ifstream f(dir / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    // Opens a profile on the given text, or an empty one for a missing file.
    Profile* Open(const std::string& text)
    {
        Write("TEST.INI", text);
        Profile* p = ProfileOpen(path.c_str());
        EXPECT_NE(p, nullptr);
        return p;
    }
    std::string Get(Profile* p, const char* section, const char* key)
    {
        char buf[PROFILE_LINE_SIZE];
        // The marker keeps a missing key apart from a key with an empty value, which comes back as
        // an empty string.
        return ProfileGetString(p, section, key, buf, sizeof buf) ? std::string(buf) : "<none>";
    }
    // Built from the stored length, so the comparison covers the whole image and does not stop at
    // a zero byte.
    std::string Image(Profile* p) { return std::string(p->Image, p->Length); }

    fs::path dir;
    std::string path;
};

TEST_F(ProfileTest, SectionHeadersMatchByPatternWithoutCase)
{
    // Blanks before the bracket and anything after the closing one are ignored, but the closing
    // bracket has to be there and the name has to match in full.
    struct Case {
        const char* header;
        bool found;
    } cases[] = {
        {"[Mode]", true},     {"[mode]", true},    {"  \t[MODE]", true},
        {"[Mode] ; note", true}, {"[Mode]x", true}, {"[Mod]", false},
        {"[Mode", false},     {"Mode", false},     {";[Mode]", false},
    };
    for (const Case& c : cases) {
        // The section in front has its own k=0, so a look-up that ignored the headers would find
        // 0.
        Profile* p = Open(std::string("[Other]\r\nk=0\r\n") + c.header + "\r\nk=1\r\n");
        EXPECT_EQ(Get(p, "Mode", "k"), c.found ? "1" : "<none>") << c.header;
        ProfileClose(p);
    }
}

TEST_F(ProfileTest, KeyLinesAndValues)
{
    // Blanks before the equals sign are dropped and those after it are kept, so the first line
    // gives " value". A semicolon starts a comment only after a blank or a tab: in the Path line
    // and in "a=;c" it belongs to the value. The first equals sign divides key and value. MODE
    // answers to Mode but mode does not, as the first letter must match in case.
    struct Case {
        const char* line;
        const char* key;
        const char* value;
    } cases[] = {
        {"  Key = value ; note  ", "Key", " value"},
        {"Path=c:/a;c:/b;d", "Path", "c:/a;c:/b;d"},
        {"a=b\t;c", "a", "b"},
        {"a=;c", "a", ";c"},
        {"Alone", "Alone", ""},
        {"MODE=1", "Mode", "1"},
        {"mode=1", "Mode", "<none>"},
        {"Key \t=x", "Key", "x"},
        {"k=a=b", "k", "a=b"},
        {"Keys=1", "Key", "<none>"},
        {"; k=1", "k", "<none>"},
    };
    for (const Case& c : cases) {
        Profile* p = Open(std::string("[S]\r\n") + c.line + "\r\n");
        EXPECT_EQ(Get(p, "S", c.key), c.value) << c.line;
        ProfileClose(p);
    }
}

TEST_F(ProfileTest, FirstKeyAndFirstSectionWin)
{
    // The header [s] names the same section as [S], since section names ignore case, but the
    // search stops at the first one.
    Profile* p = Open("[S]\nk=1\nk=2\n[T]\nk=3\n[s]\nk=4\nj=5\n");
    EXPECT_EQ(Get(p, "S", "k"), "1");
    EXPECT_EQ(Get(p, "S", "j"), "<none>");  // only in the later duplicate
    EXPECT_EQ(Get(p, "T", "k"), "3");
    ProfileClose(p);
}

TEST_F(ProfileTest, GetStringCutsWithoutSplittingACharacter)
{
    Profile* p = Open("[S]\r\nk=a\x95\x5C\x95\x5C\r\n");  // a + two kanji whose trail byte is '\'
    // Room for three bytes and the final zero: the letter and one whole two-byte character.
    char buf[4];
    ASSERT_NE(ProfileGetString(p, "S", "k", buf, sizeof buf), nullptr);
    EXPECT_EQ(std::string(buf), "a\x95\x5C");
    // Two bytes fit here, but the second would be half a character, so only the letter is
    // returned.
    char small[3] = "xx";
    ASSERT_NE(ProfileGetString(p, "", "k", small, sizeof small), nullptr);
    EXPECT_EQ(std::string(small), "a");
    EXPECT_EQ(ProfileGetString(p, "S", "none", small, sizeof small), nullptr);
    // A key that is not found also empties the buffer, which still held "a" from the call before.
    EXPECT_EQ(small[0], 0);
    ProfileClose(p);
}

TEST_F(ProfileTest, EmptySectionNameFollowsTheLastNamedSearch)
{
    Profile* p = Open("[A]\r\nk=1\r\n[B]\r\nk=2\r\n");
    EXPECT_EQ(Get(p, "B", "k"), "2");
    EXPECT_EQ(Get(p, "", "k"), "2");
    EXPECT_EQ(Get(p, "Missing", "k"), "<none>");
    EXPECT_EQ(Get(p, "", "k"), "<none>");  // the failed search also fails ""
    ProfileClose(p);

    // "" never reaches into another profile's image.
    Profile* a = Open("[A]\r\nk=1\r\n");
    Write("OTHER.INI", "[A]\r\nk=9\r\n");
    Profile* b = ProfileOpen((dir / "OTHER.INI").c_str());
    EXPECT_EQ(Get(a, "A", "k"), "1");
    EXPECT_EQ(Get(b, "", "k"), "<none>");
    // Closing a must also drop the section remembered for it; the look-up in b afterwards still
    // finds nothing.
    ProfileClose(a);
    EXPECT_EQ(Get(b, "", "k"), "<none>");
    ProfileClose(b);
}

TEST_F(ProfileTest, SetStringReplacesInsertsAndAppends)
{
    Profile* p = Open("[A]\r\n  Key=old ; note\r\nx=1\r\n\r\n[B]\r\ny=2\r\n");
    // The replaced line keeps its indent, takes the key as spelled in the call and loses the old
    // value together with its note.
    ASSERT_TRUE(ProfileSetString(p, "A", "KEY", "new"));
    // A new key goes to the end of its section, after the empty line and right before [B].
    ASSERT_TRUE(ProfileSetString(p, "A", "z", "3"));
    ASSERT_TRUE(ProfileSetString(p, "C", "w", "4"));
    // The empty name stands for the section used last, here the C that was just appended, so v
    // follows w.
    ASSERT_TRUE(ProfileSetString(p, "", "v", "5"));
    EXPECT_EQ(Image(p),
              "[A]\r\n  KEY=new\r\nx=1\r\n\r\nz=3\r\n[B]\r\ny=2\r\n[C]\r\nw=4\r\nv=5\r\n");
    EXPECT_EQ(Get(p, "A", "Key"), "new");
    EXPECT_EQ(Get(p, "C", "v"), "5");
    EXPECT_FALSE(ProfileSetString(p, nullptr, "k", "v"));
    EXPECT_FALSE(ProfileSetString(p, "A", "k", nullptr));
    ProfileClose(p);
}

TEST_F(ProfileTest, MissingFileBuildsTheImageAndIsCreatedWithoutBackup)
{
    Profile* p = ProfileOpen(path.c_str());
    ASSERT_NE(p, nullptr);
    // A missing file is no error: the profile is empty and has a negative handle, and a save can
    // then create the file.
    EXPECT_LT(p->FileHandle, 0);
    EXPECT_EQ(Get(p, "S", "k"), "<none>");
    char line[PROFILE_LINE_SIZE];
    EXPECT_EQ(ProfileFirstLine(p, "S", line), 0);
    ASSERT_TRUE(ProfileSetString(p, "S", "k", "1"));
    ASSERT_EQ(ProfileSave(p, path.c_str()), 1);
    EXPECT_EQ(Read("TEST.INI"), "[S]\r\nk=1\r\n");
    // There was no earlier file, so there is nothing to keep as a backup.
    EXPECT_FALSE(fs::exists(dir / "TEST.BAK"));
}

TEST_F(ProfileTest, SaveKeepsTheOldFileAsBak)
{
    Write("TEST.BAK", "older");
    // An older backup that is read-only must not stop the save from replacing it.
    fs::permissions(dir / "TEST.BAK", fs::perms::owner_read);
    Profile* p = Open("[S]\r\nk=1");  // no final line end
    // The image gets the missing line end at once, so that an added key starts on a line of its
    // own; the backup still shows the file without it.
    EXPECT_EQ(Image(p), "[S]\r\nk=1\r\n");
    ASSERT_TRUE(ProfileSetString(p, "S", "j", "2"));
    ASSERT_EQ(ProfileSave(p, path.c_str()), 1);
    EXPECT_EQ(Read("TEST.INI"), "[S]\r\nk=1\r\nj=2\r\n");
    EXPECT_EQ(Read("TEST.BAK"), "[S]\r\nk=1");
    // The search is limited to position 0, so this asks that no name begins with ~~VJW, which
    // means no temporary file is left.
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().rfind("~~VJW", 0), std::string::npos);
}

// The backup name is the engine's own, taken as spelled: the user's
// test.bak is another file.  The file keeps its permissions.
TEST_F(ProfileTest, SaveLeavesOtherSpellingsAndKeepsPermissions)
{
    Write("test.bak", "mine");
    Profile* p = Open("[S]\r\nk=1\r\n");
    // Read and write for the owner only. The new text comes in through a temporary file, so these
    // permissions have to be carried over to it.
    fs::permissions(dir / "TEST.INI", fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(ProfileSetString(p, "S", "k", "2"));
    ASSERT_EQ(ProfileSave(p, path.c_str()), 1);
    EXPECT_EQ(Read("TEST.INI"), "[S]\r\nk=2\r\n");
    EXPECT_EQ(Read("TEST.BAK"), "[S]\r\nk=1\r\n");
    EXPECT_EQ(Read("test.bak"), "mine");
    EXPECT_EQ(fs::status(dir / "TEST.INI").permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(ProfileTest, SaveOfABakFileDoesNotDeleteItself)
{
    // The backup name of this file would be its own name, so keeping a backup must not remove or
    // overwrite the text just saved.
    path = (dir / "KEEP.BAK").string();
    Write("KEEP.BAK", "[S]\r\nk=1\r\n");
    Profile* p = ProfileOpen(path.c_str());
    ASSERT_TRUE(ProfileSetString(p, "S", "k", "2"));
    ASSERT_EQ(ProfileSave(p, path.c_str()), 1);
    EXPECT_EQ(Read("KEEP.BAK"), "[S]\r\nk=2\r\n");
}

// A ".BAK" name that is another name of the file itself (a hard link, or
// another user's symbolic link to it) is an entry of its own: the save
// drops it, the file gets the new text and the backup the old, both plain
// files, and nothing is left beside them.
TEST_F(ProfileTest, BackupNameThatIsALinkToTheFileIsReplaced)
{
    const std::string old = "[S]\r\nk=1\r\n", backup = (dir / "TEST.BAK").string();
    // The lambdas capture nothing, so they convert to plain function pointers; each returns 0 when
    // its link was made.
    struct Case {
        const char* name;
        int (*plant)(const std::string& file, const std::string& as);
        bool symbolic;
    } cases[] = {
        {"hard link", [](const std::string& f, const std::string& as) { return link(f.c_str(), as.c_str()); }, false},
        {"relative symbolic link", [](const std::string&, const std::string& as) { return symlink("TEST.INI", as.c_str()); },
         true},
        {"absolute symbolic link", [](const std::string& f, const std::string& as) { return symlink(f.c_str(), as.c_str()); },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Profile* p = Open(old);
        ASSERT_EQ(c.plant(path, backup), 0);
        // A hard link is the file itself: only a symbolic link can be
        // another user's.
        if (c.symbolic && geteuid() == 0) ASSERT_EQ(lchown(backup.c_str(), 65534, 65534), 0);
        ASSERT_TRUE(ProfileSetString(p, "S", "k", "2"));
        ASSERT_EQ(ProfileSave(p, path.c_str()), 1);
        EXPECT_EQ(Read("TEST.INI"), "[S]\r\nk=2\r\n");
        EXPECT_EQ(Read("TEST.BAK"), old);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "TEST.INI")));
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "TEST.BAK")));
        // Both names could read correctly at different times and still be one file, so this checks
        // that they are now two.
        EXPECT_FALSE(fs::equivalent(dir / "TEST.INI", dir / "TEST.BAK"));
        for (const auto& e : fs::directory_iterator(dir))
            EXPECT_EQ(e.path().filename().string().rfind("~~VJW", 0), std::string::npos);
        // The next case makes its link under this name, which fails while the name is taken.
        fs::remove(dir / "TEST.BAK");
    }
}

TEST_F(ProfileTest, SaveFailuresLeaveTheFileAsItWas)
{
    const std::string old = "[S]\r\nk=1\r\n";
    Profile* p = Open(old);
    ProfileSetString(p, "S", "k", "2");
    // An empty path in a fault matches whichever file is written, and the 1 picks the first write.
    plat::InjectFileFault({plat::FaultOp::Write, "", 1, 112});
    EXPECT_EQ(ProfileSave(p, path.c_str()), 0);
    EXPECT_EQ(Read("TEST.INI"), old);

    p = ProfileOpen(path.c_str());
    ProfileSetString(p, "S", "k", "2");

    // The 2 lets the first rename pass and fails the second, so the save is stopped halfway and
    // still has to leave TEST.INI with its old text.
    plat::InjectFileFault({plat::FaultOp::Rename, "", 2, 5});  // the temporary file's rename
    EXPECT_EQ(ProfileSave(p, path.c_str()), 0);
    EXPECT_EQ(Read("TEST.INI"), old);
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().rfind("~~VJW", 0), std::string::npos);
}

// The new file that cannot take the name leaves the old file and its
// ".BAK" as they were: the backup before is dropped only by a good save.
TEST_F(ProfileTest, FailedRenameKeepsTheBackup)
{
    const std::string old = "[S]\r\nk=1\r\n";
    Profile* p = Open(old);
    Write("TEST.BAK", "older");
    ProfileSetString(p, "S", "k", "2");
    // This fault names the temporary file, so it strikes the rename that would give the new text
    // the name TEST.INI.
    plat::InjectFileFault({plat::FaultOp::Rename, (dir / "~~VJW000.$$$").string(), 1, 5});
    EXPECT_EQ(ProfileSave(p, path.c_str()), 0);
    EXPECT_EQ(Read("TEST.INI"), old);
    EXPECT_EQ(Read("TEST.BAK"), "older");
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().rfind("~~VJW", 0), std::string::npos);
}

TEST_F(ProfileTest, AFileThatCannotBeReadIsNeverTakenForAMissingOne)
{
    const std::string old = "[S]\r\nk=1\r\n";
    Write("TEST.INI", old);
    // If this gave an empty profile, as a missing file does, the next save would replace all of
    // the user's settings with the few keys just set.
    plat::InjectFileFault({plat::FaultOp::Open, path, 1, 5});
    EXPECT_EQ(ProfileOpen(path.c_str()), nullptr);
    plat::InjectFileFault({plat::FaultOp::Read, path, 1, 30});
    EXPECT_EQ(ProfileOpen(path.c_str()), nullptr);
    EXPECT_EQ(Read("TEST.INI"), old);
    // A folder of that name does exist, so it too is refused and not treated as missing.
    fs::create_directories(dir / "DIR.INI");
    EXPECT_EQ(ProfileOpen((dir / "DIR.INI").c_str()), nullptr);
}

TEST_F(ProfileTest, SizeLimits)
{
    std::string body = "[S]\r\nk=1\r\n;";
    // One long comment line fills the file to exactly PROFILE_MAX_FILE bytes, with two of them
    // left for the CR LF.
    std::string fits = body + std::string(PROFILE_MAX_FILE - body.size() - 2, 'x') + "\r\n";
    ASSERT_EQ(fits.size(), PROFILE_MAX_FILE);
    Profile* p = Open(fits);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Get(p, "S", "k"), "1");
    // The image has room for 101 bytes more; a change past that is refused.
    EXPECT_TRUE(ProfileSetString(p, "S", "a", std::string(90, 'v').c_str()));
    EXPECT_FALSE(ProfileSetString(p, "S", "b", std::string(90, 'v').c_str()));
    EXPECT_EQ(Get(p, "S", "b"), "<none>");
    ProfileClose(p);

    // One byte more than the limit is refused on opening; the text is not cut to fit.
    Write("TEST.INI", fits + "x");
    EXPECT_EQ(ProfileOpen(path.c_str()), nullptr);
}

TEST_F(ProfileTest, OverlongLinesEndASectionButHideNoLaterSection)
{
    // The overlong line ends every look-up in A, so after is not found, but the search for a
    // section header goes on past it.
    std::string longLine = "junk=" + std::string(600, 'j') + "\r\n";
    Profile* p = Open("[A]\r\nk=1\r\n" + longLine + "after=2\r\n[B]\r\nk=3\r\n");
    EXPECT_EQ(Get(p, "A", "k"), "1");
    EXPECT_EQ(Get(p, "A", "after"), "<none>");
    EXPECT_EQ(Get(p, "B", "k"), "3");
    // Setting keys of B again and again never appends B a second time.
    for (int i = 0; i < 3; i++) ASSERT_TRUE(ProfileSetString(p, "B", "k", "4"));
    std::string image = Image(p);
    // The first and the last place of the header are the same, so it occurs exactly once.
    EXPECT_EQ(image.find("[B]"), image.rfind("[B]"));
    EXPECT_EQ(Get(p, "B", "k"), "4");
    ProfileClose(p);
}

// A reader can step over the line that ended its walk and go on: the line
// keeps its number, its head fits the buffer, and the walk ends at the next
// section as before.
TEST_F(ProfileTest, AWalkStepsOverAnOverlongLineOnRequest)
{
    std::string longLine = "junk=" + std::string(600, 'j');
    Profile* p = Open("[A]\r\nk=1\r\n  " + longLine + "\r\nafter=2\r\n[B]\r\nk=3\r\n");
    char line[PROFILE_LINE_SIZE];
    ASSERT_EQ(ProfileFirstLine(p, "A", line), 1);
    EXPECT_STREQ(line, "k=1");
    EXPECT_EQ(ProfileSkipLongLine(p, line), 0);  // the walk has not stopped at a long line
    // Returns 0 as it would at the end of the section; only ProfileSkipLongLine tells the two
    // apart.
    EXPECT_EQ(ProfileNextLine(p, line), 0);
    ASSERT_EQ(ProfileSkipLongLine(p, line), 1);
    // Lines count from 1 with the header included, so the long line is the third.
    EXPECT_EQ(p->LineNumber, 3);
    // The two leading blanks are dropped before the line is cut to PROFILE_LINE_MAX - 1 bytes.
    EXPECT_EQ(std::string(line), longLine.substr(0, PROFILE_LINE_MAX - 1));
    // A stop can be skipped once only; after that the walk has to go on with ProfileNextLine.
    EXPECT_EQ(ProfileSkipLongLine(p, line), 0);
    ASSERT_EQ(ProfileNextLine(p, line), 1);
    EXPECT_STREQ(line, "after=2");
    EXPECT_EQ(p->LineNumber, 4);
    EXPECT_EQ(ProfileNextLine(p, line), 0);
    // This walk ended at the header [B] and not at a long line, so there is nothing to step over.
    EXPECT_EQ(ProfileSkipLongLine(p, line), 0);
    ProfileClose(p);
}

TEST_F(ProfileTest, EveryLineTheWriterMakesIsReadBack)
{
    Profile* p = Open("[S]\r\n");
    std::string key = "k";
    // One byte of key, the equals sign, the value and CR LF add up to exactly PROFILE_LINE_MAX.
    std::string longest(PROFILE_LINE_MAX - key.size() - 3, 'v');  // "k=" + value + CR LF
    ASSERT_TRUE(ProfileSetString(p, "S", key.c_str(), longest.c_str()));
    // One byte more is refused. Written out, it would be an overlong line that ends the section
    // for the reader and hides the keys after it.
    EXPECT_FALSE(ProfileSetString(p, "S", "j", (longest + "v").c_str()));
    ASSERT_TRUE(ProfileSetString(p, "S", "after", "1"));
    EXPECT_EQ(Get(p, "S", "k"), longest);
    EXPECT_EQ(Get(p, "S", "after"), "1");
    ASSERT_TRUE(ProfileSetString(p, "T", "t", "2"));
    ASSERT_EQ(ProfileSave(p, path.c_str()), 1);
    // Reads everything again from the saved file, to show that the limit holds for the file as
    // well as for the image.
    p = ProfileOpen(path.c_str());
    EXPECT_EQ(Get(p, "S", "k"), longest);
    EXPECT_EQ(Get(p, "T", "t"), "2");
    ProfileClose(p);
}

TEST_F(ProfileTest, LineWalksSkipCommentsEmptyLinesAndControlCharacters)
{
    // A line with a control character is skipped whole, but a tab counts as a blank: it is dropped
    // at the start of a line and kept at its end. The walk stops at [M], so four is not returned.
    Profile* p = Open("[L]\r\none\r\n; comment\r\n\r\n  two=2\r\nbad\x01line\r\n\tthree\t\r\n[M]\r\nfour\r\n");
    char line[PROFILE_LINE_SIZE];
    std::string got;
    for (int r = ProfileFirstLine(p, "L", line); r; r = ProfileNextLine(p, line))
        got += std::string(line) + "|";
    EXPECT_EQ(got, "one|two=2|three\t|");
    EXPECT_EQ(ProfileFirstLine(p, "Missing", line), 0);
    ProfileClose(p);
}

}  // namespace

// What the Open dialog and the preview decide about names and bytes: the
// binary and backup tests, patterns, the orders of both lists, the preview
// decoder, and the [OpenDialog] section kept through a write and a read.
#include "textstore/filepreview.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/wstr.h"
#include "textstore/document.h"
#include "textstore/opendlg.h"
#include "textstore/profile.h"
#include "textstore/settings.h"

// Checks decisions against tables of names and bytes, then takes one settings file through
// reading, a change in memory, writing and reading back. Item builds list entries with a packed
// date, and Decode runs a new decoder over one string of bytes. The comparison functions are
// checked by sign alone, as a sort uses them. The settings test works on shared global lists, so
// its steps depend on their order and it frees the lists at the end.
TEST(OpenDialogNames, BinaryAndBackupFiles)
{
    // Extensions stand between blanks and match as whole words without regard to case: "a.xyz" is
    // found, while VERYLONGEXT is not, although it ends in LONGEXT.
    const char* list = " XYZ LONGEXT ";
    struct {
        const char* name;
        int binary, backup;
    } const cases[] = {
        {"CONFIG.SYS", 0, 0}, {"config.sys", 0, 0}, {"X.SYS", 1, 0},     {"x.exe", 1, 0},
        {"X.$$$", 1, 0},      {"X.~TX", 1, 0},      {"A.XYZ", 1, 0},     {"a.xyz", 1, 0},
        {"README", 0, 0},     {"A.TXT", 0, 0},      {"X.BK3", 0, 1},     {"X.bak", 0, 1},
        {"X.BK", 0, 1},       {"X.BK_", 0, 1},      {"X.BKA", 0, 0},     {"X.BK12", 0, 0},
        {"A.LONGEXT", 1, 0},  {"A.VERYLONGEXT", 0, 0},
    };
    // CONFIG.SYS counts as text in either case, though another .SYS file is binary. For backups,
    // BK may be followed by one digit or an underscore: BK3 and BK_ pass, BKA and BK12 do not.
    for (const auto& c : cases) {
        EXPECT_EQ(IsBinaryFile(c.name, list), c.binary) << c.name;
        EXPECT_EQ(IsBackupFile(c.name), c.backup) << c.name;
    }
}

TEST(OpenDialogNames, PatternsMatchWholeNames)
{
    struct {
        const char* name;
        const char* pattern;
        int match;
    } const cases[] = {
        {"README", "*.*", 1},         {"a.txt", "*.TXT", 1},          {"notes.txt.bak", "*.txt", 0},
        {"Makefile", "make*", 1},     {"a.c", "?.c", 1},              {"ab.c", "?.c", 0},
        {"long name.txt", "*.txt", 1}, {"x", "x*.*", 1},             {"abc", "a*c", 1},
        {"abd", "a*c", 0},            {"日本.txt", "??.txt", 1},      {"", "*", 1},
    };
    // "*.*" also takes names without a dot, such as README. Otherwise the pattern must reach the
    // end of the name, so "*.txt" refuses "notes.txt.bak". One ? takes a whole double-byte
    // character, so 日本 needs two.
    for (const auto& c : cases) EXPECT_EQ(MatchWholeName(c.name, c.pattern), c.match) << c.name << " " << c.pattern;
}

static OpenItem Item(const char* name, uint8_t kind, int year = 1999, int month = 1, int day = 1)
{
    OpenItem item{};
    // The copy has no length check, so a test name must fit in Name.
    std::strcpy(item.Name, name);
    item.Kind = kind;
    // The year since 1980 sits above bit 9, the month above bit 5 and the day in the low five
    // bits: 1 January 1999 is 19 << 9 | 1 << 5 | 1, or 9761.
    item.Date = uint16_t((year - 1980) << 9 | month << 5 | day);
    return item;
}

TEST(OpenDialogNames, ListOrder)
{
    // A file of 1999 is older than one of 2001 though "99" > "01".
    OpenItem old = Item("OLD.TXT", OPEN_ITEM_FILE, 1999), young = Item("NEW.TXT", OPEN_ITEM_FILE, 2001);
    // Order 2 puts the oldest first and order 3 the newest. The packed years are 19 and 21, so the
    // century needs no special handling.
    EXPECT_LT(CompareOpenItems(&old, &young, 2, 0), 0);
    EXPECT_GT(CompareOpenItems(&old, &young, 3, 0), 0);
    // By extension: no extension first, equal ones by name.
    OpenItem readme = Item("README", OPEN_ITEM_FILE), bat = Item("A.BAT", OPEN_ITEM_FILE);
    OpenItem a = Item("A.TXT", OPEN_ITEM_FILE), b = Item("B.TXT", OPEN_ITEM_FILE);
    EXPECT_LT(CompareOpenItems(&readme, &bat, 1, 0), 0);
    EXPECT_LT(CompareOpenItems(&a, &b, 1, 0), 0);
    EXPECT_LT(CompareOpenItems(&bat, &a, 1, 0), 0);
    // Directories after files unless TopDir; "..", then the root, last of
    // them; drives after everything.
    OpenItem dir = Item("SRC", OPEN_ITEM_DIR), up = Item("..", OPEN_ITEM_PARENT), root = Item("", OPEN_ITEM_ROOT);
    OpenItem drive = Item("C:", OPEN_ITEM_DRIVE);
    EXPECT_GT(CompareOpenItems(&dir, &a, 0, 0), 0);
    EXPECT_LT(CompareOpenItems(&dir, &a, 0, 1), 0);
    EXPECT_LT(CompareOpenItems(&dir, &up, 0, 0), 0);
    EXPECT_LT(CompareOpenItems(&up, &root, 0, 0), 0);
    // TopDir is on here, and the drive still comes after the root: the switch moves directories,
    // not drives.
    EXPECT_GT(CompareOpenItems(&drive, &root, 0, 1), 0);
    EXPECT_GT(CompareOpenItems(&drive, &a, 0, 0), 0);
}

TEST(FileList, EntryOrderIsTotal)
{
    char f1[] = "b.txt", f2[] = "A.TXT", f3[] = "c", d1[] = "/DIR";
    // The low part 33 is 1 << 5 | 1, the first of January. The files date from 2000, 2001 and
    // 1999, so date order differs from name order. The directory has date 0, which by date alone
    // would make it the oldest, yet it must still come last.
    FileListEntry e[] = {{1, 0, uint16_t(20 << 9 | 33), f1, 0},
                         {2, 0, uint16_t(21 << 9 | 33), f2, 0},
                         {3, 5, uint16_t(19 << 9 | 33), f3, 0},
                         {0, 0, 0, d1, 0x10}};
    // 7 is none of the orders 0 to 3 and must still give a consistent result.
    for (int sort : {0, 1, 2, 3, 7}) {
        for (auto& x : e) {
            EXPECT_EQ(CompareFileEntries(&x, &x, sort), 0) << sort;
            for (auto& y : e) {
                const int xy = CompareFileEntries(&x, &y, sort), yx = CompareFileEntries(&y, &x, sort);
                // If x comes before y, then y must come after x. A sort may give any order, or
                // worse, when the two answers contradict each other.
                EXPECT_EQ(xy < 0, yx > 0) << sort << " " << x.Name << " " << y.Name;
            }
            // A directory follows every file.
            if (x.Name[0] != '/') EXPECT_LT(CompareFileEntries(&x, &e[3], sort), 0);
        }
    }
    EXPECT_LT(CompareFileEntries(&e[1], &e[0], 0), 0);  // A.TXT before b.txt
    EXPECT_LT(CompareFileEntries(&e[2], &e[0], 2), 0);  // the oldest first
    EXPECT_LT(CompareFileEntries(&e[1], &e[0], 3), 0);  // the newest first
}

static std::string Decode(const std::string& bytes, int code, int limit = 4000, int* used = nullptr)
{
    PreviewDecoder d{};
    d.Code = code;
    // The decoder stops only after passing the limit, so the last character and a line break need
    // room beyond it.
    std::vector<char> out(size_t(limit) + 16);
    int n = DecodePreviewText(&d, reinterpret_cast<const uint8_t*>(bytes.data()), int(bytes.size()), out.data(), 0, limit);
    if (used) *used = d.Used;
    return std::string(out.data(), size_t(n));
}

TEST(FilePreview, DecodesEachCodeIntoShortLines)
{
    const std::string sjis = "\x93\xfa\x96\x7b";  // 日本
    struct {
        std::string in;
        int code;
        std::string out;
    } const cases[] = {
        {"\x1b$B" "F|K\\" "\x1b(B" "ab", KANJI_JIS, sjis + "ab"},
        {"\xc6\xfc\xcb\xdc" "\x8e\xb1", KANJI_EUC, sjis + "\xb1"},
        {sjis + "\x80" "x", KANJI_SJIS, sjis + "x"},
        {"a\r\nb\rc\nd", KANJI_SJIS, "a\r\nb\r\nc\r\nd"},
        {"a\x01\x7f" "b", KANJI_SJIS, "ab"},
        {"\x0e" "1" "\x0f" "1", KANJI_JIS, "\xb1" "1"},
    };
    // The first two rows reach the same characters: JIS 46 7C 4B 5C and EUC C6 FC CB DC both give
    // 93 FA 96 7B. EUC 8E B1 becomes the single kana byte B1. The byte 80 and control characters
    // are dropped, and a lone CR or LF becomes CR LF. In the last row 0E turns "1" (31) into kana
    // B1, and 0F ends that.
    for (const auto& c : cases) EXPECT_EQ(Decode(c.in, c.code), c.out) << c.in;

    // 100 characters: a line of 80 and one of 20.
    std::string line(100, 'x');
    EXPECT_EQ(Decode(line, KANJI_SJIS), std::string(80, 'x') + "\r\n" + std::string(20, 'x'));
    // A double-byte character that would take columns 79 and 80 starts the
    // next line.
    EXPECT_EQ(Decode(std::string(79, 'x') + sjis.substr(0, 2), KANJI_SJIS),
              std::string(79, 'x') + "\r\n" + sjis.substr(0, 2));
}

TEST(FilePreview, StopsOnceTheOutputPassesTheLimit)
{
    int used = 0;
    // The first line takes 82 bytes with its break, so the limit is passed inside the second. Used
    // must then show that most of the input was left unread.
    std::string text = Decode(std::string(500, 'a'), KANJI_SJIS, 100, &used);
    EXPECT_GT(int(text.size()), 100);
    EXPECT_LT(int(text.size()), 110);
    EXPECT_LT(used, 500);
}

TEST(OpenDialogSettings, SectionAndListsRoundTrip)
{
    // mkstemp writes the final name over the X characters, so this must be a writable array.
    char path[] = "/tmp/vjopendlgXXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const char ini[] = "[OpenDialog]\r\nSORT=ext\r\nYOKO=2\r\nPrintBinray=true\r\nFile1=*.c,*.h\r\nODir1=/tmp\r\nDir3=/usr\r\n";
    ASSERT_EQ(write(fd, ini, sizeof ini - 1), ssize_t(sizeof ini - 1));
    close(fd);
    Profile* p = ProfileOpen(path);
    ASSERT_NE(p, nullptr);
    ReadOpenDialogSection(p);
    ASSERT_EQ(ReadOpenDialogLists(p), 1);
    EXPECT_EQ(OpenSettings.Sort, 0);         // "ext" is not "EXT"
    EXPECT_EQ(OpenSettings.DisplayForm, 3);  // not '1': three columns
    EXPECT_EQ(OpenSettings.ShowBinary, 1);
    // Patterns are separated by commas in the file and by semicolons in memory; the write below
    // turns them back.
    EXPECT_STREQ(NameHistory[0], "*.c;*.h");
    EXPECT_STREQ(DirHistory[0], "/tmp");
    // Keys count from 1 and the arrays from 0, so Dir3 lands in slot 2.
    EXPECT_STREQ(PathSlots[2], "/usr");
    // A file path is entered as its directory, at the front, which moves /tmp to the second place.
    AddOpenDirHistory("/var/log/syslog");
    EXPECT_STREQ(DirHistory[0], "/var/log");
    EXPECT_STREQ(DirHistory[1], "/tmp");
    WriteOpenDialogSection(p);
    WriteOpenDialogLists(p);
    char value[128];
    EXPECT_STREQ(ProfileGetString(p, "OpenDialog", "File1", value, sizeof value), "*.c,*.h");
    // The write stores what the reader settled on, not the original text: YOKO=2 comes back as 3
    // and SORT=ext as NAME.
    EXPECT_STREQ(ProfileGetString(p, "OpenDialog", "YOKO", value, sizeof value), "3");
    EXPECT_STREQ(ProfileGetString(p, "OpenDialog", "SORT", value, sizeof value), "NAME");
    EXPECT_STREQ(ProfileGetString(p, "OpenDialog", "File20", value, sizeof value), "");
    ProfileClose(p);
    FreeOpenDialogLists();
    unlink(path);
}

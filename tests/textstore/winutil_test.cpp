// Window, dialog and path utilities that work on text.
#include "textstore/winutil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/wstr.h"
#include "plat/headless.h"
#include "textstore/settings.h"

// Checks the text helpers on small inputs whose results can be worked out by hand, then runs the
// window subclass on headless controls. Strings are counted in bytes, a double-byte character
// taking two, and several buffers are sized so that the cut falls beside or inside such a
// character. The tests stand alone, except that the caption checks write the shared CommonSettings
// and must put it back afterwards.
TEST(WinUtil, StringListPushFrontRotatesBuffers)
{
    char store[10][16];
    char* list[10];
    for (int i = 0; i < 10; i++) {
        std::snprintf(store[i], sizeof store[i], "s%d", i);
        list[i] = store[i];
    }
    // The pointer is kept, not the text: a match moves its buffer to the front and takes the new
    // spelling, so "S3" finds "s3" whatever the case. Entries 0 to 2 slide down one place and
    // entry 4 stays.
    char* third = list[3];
    StringListPushFront(list, 10, "S3", 0);
    EXPECT_EQ(list[0], third);
    EXPECT_STREQ(list[0], "S3");
    EXPECT_STREQ(list[1], "s0");
    EXPECT_STREQ(list[3], "s2");
    EXPECT_STREQ(list[4], "s4");
    char* last = list[9];
    // Text that is not in the list takes over the last buffer, so "s9" drops out.
    StringListPushFront(list, 10, "new", 1);
    EXPECT_EQ(list[0], last);
    EXPECT_STREQ(list[0], "new");
    EXPECT_STREQ(list[1], "S3");
    StringListPushFront(list, 10, "", 1);
    EXPECT_STREQ(list[0], "new");
}

TEST(WinUtil, MatchFileName83)
{
    // An ext of "." asks for a name without extension, and ".PROFILE" counts as one. Directory and
    // drive take no part in the match.
    struct {
        const char* file;
        const char* name;
        const char* ext;
        int match;
    } cases[] = {
        {"/A/README", "*", ".", 1},      {"/A/MEMO.TXT", "*", ".", 0},   {"/A/MEMO.TXT", "*", "*", 1},
        {"MEMO.TXT", "MEMO", ".TXT", 1}, {"MEMO.TXT", "ME??", ".T*", 1}, {"MEMOS.TXT", "MEMO", ".TXT", 0},
        {"MEMO.TXT", "MEMOS", ".TXT", 0}, {".PROFILE", "*", ".", 1},     {"C:X.C", "X", ".C", 1},
    };
    for (auto& c : cases) EXPECT_EQ(MatchFileName83(c.file, c.name, c.ext), c.match) << c.file << " " << c.name;
}

TEST(WinUtil, TakeQuotedString)
{
    // Inside the quotes a doubled quote stands for one, so of the three quotes after hi the last
    // one closes the string.
    char text[] = "  \"say \"\"hi\"\"\" rest";
    char* cursor = text;
    char* s = TakeQuotedString(&cursor);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s, "say \"hi\"");
    EXPECT_STREQ(cursor, " rest");
    EXPECT_EQ(TakeQuotedString(&cursor), nullptr);
    char open[] = "\"no end";
    cursor = open;
    EXPECT_STREQ(TakeQuotedString(&cursor), "no end");
    EXPECT_STREQ(cursor, "");
}

TEST(WinUtil, EscapesRoundTripAndStayInTheirBuffer)
{
    // In Shift-JIS both 表 and ソ end in 0x5C, the backslash code, so escaping byte by byte would
    // break them. The last text holds a real backslash and a t, which must not come back as a tab.
    const char* texts[] = {"a\tb\\c", "表\\ソ\t\\\\", "plain", "\\t literally"};
    for (const char* t : texts) {
        char escaped[64], back[64];
        EscapeTabsBackslashes(escaped, sizeof escaped, t);
        EXPECT_EQ(std::strchr(escaped, '\t'), nullptr);
        UnescapeTabsBackslashes(back, sizeof back, escaped);
        EXPECT_STREQ(back, t);
    }
    char small[6];
    EscapeTabsBackslashes(small, sizeof small, "\t\t\t\t");
    EXPECT_STREQ(small, "\\t\\t");  // whole escapes only
    char tiny[4];
    UnescapeTabsBackslashes(tiny, sizeof tiny, "a表b");
    EXPECT_STREQ(tiny, "a表");
}

TEST(WinUtil, SmallRoutines)
{
    char dir[PATH_BUFFER_SIZE] = "c:\\tmp";
    AddTrailingSlash(dir);
    EXPECT_STREQ(dir, "c:/tmp/");
    StripTrailingSlash(dir);
    EXPECT_STREQ(dir, "c:/tmp");
    dir[0] = 0;
    AddTrailingSlash(dir);
    EXPECT_STREQ(dir, "/");

    char out[4];
    EXPECT_STREQ(StrCopyN(out, "abcdef", 4), "abc");
    // Size 3 leaves two bytes for text, which would be a and half of 表, so the half is dropped.
    EXPECT_STREQ(StrCopyNDbcs(out, "a表b", 3), "a");

    char s[12] = "abc";
    EXPECT_EQ(AppendPrintf(s, sizeof s, "%d", 12345), 5);
    // Eleven characters fit and eight are used, so three go in; the result counts the bytes added,
    // not those wanted.
    EXPECT_EQ(AppendPrintf(s, sizeof s, "%s", "overflowing"), 3);
    EXPECT_STREQ(s, "abc12345ove");

    EXPECT_STREQ(FormatUnsigned(65535), "65535");
    EXPECT_STREQ(TrueFalseText(3), "TRUE");
    EXPECT_EQ(HasExtension("/a/b.c/MEMO.txt", "TXT"), 1);
    EXPECT_EQ(HasExtension("/a/b.c/MEMO", "C"), 0);

    Document d{};
    d.PrintNumber = 6;
    d.CharWidth = 8;
    d.xDotSpace = 1;
    d.FixedPitch = 1;
    EXPECT_EQ(LineNumberWidth(&d), 49);
    d.FixedPitch = 0;
    d.DigitWidth = 9;
    EXPECT_EQ(LineNumberWidth(&d), 53);

    char path[] = "/TMP/A.TXT", name[] = "A.TXT";
    d.Pathname = path;
    d.Filename = name;
    char caption[CAPTION_TEXT_SIZE];
    CommonSettings.TitlePath = 1;
    EXPECT_STREQ(FormatDocumentCaption(&d, caption, 2), "/TMP/A.TXT:2");
    CommonSettings.TitlePath = 0;
    EXPECT_STREQ(FormatDocumentCaption(&d, caption, 0), "A.TXT");
    ResetCommonSettings();
}

// The IME subclass serves list boxes and combo boxes alike: each keeps its
// own class's procedure behind it.
// A copy cut to its buffer keeps whole characters as counting them from
// the first byte does, whatever mix of single bytes, lead bytes and bytes
// that may be either precedes the cut, and leaves the whole buffer as the
// plain copy and cut leave it.
TEST(WinUtil, CopyCutToItsBufferKeepsWholeCharactersAsCountedFromTheStart)
{
    const unsigned char palette[] = {'a', 0x82, 0xCC, 0x95, 0x40, 0xE0, 0x9F, 0xA0, 0xFC, 0xFF, ' '};
    uint32_t seed = 43;
    for (int round = 0; round < 4000; round++) {
        std::string text;
        seed = seed * 1103515245u + 12345u;
        // Lengths run from 0 to 47, so size 48 also covers copies that need no cut.
        for (int i = int(seed >> 16) % 48; i > 0; i--) {
            seed = seed * 1103515245u + 12345u;
            text += char(palette[(seed >> 16) % sizeof palette]);
        }
        for (int n : {1, 2, 3, 8, 17, 40, 48}) {
            char got[64], want[64];
            // The filler makes a byte written past the end show up, since the whole buffers are
            // compared.
            std::memset(got, '#', sizeof got);
            std::memset(want, '#', sizeof want);
            StrCopyNDbcs(got, text.c_str(), n);
            StrCopyN(want, text.c_str(), n);
            if (n > 0) StrTruncateDbcs(want, uint16_t(n - 1));
            ASSERT_EQ(std::memcmp(got, want, sizeof got), 0) << "round " << round << " size " << n;
        }
    }
}

TEST(WinUtil, ImeOffSubclassKeepsEachControlsOwnProcedure)
{
    plat::HeadlessUse();
    HWND parent = CreateWindow("STATIC", "", WS_POPUP, 0, 0, 200, 200, 0, 0, 0, nullptr);
    HWND list = CreateWindow("LISTBOX", "", WS_CHILD | WS_VISIBLE, 0, 0, 80, 80, parent, HMENU(1), 0, nullptr);
    HWND combo = CreateWindow("COMBOBOX", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 0, 100, 80, 80, parent, HMENU(2), 0,
                              nullptr);
    SubclassImeOffEdit(list);
    SubclassImeOffEdit(combo);
    // A second call must not store the subclass procedure as the control's own, or it would
    // forward messages to itself.
    SubclassImeOffEdit(combo);
    EXPECT_EQ(SendMessage(list, LB_ADDSTRING, 0, LPARAM("a")), 0);
    EXPECT_EQ(SendMessage(combo, CB_ADDSTRING, 0, LPARAM("b")), 0);
    EXPECT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 1);
    EXPECT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 1);
    DestroyWindow(parent);
}

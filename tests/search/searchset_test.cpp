// [SEARCH] of VJW.INI: what a restart keeps.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "search/searchset.h"
#include "textstore/profile.h"

namespace {

// Checks which search settings survive a save and a reload, how stored text is cut or defaulted on
// reading, and that a save with no search run writes no settings. Each test makes a temporary ini
// file, reaches it through a Profile, and looks at the SearchState that InitSearch fills. That
// state is global, so every test starts with InitSearch and finishes with FreeSearch.
std::string TempIni(const std::string& text)
{
    char path[] = "/tmp/vjsearchiniXXXXXX";
    int fd = mkstemp(path);
    if (fd >= 0) {
        if (write(fd, text.data(), text.size()) < 0) {
        }
        close(fd);
    }
    return path;
}

TEST(SearchSettings, RoundTripThroughTheIniFile)
{
    std::string path = TempIni("");
    InitSearch(nullptr);
    // A push puts its entry in front, so "older" ends in slot 1 and the later entry, with its two
    // trailing blanks, in slot 0.
    PushFindHistory("older");
    PushFindHistory("two blanks  ");
    PushReplaceHistory("\\t");
    SetFindString(SearchState.LastFind, "last  ");
    SetFindString(SearchState.LastRFind, "f");
    SetFindString(SearchState.LastRReplace, "r,");
    SearchState.Word = 1;
    SearchState.Case = 0;
    SearchState.Same1 = 1;  // never saved
    // Saving depends on this flag. NothingWrittenWithoutASearch leaves it unset, and there the
    // changed Word option does not reach the profile.
    SearchState.SearchChanged = 1;
    Profile* p = ProfileOpen(path.c_str());
    ASSERT_NE(p, nullptr);
    SaveSearchSettings(p);
    ASSERT_EQ(ProfileSave(p, path.c_str()), 1);

    p = ProfileOpen(path.c_str());
    ASSERT_NE(p, nullptr);
    InitSearch(p);
    ProfileClose(p);
    EXPECT_STREQ(SearchState.FindHistory[0], "two blanks  ");
    EXPECT_STREQ(SearchState.FindHistory[1], "older");
    EXPECT_STREQ(SearchState.FindHistory[2], "");
    EXPECT_STREQ(SearchState.ReplaceHistory[0], "\\t");
    EXPECT_STREQ(SearchState.LastFind, "last  ");
    EXPECT_STREQ(SearchState.LastRReplace, "r,");
    EXPECT_EQ(SearchState.Word, 1);
    EXPECT_EQ(SearchState.Case, 0);
    EXPECT_EQ(SearchState.Same1, 0);
    std::remove(path.c_str());
    std::remove((path + ".BAK").c_str());
    FreeSearch();
}

TEST(SearchSettings, ReadingCutsAndDefaults)
{
    std::string longest(70, 'y');
    // Find3 holds 62 single bytes and then a double-byte character. A cut at 63 bytes would split
    // that character, so it is dropped whole and 62 bytes remain.
    std::string path = TempIni("[SEARCH]\r\nFind1=xyz,,\r\nFind2=" + longest + "\r\nFind3=" + std::string(62, 'z') +
                               "表,\r\nCase=\r\nWord=true\r\nAimai=yes\r\n");
    Profile* p = ProfileOpen(path.c_str());
    ASSERT_NE(p, nullptr);
    InitSearch(p);
    ProfileClose(p);
    EXPECT_STREQ(SearchState.FindHistory[0], "xyz,");                 // one comma removed
    EXPECT_EQ(std::string(SearchState.FindHistory[1]), std::string(63, 'y'));
    EXPECT_EQ(std::string(SearchState.FindHistory[2]), std::string(62, 'z'));  // never half a character
    // An empty value gives 1 for Case. "true" counts as on, but "yes" does not, so Aimai reads as
    // 0.
    EXPECT_EQ(SearchState.Case, 1);
    EXPECT_EQ(SearchState.Word, 1);
    EXPECT_EQ(SearchState.Aimai, 0);
    std::remove(path.c_str());
    FreeSearch();
}

TEST(SearchSettings, NothingWrittenWithoutASearch)
{
    std::string path = TempIni("[Mode]\r\nx=1\r\n");
    InitSearch(nullptr);
    SearchState.Word = 1;  // an option changed by a macro
    Profile* p = ProfileOpen(path.c_str());
    SaveSearchSettings(p);
    char value[16] = "";
    ProfileGetString(p, "SEARCH", "Word", value, sizeof value);
    EXPECT_STREQ(value, "");
    ProfileClose(p);
    std::remove(path.c_str());
    FreeSearch();
}

}  // namespace

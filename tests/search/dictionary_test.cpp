// Dictionary look-up through our dictionary library: the look-up dialog,
// completion from a dictionary, the caret look-up with its retry, the
// hover look-up on the virtual clock, index files, and the dictionary made
// from EDICT at build time.
#include "editorfixture.h"

#include <climits>
#include <unistd.h>

#include "search/completion.h"
#include "search/dictionary.h"
#include "search/dictionary.rh"
#include "textstore/winutil.h"

namespace {

std::string BuildDirectory()
{
    char path[PATH_MAX] = "";
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string dir(path, n > 0 ? size_t(n) : 0);
    return dir.substr(0, dir.rfind('/'));
}

// A dictionary in the tab-separated form, written in UTF-8.
const char kWords[] =
    "dictionary\t\xe8\xbe\x9e\xe6\x9b\xb8\n"    // 辞書
    "dice\tsaikoro\n"
    "run\t\xe8\xb5\xb0\xe3\x82\x8b\n"           // 走る
    "run up\tkakeagaru\n"
    "tab\tone\ttwo\n"
    "\xe3\x82\xab\xe3\x83\x8a\tkatakana\n";     // カナ

class DictionaryTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        symlink((BuildDirectory() + "/libvjdic16.so").c_str(), Path("libvjdic16.so").c_str());
        shelltest::WriteFile(Path("words.txt"), kWords);
    }
    Document* OpenWith(const std::string& text)
    {
        Document* d = OpenFile("a.txt", text);
        StrCopyN(CommonSettings.DicFile1, Path("words.txt").c_str(), 80);
        CommonSettings.DicIdiom1 = 0;
        d->UseDic1 = 1;  // as the document's mode says
        d->UseDictionary = 1;
        return d;
    }
    static HWND Popup() { return FindWindow("VJDicPopup", nullptr); }
    std::vector<std::string> messages;
    void Use(const char* name, const std::string& text)
    {
        shelltest::WriteFile(Path(name), text);
        StrCopyN(CommonSettings.DicFile1, Path(name).c_str(), 80);
    }
    // Runs dialog 298, types each text and returns what the result field showed.
    // A message box the library shows meanwhile is answered with Return and
    // its text kept in messages.
    std::vector<std::string> Dialog(const std::vector<std::string>& words, bool idiom = false, bool fuzzy = false)
    {
        std::vector<std::string> shown;
        answer = [&](const std::string&) {
            HWND dialog = GetActiveWindow();
            if (!GetDlgItem(dialog, IDC_DICT_WORD)) {
                messages.push_back(texts.back());
                plat::HeadlessKey(VK_RETURN);
                return;
            }
            CheckDlgButton(dialog, IDC_DICT_IDIOM, idiom);
            if (fuzzy) CheckDlgButton(dialog, IDC_DICT_FUZZY, 1);
            for (const std::string& w : words) {
                SetDlgItemText(dialog, IDC_DICT_WORD, w.c_str());
                SendMessage(dialog, WM_COMMAND, IDOK, 0);
                std::string text(0x8000, '\0');
                text.resize(size_t(GetDlgItemText(dialog, IDC_DICT_RESULT, text.data(), int(text.size()))));
                shown.push_back(text);
            }
            SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
        };
        Command(IDM_Dictionary);
        answer = nullptr;
        return shown;
    }
};

TEST_F(DictionaryTest, LibraryLoadsAndTheDialogShowsEntries)
{
    OpenWith("x");
    ASSERT_TRUE(IsDictionaryAvailable());
    char version[256];
    EXPECT_GE(GetDictionaryVersion(version), 500);
    EXPECT_NE(std::string(version), "");
    const std::vector<std::string> shown = Dialog({"Dictionary", "tab", "nothing", "run up", "カナ"});
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown[0], "dictionary\r\n  辞書\r\n");
    EXPECT_EQ(shown[1], "tab\r\n  one two\r\n");  // a tab shows as a blank
    EXPECT_EQ(shown[2], "辞書を使用できません");
    EXPECT_EQ(shown[3], "run\r\n  走る\r\n");      // the second word is context only
    EXPECT_EQ(shown[4], "カナ\r\n  katakana\r\n");
    // With the idiom switch the phrase of the two words comes first.
    EXPECT_EQ(Dialog({"run up"}, true)[0], "run up\r\n  kakeagaru\r\nrun\r\n  走る\r\n");
    EXPECT_EQ(CommonSettings.DicIdiom1, 1);
    // A second start in the same process loads the library afresh.
    Shutdown();
    OpenWith("y");
    ASSERT_TRUE(IsDictionaryAvailable());
    EXPECT_EQ(Dialog({"dice"})[0], "dice\r\n  saikoro\r\n");
}

TEST_F(DictionaryTest, FuzzyAndEnglishFormsAndAMissingFile)
{
    OpenWith("x");
    CommonSettings.DicEng1 = 1;
    EXPECT_EQ(Dialog({"runs"})[0], "run\r\n  走る\r\n");
    CommonSettings.DicEng1 = 0;
    EXPECT_EQ(Dialog({"runs"})[0], "辞書を使用できません");
    // Fuzzy: katakana finds hiragana, full-width finds half-width.
    shelltest::WriteFile(Path("kana.txt"), "\xe3\x81\x8b\xe3\x81\xaa\thiragana\n");  // かな
    StrCopyN(CommonSettings.DicFile1, Path("kana.txt").c_str(), 80);
    answer = [](const std::string&) {
        HWND dialog = GetActiveWindow();
        CheckDlgButton(dialog, IDC_DICT_FUZZY, 1);
        SetDlgItemText(dialog, IDC_DICT_WORD, "カナ");
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
        char text[200] = "";
        GetDlgItemText(dialog, IDC_DICT_RESULT, text, sizeof text);
        EXPECT_STREQ(text, "かな\r\n  hiragana\r\n");
        SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    };
    Command(IDM_Dictionary);
    // No usable dictionary switches the document's look-ups off.
    StrCopyN(CommonSettings.DicFile1, Path("none.txt").c_str(), 80);
    Document* d = ActiveDocument();
    d->UseDictionary = 1;
    EXPECT_EQ(Dialog({"run"})[0], "辞書を使用できません");
    EXPECT_EQ(d->UseDictionary, 0);
    captions.clear();
    Command(IDM_Dictionary);
    EXPECT_TRUE(captions.empty());
}

TEST_F(DictionaryTest, CompletionFromADictionary)
{
    Document* d = OpenWith("dic");
    Put(0, 3);
    answer = [](const std::string&) { plat::HeadlessType("2"); };
    Command(IDM_CharCompletionDic1);
    EXPECT_EQ(Lines(d), (std::vector<std::string>{"dictionary"}));
}

TEST_F(DictionaryTest, CaretLookUpRetriesADottedWordByItsFirstRun)
{
    OpenWith("go run.fast now");
    Put(0, 4);
    Command(IDM_DictionaryOnCursor);
    ASSERT_NE(Popup(), HWND(0));
    EXPECT_TRUE(IsWindowVisible(Popup()));
    EXPECT_EQ(GetFocus(), ActiveDocument()->Window);
    plat::HeadlessKey(VK_RIGHT);  // a key hides it, and still does its own work
    Pump();
    EXPECT_FALSE(IsWindowVisible(Popup()));
    EXPECT_EQ(At(), (std::pair<int32_t, int>{0, 5}));
}

TEST_F(DictionaryTest, HoverPopsUpOnTheSecondTickAtRest)
{
    Document* d = OpenWith("nothing dictionary here");
    d->UseDictionary = 1;
    Pump();
    // The pointer over the second word, in client pixels of the window.
    const int x = LeftGutterWidth(d) + LineNumberWidth(d) + 9 * d->CharWidth + d->CharWidth / 2;
    const int y = TextTopOffset(d) + d->RowPitch / 2;
    plat::HeadlessMouseMove(d->Window, x, y);
    Pump();
    plat::HeadlessAdvance(310);
    Pump();
    EXPECT_FALSE(Popup() && IsWindowVisible(Popup()));
    plat::HeadlessAdvance(310);
    Pump();
    ASSERT_NE(Popup(), HWND(0));
    EXPECT_TRUE(IsWindowVisible(Popup()));
    // A key hides it, and resting on there does not bring it back.
    plat::HeadlessKey(VK_RIGHT);
    Pump();
    EXPECT_FALSE(IsWindowVisible(Popup()));
    for (int i = 0; i < 4; i++) {
        plat::HeadlessAdvance(310);
        Pump();
    }
    EXPECT_FALSE(IsWindowVisible(Popup()));
    // A move of more than 4 pixels arms it again.
    plat::HeadlessMouseMove(d->Window, x + 6, y);
    for (int i = 0; i < 2; i++) {
        plat::HeadlessAdvance(310);
        Pump();
    }
    EXPECT_TRUE(IsWindowVisible(Popup()));
}

TEST_F(DictionaryTest, IndexFilesForEveryReadableForm)
{
    OpenWith("x");
    shelltest::WriteFile(Path("pairs.dic"), "apple\r\nringo\r\nbanana\r\nbanana no mi\r\n");
    EXPECT_EQ(MakeDictionaryIndex(Path("pairs.vji").c_str(), 'P'), 0);
    ASSERT_EQ(MakeDictionaryIndex(Path("pairs.dic").c_str(), 'P'), 1);
    EXPECT_TRUE(shelltest::Exists(Path("pairs.VJI")));
    StrCopyN(CommonSettings.DicFile1, Path("pairs.dic").c_str(), 80);
    EXPECT_EQ(Dialog({"banana"})[0], "banana\r\n  banana no mi\r\n");
    // A form nothing here describes is refused with the library's message.
    captions.clear();
    EXPECT_EQ(MakeDictionaryIndex(Path("pairs.dic").c_str(), 'E'), 0);
    EXPECT_EQ(captions.size(), 1u);
}

// Without an index the form comes from the lines: pairs whose headword
// lines hold no blank are read as pairs; lines that fit no form for sure
// are read as the likelier, and the user hears of it once.
TEST_F(DictionaryTest, AFormWithoutAnIndexIsGuessedAndADoubtIsTold)
{
    OpenWith("run");
    Use("pairs.dic", "apple\r\nringo\r\nbanana\r\nbanana no mi\r\n");
    EXPECT_EQ(Dialog({"apple", "banana"}),
              (std::vector<std::string>{"apple\r\n  ringo\r\n", "banana\r\n  banana no mi\r\n"}));
    Use("blanks.dic", "apple ringo\r\nbanana banana no mi\r\n");
    EXPECT_EQ(Dialog({"banana"})[0], "banana\r\n  banana no mi\r\n");
    EXPECT_TRUE(messages.empty());
    // Headword lines with blanks: read in pairs, as most lines lack a blank,
    // and the user told, at the caret look-up.
    Use("phrases.dic", "look up\r\nshiraberu\r\nrun\r\nhashiru\r\n");
    Put(0, 0);
    answer = [&](const std::string&) {
        messages.push_back(texts.back());
        plat::HeadlessKey(VK_RETURN);
    };
    Command(IDM_DictionaryOnCursor);
    answer = nullptr;
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("phrases.dic\nにはインデックスがなく、形式がわかりません\n2行１組形式として読みます"),
              std::string::npos)
        << messages[0];
    EXPECT_EQ(Dialog({"run"})[0], "run\r\n  hashiru\r\n");
    Dialog({"run"});
    EXPECT_EQ(messages.size(), 1u) << "told once";
}

// Half-width katakana fold as their full-width forms, marks joined.
TEST_F(DictionaryTest, FuzzyLookUpFoldsHalfWidthKatakana)
{
    OpenWith("x");
    Use("kana.txt", "\xe3\x82\xbc\xe3\x83\xad\tzero\n"                        // ゼロ
                    "\xe3\x83\x86\xe3\x82\xb9\xe3\x83\x88\ttest\n"            // テスト
                    "\xef\xbe\x8a\xef\xbe\x9f\xef\xbe\x9d\tbread\n");        // ﾊﾟﾝ
    EXPECT_EQ(Dialog({"ｾﾞﾛ", "ﾃｽﾄ", "パン", "ぱん"}, false, true),
              (std::vector<std::string>{"ゼロ\r\n  zero\r\n", "テスト\r\n  test\r\n", "ﾊﾟﾝ\r\n  bread\r\n",
                                        "ﾊﾟﾝ\r\n  bread\r\n"}));
}

// An entry longer than the library reads, or a file that ends inside a
// character, is cut between characters.
TEST_F(DictionaryTest, EntriesAreCutBetweenCharacters)
{
    OpenWith("x");
    const std::string x(4095 - 5, 'x');  // "long\t" and these: byte 4095 starts 漢
    Use("sjis.txt", "long\t" + x + "漢字\r\nend\t終");
    std::vector<std::string> shown = Dialog({"long"});
    EXPECT_TRUE(shown[0] == "long\r\n  " + x + "\r\n") << shown[0].size();
    Use("cut.txt", "long\t" + x + "漢字\r\nend\tab\x8f");
    EXPECT_EQ(Dialog({"end"})[0], "end\r\n  ab\r\n");
    // UTF-8: the entry is kept, cut before the character.
    Use("utf8.txt", "long\t" + x + "\xe6\xbc\xa2\n"
                    "end\t\xe7\xb5\x82\xe3");  // 終 and a cut one
    shown = Dialog({"long", "end"});
    EXPECT_TRUE(shown[0] == "long\r\n  " + x + "\r\n") << shown[0].size();
    EXPECT_EQ(shown[1], "end\r\n  終\r\n");
}

TEST_F(DictionaryTest, EdictFromTheBuildFindsBothWays)
{
    const std::string edict = BuildDirectory() + "/EDICT.TXT";
    if (!shelltest::Exists(edict)) GTEST_SKIP() << "no EDICT.TXT in the build";
    OpenWith("x");
    StrCopyN(CommonSettings.DicFile1, edict.c_str(), 80);
    const std::vector<std::string> shown = Dialog({"辞書", "dictionary"});
    EXPECT_NE(shown[0].find("dictionary"), std::string::npos) << shown[0];
    EXPECT_NE(shown[1].find("辞書"), std::string::npos) << shown[1];
}

}  // namespace

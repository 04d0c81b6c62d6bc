// Key bindings: defaults, the [Key] parser with its error lines, sorting
// and the key texts.
#include <gtest/gtest.h>

#include "editingfixture.h"
#include "editing/keyset.h"
#include "textstore/kanjiconv.h"

namespace {

// Writes small key files, loads them and checks the two binding tables, the error log and the
// texts made from the tables. KeyTable holds virtual keys and CharTable holds characters with an
// optional second stroke; both are global and end at an entry whose key is zero, which the search
// and count helpers rely on. The fixture fills them with the defaults before each test, and Load
// then reads a [Key] section over them and resolves command rows. Tests that look at defaults must
// do so before calling Load.
class KeysTest : public EditingTest {
protected:
    std::string Log() { return vjtest::ReadFile(dir + "/VJINIERR.LOG"); }

    void Load(const std::vector<std::string>& lines)
    {
        std::string path = dir + "/VJWKEY.INI";
        std::string text = "[Key]\r\n";
        for (const std::string& l : lines) text += l + "\r\n";
        text += "[ToolBar]\r\nx=1\r\n";
        vjtest::WriteFile(path, text);
        Profile* p = ProfileOpen(path.c_str());
        // A failed ASSERT leaves only this helper; the calling test goes on with the tables as
        // they were.
        ASSERT_NE(p, nullptr);
        LoadKeySection(p, "VJWKEY.INI");
        ProfileClose(p);
        IniErrorLogPrintf(nullptr);
        ResolveKeyCommands();
    }

    // Goes by name through the command id, so that no test depends on the order of the command
    // rows.
    static int RowOf(const char* name) { return CommandRowFromId(CommandIdFromName(name)); }

    // Compares under the lookup mask, so the kind of binding does not matter: F6 is found by VK_F6
    // although it is bound to a string. The first match wins.
    static const KeyBinding* FindKey(uint16_t key)
    {
        for (const KeyBinding* b = KeyTable; b->Key; b++)
            if ((b->Key & KEY_LOOKUP_MASK) == key) return b;
        return nullptr;
    }

    // Compares Modifiers whole, unlike FindKey: a macro on Ctrl+Q is found only with its KEY_KIND
    // bit added. A second character of 0 means a single stroke.
    static const CharKeyBinding* FindChar(uint8_t first, uint8_t second, uint16_t modifiers)
    {
        for (const CharKeyBinding* b = CharTable; b->First; b++)
            if (b->First == first && b->Second == second && b->Modifiers == modifiers) return b;
        return nullptr;
    }

    static int CountKeys()
    {
        // Counts up to the end entry, which also proves that the table is terminated.
        int n = 0;
        while (KeyTable[n].Key) n++;
        return n;
    }

    static int CountChars()
    {
        int n = 0;
        while (CharTable[n].First) n++;
        return n;
    }
};

TEST_F(KeysTest, DefaultsAreResolvedToTheirRows)
{
    EXPECT_EQ(CountKeys(), DEFAULT_KEY_BINDINGS);
    EXPECT_EQ(CountChars(), DEFAULT_CHAR_BINDINGS);
    ASSERT_NE(FindKey(VK_UP), nullptr);
    EXPECT_EQ(FindKey(VK_UP)->Row, RowOf("MoveUpChar"));
    EXPECT_EQ(FindKey(KEY_SCROLL | VK_PRIOR)->Row, RowOf("ScrollUpPage"));
    EXPECT_EQ(FindKey(KEY_ALT | VK_BACK)->Row, RowOf("Undo"));
    ASSERT_NE(FindChar('K', 'B', KEY_CTRL), nullptr);
    EXPECT_EQ(FindChar('K', 'B', KEY_CTRL)->Row, RowOf("BlockSelect"));
    EXPECT_EQ(FindChar('[', '5', KEY_CTRL)->Row, RowOf("MoveLineX"));
    EXPECT_EQ(FindChar('1', 0, KEY_CTRL | KEY_SHIFT)->Row, RowOf("HelpOnCursor1"));
    // A row below zero means that the binding names no command, so every default has to resolve.
    for (const KeyBinding* b = KeyTable; b->Key; b++) EXPECT_GE(b->Row, 0) << std::hex << b->Key;
    for (const CharKeyBinding* b = CharTable; b->First; b++) EXPECT_GE(b->Row, 0) << b->First;
}

TEST_F(KeysTest, KeyNames)
{
    // F1 is 0x70, so F24 is 0x70 + 23 = 0x87. Names must match in case, and a bare F without a
    // number is no key.
    EXPECT_EQ(KeyNameToVk("F24"), 0x87);
    EXPECT_EQ(KeyNameToVk("NUMPAD9"), 0x69);
    EXPECT_EQ(KeyNameToVk("SCROLL"), 0x91);
    EXPECT_EQ(KeyNameToVk("f1"), 0);
    EXPECT_EQ(KeyNameToVk("F"), 0);
    EXPECT_EQ(KeyNameToVk(""), 0);
}

TEST_F(KeysTest, KeyLinesAndTheirErrorLines)
{
    Load({
        "ctrl KB = BlockSelect",          // 2: lower-case modifier
        "CTRL KB = Blockselect",          // 3: binds Ctrl+K, B
        "KB = BlockSelect",               // 4: no Ctrl or Alt
        "SHIFT KB = BlockSelect",         // 5: Shift alone
        "SCROLL HOME = ScrollUpPage",     // 6: not a scroll-bar key
        "SCROLL PRIOR = ScrollDownPage",  // 7
        "F5 = searchRepeatDown",          // 8: first letter in lower case
        "F5 = SEARCHREPEATDOWN",          // 9
        "F6 = \"a\"\"b\" \"arg x\"",      // 10: a string with a quoted argument
        "F7 = BlockCut unquoted",         // 11: the argument is dropped
        "F8 = NoSuchCommand",             // 12
        "F9 BlockCut",                    // 13: no "="
        "CTRL Q = #macro1 more",          // 14
        "ALT SHIFT X = $tool.mac,main",   // 15
    });
    // Seven of the fourteen lines are refused, and each is logged in file order with its number
    // and its text unchanged.
    EXPECT_EQ(Log(),
              "VJWKEY.INI 2:ctrl KB = BlockSelect\r\n"
              "VJWKEY.INI 4:KB = BlockSelect\r\n"
              "VJWKEY.INI 5:SHIFT KB = BlockSelect\r\n"
              "VJWKEY.INI 6:SCROLL HOME = ScrollUpPage\r\n"
              "VJWKEY.INI 8:F5 = searchRepeatDown\r\n"
              "VJWKEY.INI 12:F8 = NoSuchCommand\r\n"
              "VJWKEY.INI 13:F9 BlockCut\r\n");
    EXPECT_EQ(KeyTableCount, 4);
    EXPECT_EQ(CharTableCount, 3);
    ASSERT_NE(FindChar('K', 'B', KEY_CTRL), nullptr);
    EXPECT_EQ(FindChar('K', 'B', KEY_CTRL)->Row, RowOf("BlockSelect"));
    EXPECT_EQ(FindKey(KEY_SCROLL | VK_PRIOR)->Row, RowOf("ScrollDownPage"));
    EXPECT_EQ(FindKey(VK_F5)->Row, RowOf("SearchRepeatDown"));
    const KeyBinding* s = FindKey(VK_F6);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->Key & KEY_KIND_STRING);
    // A doubled quote inside a string stands for one quote, and the second quoted part becomes the
    // argument.
    EXPECT_STREQ(s->Target.Text, "a\"b");
    EXPECT_STREQ(s->Argument, "arg x");
    EXPECT_EQ(FindKey(VK_F7)->Argument, nullptr);
    // The # sets the macro kind and is not part of the stored name; the word after the name is
    // dropped without an error line.
    const CharKeyBinding* km = FindChar('Q', 0, KEY_CTRL | KEY_KIND_KEY_MACRO);
    ASSERT_NE(km, nullptr);
    EXPECT_STREQ(km->Target.Text, "macro1");
    const CharKeyBinding* mac = FindChar('X', 0, KEY_ALT | KEY_SHIFT | KEY_KIND_MACRO);
    ASSERT_NE(mac, nullptr);
    EXPECT_STREQ(mac->Target.Text, "tool.mac,main");
    // The file's bindings replaced both default tables.
    EXPECT_EQ(FindKey(VK_UP), nullptr);
    EXPECT_EQ(FindChar('A', 0, KEY_CTRL), nullptr);
}

TEST_F(KeysTest, OnlyCharacterBindingsKeepTheVirtualKeyDefaults)
{
    Load({"CTRL A = MoveRightChar"});
    // One character line replaces all default character bindings but leaves the virtual-key table
    // untouched.
    EXPECT_EQ(CountKeys(), DEFAULT_KEY_BINDINGS);
    EXPECT_EQ(CountChars(), 1);
    EXPECT_EQ(FindChar('A', 0, KEY_CTRL)->Row, RowOf("MoveRightChar"));
}

// The key file that `make run` puts beside the sample macros binds F12 to
// a macro and keeps every default key: a [Key] section with one key of its
// own would otherwise take the arrows, Enter and the function keys away.
TEST_F(KeysTest, TheSampleKeyFileKeepsEveryDefaultKey)
{
    // Copied by value, because Load replaces the table these entries come from.
    std::vector<std::pair<uint16_t, int>> defaults;
    for (const KeyBinding* b = KeyTable; b->Key; b++) defaults.push_back({uint16_t(b->Key & KEY_LOOKUP_MASK), b->Row});
    const std::string sample = vjtest::ReadFile(VJ_TEST_DATA "/../../resources/sample/macros/VJWKEY.INI");
    ASSERT_NE(sample.find("[Key]\r\n"), std::string::npos);
    std::vector<std::string> lines;
    // The 7 skips the [Key] line with its line end, since Load writes a header of its own.
    for (size_t at = sample.find("[Key]\r\n") + 7; at < sample.size();) {
        size_t end = sample.find("\r\n", at);
        lines.push_back(sample.substr(at, end - at));
        at = end + 2;
    }
    Load(lines);
    EXPECT_EQ(Log(), "");
    EXPECT_EQ(CountKeys(), DEFAULT_KEY_BINDINGS + 1);
    EXPECT_EQ(CountChars(), DEFAULT_CHAR_BINDINGS);
    for (auto [key, row] : defaults) {
        const KeyBinding* b = FindKey(key);
        ASSERT_NE(b, nullptr) << std::hex << key;
        EXPECT_EQ(b->Row, row) << std::hex << key;
    }
    ASSERT_NE(FindKey(VK_F12), nullptr);
    EXPECT_LT(FindKey(VK_F12)->Row, 0) << "a macro";
}

TEST_F(KeysTest, TheBindingAfterTheLastRowIsLogged)
{
    std::vector<std::string> lines;
    for (int i = 0; i < MAX_KEY_BINDINGS + 1; i++) lines.push_back("F1 = Dummy");
    Load(lines);
    EXPECT_EQ(KeyTableCount, MAX_KEY_BINDINGS);
    EXPECT_EQ(Log(), "VJWKEY.INI 1026:F1 = Dummy\r\n");
}

// A line too long for the INI engine would end the section: it is logged
// with its number and head, and the bindings after it are still read.
TEST_F(KeysTest, AnOverlongLineIsLoggedAndTheLinesAfterItAreRead)
{
    const std::string longLine = "F2 = \"" + std::string(600, 'x') + "\"";
    Load({
        longLine,                      // 2
        "F3 = BlockCut",               // 3
        "; " + std::string(600, 'c'),  // 4: a comment, however long, is no error
        "F8 = NoSuchCommand",          // 5
        longLine,                      // 6
        "F4 = BlockCopy",              // 7
    });
    // The head is cut at 200 bytes of the line: F2, the equals sign and the opening quote with
    // their blanks take 6, then 194 of the x follow.
    const std::string head = "行が長すぎます " + longLine.substr(0, 200) + "...\r\n";
    EXPECT_EQ(Log(), "VJWKEY.INI 2:" + head + "VJWKEY.INI 5:F8 = NoSuchCommand\r\nVJWKEY.INI 6:" + head);
    ASSERT_NE(FindKey(VK_F3), nullptr);
    EXPECT_EQ(FindKey(VK_F3)->Row, RowOf("BlockCut"));
    ASSERT_NE(FindKey(VK_F4), nullptr);
    EXPECT_EQ(FindKey(VK_F4)->Row, RowOf("BlockCopy"));
    EXPECT_EQ(FindKey(VK_F2), nullptr);
}

// Bytes of bad lines that would make the log look like a binary file are
// written escaped, so the editor opens its own log as text; double-byte
// characters stay as they are.
TEST_F(KeysTest, TheErrorLogShowsControlBytesEscaped)
{
    // 0xFD to 0xFF begin no Shift-JIS character, so they are escaped. The second byte of 表 is
    // 0x5C, a backslash, and has to pass through as part of its character.
    Load({
        "F8 = No\xFDSuch\xFF",                                 // 2
        "F9 = \"\x01\x1b\x7f" + std::string(600, 'x') + "\"",  // 3: long, so not skipped for its controls
        "F7 = 表示\xFE",                                       // 4
    });
    std::string log = Log();
    EXPECT_EQ(log.substr(0, log.find("\r\n") + 2), "VJWKEY.INI 2:F8 = No\\xFDSuch\\xFF\r\n");
    EXPECT_NE(log.find("VJWKEY.INI 4:F7 = 表示\\xFE\r\n"), std::string::npos) << log;
    EXPECT_FALSE(LooksBinary(reinterpret_cast<const uint8_t*>(log.data()), log.size(), KANJI_SJIS));
    EXPECT_NE(log.find("VJWKEY.INI 3:行が長すぎます F9 = \"\\x01\\x1B\\x7Fxxx"), std::string::npos) << log;
    // Line ends are taken out in pairs, so a lone CR or LF would remain and fail the check below.
    std::string body;
    for (size_t i = 0; i < log.size(); i++)
        if (log.compare(i, 2, "\r\n") == 0) i++;
        else body += log[i];
    // The cast matters where char is signed: a double-byte character's bytes would be negative and
    // count as control bytes.
    for (char c : body) EXPECT_FALSE(uint8_t(c) < 0x20 && c != '\t') << int(c);
}

TEST_F(KeysTest, SortPutsSingleKeysBeforeTheirTwoStrokeBindings)
{
    Load({"CTRL KB = BlockSelect", "CTRL B = FileSave", "CTRL K = FileClose", "SCROLL UP = Dummy", "UP = Dummy2",
          "CTRL UP = Dummy"});
    // The file gives KB, B, K; sorted they are B, K, KB. Virtual keys with the same code follow
    // their modifiers: plain, Ctrl, then the scroll bar.
    EXPECT_EQ(CharTable[0].First, 'B');
    EXPECT_EQ(CharTable[1].First, 'K');
    EXPECT_EQ(CharTable[1].Second, 0);
    EXPECT_EQ(CharTable[2].Second, 'B');
    EXPECT_EQ(KeyTable[0].Key, VK_UP);
    EXPECT_EQ(KeyTable[1].Key, KEY_CTRL | VK_UP);
    EXPECT_EQ(KeyTable[2].Key, KEY_SCROLL | VK_UP);
}

TEST_F(KeysTest, KeyTextsOfACommand)
{
    Load({"F2 = FileSave", "F3 = FileSave", "CTRL S = FileSave", "UP = FileClose"});
    char text[256];
    // With -1 the keys are joined by ／ and stop after two, although three are bound here; with a
    // length each key stands in angle brackets.
    CommandKeysForRow(RowOf("FileSave"), text, -1);
    std::string keys = text;
    EXPECT_NE(keys.find("／"), std::string::npos);
    EXPECT_EQ(keys.find("／", keys.find("／") + 1), std::string::npos);  // only two
    CommandKeysForRow(RowOf("FileClose"), text, 95);
    EXPECT_STREQ(text, "<↑>");
    char help[96] = "";
    EXPECT_EQ(CommandHelpText(IDM_FileClose, help), 1);
    EXPECT_EQ(std::string(help), std::string(CommandDescriptionFromRow(RowOf("FileClose"))) + " <↑>");
    char unchanged[96] = "keep";
    // An id without help text answers 0 and must leave the caller's buffer alone.
    EXPECT_EQ(CommandHelpText(1002, unchanged), 0);
    EXPECT_STREQ(unchanged, "keep");
}

TEST_F(KeysTest, MenusNameEveryFunctionKeyAndNoKeyWithoutAName)
{
    // The sample key file binds F13 to F15; the keyboard names them, and a
    // key it has no name for is left out rather than shown as "<>".
    Load({"ALT F1 = ListFunction", "F13 = ListFunction", "F24 = ListFunction", "F15 = SearchBracketUp",
          "NUMPAD0 = SearchBracketUp"});
    char text[256];
    CommandKeysForRow(RowOf("ListFunction"), text, 95);
    std::string keys = text;
    for (const char* key : {"<Alt F1>", "<F13>", "<F24>"}) EXPECT_NE(keys.find(key), std::string::npos) << keys;
    // No key file can name such a key, so the loaded table is changed in place.
    for (KeyBinding* b = KeyTable; b->Key; b++)
        if (b->Key == VK_F24) b->Key = 0xE9;   // a virtual key no keyboard names
    CommandKeysForRow(RowOf("ListFunction"), text, 95);
    keys = text;
    // Comparing the length leaves the order of the two keys open; 8 + 5 bytes have room for no
    // third entry.
    EXPECT_EQ(keys.size(), std::string("<Alt F1><F13>").size()) << keys;
    EXPECT_EQ(keys.find("<>"), std::string::npos) << keys;
    CommandKeysForRow(RowOf("SearchBracketUp"), text, 95);
    keys = text;
    EXPECT_NE(keys.find("<F15>"), std::string::npos) << keys;
    EXPECT_NE(keys.find("<Num 0>"), std::string::npos) << keys;
}

}  // namespace

namespace {

TEST_F(KeysTest, HelpAndMenuKeys)
{
    Load({"F1 = Help", "F11 = MenuBar3", "SHIFT F11 = FileSave"});
    EXPECT_EQ(IsHelpKey(VK_F1), 1);
    EXPECT_EQ(IsHelpKey(VK_F11), 0);
    EXPECT_EQ(MenuKeyCommand(VK_F11), IDM_MenuBar3);
    EXPECT_EQ(MenuKeyCommand(VK_F1), 0);
    // MenuKeyCommand takes the modifiers from the keyboard state, so the same virtual key now
    // finds the Shift binding, which opens no menu.
    SetKeys(true, false, false);
    EXPECT_EQ(MenuKeyCommand(VK_F11), 0);  // Shift+F11 is FileSave
    SetKeys(false, false, false);
}

}  // namespace

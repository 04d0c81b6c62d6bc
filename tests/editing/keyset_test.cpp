// The key-definition editor's writer and texts: [Key] lines, the whole
// key file rewritten or refused, bindings written and read back, the line
// texts of the lists and the categories of the command lists.
#include <gtest/gtest.h>

#include <dirent.h>
#include <random>

#include "editingfixture.h"
#include "editing/keyset.h"
#include "shell/settingsio.h"
#include "textstore/winutil.h"

namespace {

// Resolves the name to a command id first and the id to a table row second. The result is used
// unchecked as an index into CommandTable, so a name passed here must belong to an existing
// command.
int RowOf(const char* name) { return CommandRowFromId(CommandIdFromName(name)); }

// Builds an entry for a command binding. The key word holds modifier bits above the key code, as
// in KEY_SHIFT | KEY_CTRL | 0x70. The label is kept as a bare pointer, so the caller's buffer has
// to outlive the binding.
KeyBinding VkCommand(uint16_t key, const char* command, char* label = nullptr)
{
    KeyBinding b{};
    b.Key = key;
    b.Row = int16_t(RowOf(command));
    b.Target.Handler = CommandTable[b.Row].Handler;
    b.Argument = label;
    return b;
}

// Saves the given tables through the writer, as if they were the live ones.
int SaveTables(KeyBinding* keys, CharKeyBinding* chars)
{
    // SaveKeyFile takes no tables; it works on the globals, so they are swapped for the length of
    // the call and put back before returning. The table counts are not swapped, and the callers
    // therefore end each table with an all-zero entry.
    KeyBinding* liveKeys = KeyTable;
    CharKeyBinding* liveChars = CharTable;
    KeyTable = keys;
    CharTable = chars;
    int result = SaveKeyFile();
    KeyTable = liveKeys;
    CharTable = liveChars;
    return result;
}

std::string Line(const KeyBinding* vk, const CharKeyBinding* ch)
{
    // Much larger than a line the save accepts: a line with a text of 250 bytes is already
    // refused. The random test needs this room to measure overlong lines.
    char out[1024];
    int n = FormatKeyFileLine(out, sizeof out, vk, ch);
    return n < 0 ? "<none>" : std::string(out, size_t(n));
}

// The tabs after the modifiers bring the key name to column 16 with stops of 8: "SHIFT CTRL" (10)
// and "CTRL ALT" (8) take one tab, "SCROLL" and "CTRL" take two, and so does a line without
// modifiers. Quotes inside a text are doubled, a key macro gets "#" in front and a macro "$".
TEST(KeyFileLine, ModifiersKeysAndActionsAreWrittenAsTheReaderReadsThem)
{
    char label[] = "保存";
    char text[] = "say \"hi\"";
    char keyMacro[] = "TEST.VKM";
    char macro[] = "TEST.MAC,main";
    KeyBinding f1 = VkCommand(KEY_SHIFT | KEY_CTRL | 0x70, "FileSave", label);
    KeyBinding plain = VkCommand(0x74, "FileSave");
    KeyBinding scroll = VkCommand(KEY_SCROLL | 0x21, "ScrollUpPage");
    // A text binding has no command, hence row -1. The kind bits in the key word say that
    // Target.Text is the member that counts, not Target.Handler.
    KeyBinding string{uint16_t(KEY_ALT | KEY_KIND_STRING | 0x71), {}, nullptr, -1};
    string.Target.Text = text;
    // A character binding keeps its modifiers and kind bits in a field of their own, since First
    // and Second hold one byte each. The characters are stored in upper case and written in lower
    // case: 'K', 'B' becomes "kb".
    CharKeyBinding kb{'K', 'B', {}, KEY_CTRL, int16_t(RowOf("FileSave"))};
    kb.Target.Handler = CommandTable[kb.Row].Handler;
    // A second character of 0 means a binding of one key, written as "q" alone.
    CharKeyBinding km{'Q', 0, {}, uint16_t(KEY_CTRL | KEY_KIND_KEY_MACRO), -1};
    km.Target.Text = keyMacro;
    CharKeyBinding mc{'Q', 'M', {}, uint16_t(KEY_CTRL | KEY_ALT | KEY_KIND_MACRO), -1};
    mc.Target.Text = macro;
    struct Case {
        const KeyBinding* vk;
        const CharKeyBinding* ch;
        const char* expected;
    } cases[] = {
        {&f1, nullptr, "SHIFT CTRL\tF1\t= FileSave\t\"保存\"\r\n"},
        {&plain, nullptr, "\t\tF5\t= FileSave\r\n"},
        {&scroll, nullptr, "SCROLL\t\tPRIOR\t= ScrollUpPage\r\n"},
        {&string, nullptr, "ALT\t\tF2\t= \"say \"\"hi\"\"\"\r\n"},
        {nullptr, &kb, "CTRL\t\tkb\t= FileSave\r\n"},
        {nullptr, &km, "CTRL\t\tq\t= #TEST.VKM\r\n"},
        {nullptr, &mc, "CTRL ALT\tqm\t= $TEST.MAC,main\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(Line(c.vk, c.ch), c.expected);
    // "SHIFT CTRL" alone takes 10 bytes, so the line cannot fit in 8. The call has to report -1
    // instead of handing back a shortened line.
    char tiny[8];
    EXPECT_EQ(FormatKeyFileLine(tiny, sizeof tiny, &f1, nullptr), -1);
}

// Points the global KeyFilePath at a file in the test's own directory, so that saving and reading
// back work on real files. Tests write the old file, save through SaveTables, and compare the
// file, its backup and the temporary files left behind.
class KeyFileTest : public EditingTest {
protected:
    std::string path;
    std::vector<std::string> before;  // temporary files before the test (the swap file)

    // The base class goes first because the path is built from its dir. The list of temporary
    // files is taken last, so that what the base class has opened counts as already there.
    void SetUp() override
    {
        EditingTest::SetUp();
        path = dir + "/VJWKEY.INI";
        StrCopyN(KeyFilePath, path.c_str(), sizeof KeyFilePath);
        before = Leftovers();
    }
    void TearDown() override
    {
        // An empty path makes SaveKeyFile refuse, so a later save cannot reach this test's file.
        KeyFilePath[0] = 0;
        EditingTest::TearDown();
    }

    // Reads the [Key] section of the file into fresh live tables.
    void ReadBack()
    {
        // The tables are made anew before each reading, so bindings of an earlier round cannot
        // satisfy a later comparison. ResolveKeyCommands comes after loading, and the tests
        // compare Row only once it has run. A failed ASSERT leaves this helper, not the calling
        // test.
        ASSERT_EQ(InitKeyTables(), 1);
        Profile* p = ProfileOpen(path.c_str());
        ASSERT_NE(p, nullptr);
        LoadKeySection(p, "VJWKEY.INI");
        ProfileClose(p);
        ResolveKeyCommands();
    }

    // Collects the names containing "$$$". Comparing them with the list from SetUp shows whether a
    // save, done or refused, left a temporary file behind.
    std::vector<std::string> Leftovers()
    {
        std::vector<std::string> names;
        DIR* d = opendir(dir.c_str());
        while (dirent* e = readdir(d))
            if (std::string(e->d_name).find("$$$") != std::string::npos) names.push_back(e->d_name);
        closedir(d);
        return names;
    }
};

TEST_F(KeyFileTest, TheKeySectionIsReplacedWhateverItsCaseAndTheRestStays)
{
    // The old section has blanks before its name and lower-case letters, and it stands in the
    // middle. The new one goes to the end of the file. The last line has no line end, so one is
    // added before "[Key]"; the bare "\n" after "[ToolBar]" stays as it was.
    vjtest::WriteFile(path, "; comment\r\n[Menu]\r\nitem=1\r\n\r\n  [key]\r\nCTRL\t\tz\t= FileSave\r\n[ToolBar]\n\"a\"\tFileSave");
    // One initializer for three entries: the rest are zero, and the first zero entry ends the
    // table.
    KeyBinding keys[3] = {VkCommand(0x74, "FileOpen")};
    CharKeyBinding chars[2] = {};
    ASSERT_EQ(SaveTables(keys, chars), 1);
    EXPECT_EQ(vjtest::ReadFile(path),
              "; comment\r\n[Menu]\r\nitem=1\r\n\r\n[ToolBar]\n\"a\"\tFileSave\r\n[Key]\r\n\t\tF5\t= FileOpen\r\n");
    EXPECT_EQ(vjtest::ReadFile(path.substr(0, path.size() - 4) + ".BAK").substr(0, 9), "; comment");
    EXPECT_EQ(Leftovers(), before);
}

// A file the reader would not open whole, or a line it would not read
// whole, is refused: nothing is written, the old file and its backup stay.
TEST_F(KeyFileTest, AFileOrLineTooLongForTheReaderIsRefusedWhole)
{
    // Cutting four characters removes ".INI", which gives the name of the backup beside the key
    // file.
    std::string backup = path.substr(0, path.size() - 4) + ".BAK";
    vjtest::WriteFile(backup, "old backup");
    std::string big = "[Menu]\r\n";
    while (big.size() < KEY_FILE_MAX - 20) big += "; padding padding padding padding\r\n";
    // Gives the text an exact length: KEY_FILE_MAX - 20, and with the line end below KEY_FILE_MAX
    // - 18. The save would add "[Key]" with its line end (7 bytes) and the F5 line (17 bytes),
    // together 24, which is 6 too many. Ending in a line end matters, because the writer would
    // otherwise add one and shift the sum.
    big.resize(KEY_FILE_MAX - 20);
    big += "\r\n";
    vjtest::WriteFile(path, big);
    KeyBinding keys[3] = {VkCommand(0x74, "FileOpen")};
    CharKeyBinding chars[2] = {};
    EXPECT_EQ(SaveTables(keys, chars), 0);  // "[Key]" and its line pass the limit by 6 bytes
    EXPECT_EQ(vjtest::ReadFile(path), big);
    EXPECT_EQ(vjtest::ReadFile(backup), "old backup");

    vjtest::WriteFile(path, "[Menu]\r\n");
    // With the tabs, the key name, "= ", the quotes and the line end, this text makes a line of
    // 261 bytes. The file itself is tiny, so here the line length alone causes the refusal.
    std::string longText(250, 'x');
    KeyBinding string{uint16_t(KEY_KIND_STRING | 0x71), {}, nullptr, -1};
    string.Target.Text = longText.data();
    KeyBinding tooLong[2] = {string};
    EXPECT_EQ(SaveTables(tooLong, chars), 0);
    EXPECT_EQ(vjtest::ReadFile(path), "[Menu]\r\n");
    EXPECT_EQ(Leftovers(), before);

    KeyFilePath[0] = 0;
    EXPECT_EQ(SaveTables(keys, chars), 0);
}

// Random bindings (quotes, long texts, key macros, macros, labels) written
// and read back give the same tables, or the whole save is refused.
TEST_F(KeyFileTest, RandomBindingsReadBackTheSameOrAreRefused)
{
    // A fixed seed gives the same bindings on each run, so the round number in a failure message
    // is enough to find the case again.
    std::mt19937 random(2207);
    const char* commands[] = {"FileSave", "MoveUpChar", "BlockCopy", "Font", "SearchString"};
    const uint8_t keysOfTable[] = {0x70, 0x71, 0x7B, 0x09, 0x0D, 0x21, 0x22, 0x26, 0x28, 0x2E, 0x60, 0x91};
    for (int round = 0; round < 20; round++) {
        std::vector<std::string> texts;
        // The bindings keep pointers into these strings, and a growing vector would move them. A
        // round makes at most 36 texts (two for each of 12 keys, one for each of 12 character
        // bindings), so 64 places are enough.
        texts.reserve(64);
        auto randomText = [&](bool quotes) {
            std::string t;
            // Rounds 3, 7, 11, 15 and 19 draw lengths up to 260 and so can produce lines that do
            // not fit; the others stay at 30 or less. The + 1 rules out an empty text.
            int length = int(random() % (round % 4 == 3 ? 260 : 30)) + 1;
            for (int i = 0; i < length; i++) {
                int pick = int(random() % 10);
                if (pick == 0 && quotes) t += '"';
                else if (pick == 1 && quotes) t += "漢";
                else t += char('a' + random() % 26);
            }
            texts.push_back(t);
            return texts.back().data();
        };
        std::vector<KeyBinding> keys;
        std::vector<CharKeyBinding> chars;
        std::vector<uint16_t> usedKeys;
        for (int i = 0; i < 12; i++) {
            uint16_t key = keysOfTable[random() % std::size(keysOfTable)];
            key |= uint16_t((random() % 8) << 8);
            // A key drawn twice is dropped, because the comparison below looks bindings up by key
            // and expects equal counts. The list holds keys without kind bits, so one key cannot
            // come back as a text and as a command either.
            if (std::find(usedKeys.begin(), usedKeys.end(), key) != usedKeys.end()) continue;
            usedKeys.push_back(key);
            KeyBinding b = VkCommand(key, commands[random() % std::size(commands)]);
            int kind = int(random() % 4);
            if (kind == 1) {
                b.Key |= KEY_KIND_STRING;
                b.Target.Text = randomText(true);
                b.Row = -1;
            } else if (kind == 2) {
                b.Key |= KEY_KIND_KEY_MACRO;
                // No quotes here, since a key macro's name is written bare after "#".
                b.Target.Text = randomText(false);
                b.Row = -1;
            }
            if (random() % 2) b.Argument = randomText(true);
            keys.push_back(b);
        }
        for (int i = 0; i < 12; i++) {
            // The first character differs in each turn, so these bindings need no check for
            // duplicates.
            CharKeyBinding c{uint8_t('A' + i), uint8_t(random() % 2 ? 'A' + random() % 26 : 0), {},
                             uint16_t(random() % 2 ? KEY_CTRL : KEY_ALT | KEY_SHIFT), -1};
            if (random() % 2) {
                c.Modifiers |= KEY_KIND_STRING;
                c.Target.Text = randomText(true);
            } else {
                c.Row = int16_t(RowOf(commands[random() % std::size(commands)]));
                c.Target.Handler = CommandTable[c.Row].Handler;
            }
            chars.push_back(c);
        }
        keys.push_back(KeyBinding{});
        chars.push_back(CharKeyBinding{});
        // Works out the expected result line by line: a single line that does not fit must refuse
        // the whole save. The closing zero entries are left out, as they are not written.
        bool fits = true;
        for (const KeyBinding& b : keys) fits = fits && (!b.Key || KeyLineFits(int(Line(&b, nullptr).size())));
        for (const CharKeyBinding& c : chars) fits = fits && (!c.First || KeyLineFits(int(Line(nullptr, &c).size())));
        vjtest::WriteFile(path, "[Menu]\r\n");
        ASSERT_EQ(SaveTables(keys.data(), chars.data()), fits ? 1 : 0) << round;
        if (!fits) {
            EXPECT_EQ(vjtest::ReadFile(path), "[Menu]\r\n");
            continue;
        }
        ReadBack();
        ASSERT_EQ(KeyTableCount, int(keys.size()) - 1) << round;
        ASSERT_EQ(CharTableCount, int(chars.size()) - 1) << round;
        // Bindings are looked up by key and not by position, so the order after reading is left
        // open. The bound i + 1 skips the closing zero entry.
        for (size_t i = 0; i + 1 < keys.size(); i++) {
            const KeyBinding* found = nullptr;
            for (int k = 0; KeyTable[k].Key; k++)
                if (KeyTable[k].Key == keys[i].Key) found = &KeyTable[k];
            ASSERT_NE(found, nullptr) << round << " key " << keys[i].Key;
            if (keys[i].Key & KEY_KIND_MASK) {
                EXPECT_STREQ(found->Target.Text, keys[i].Target.Text);
            } else {
                EXPECT_EQ(found->Row, keys[i].Row);
            }
            // A missing label and an empty one count as the same.
            EXPECT_STREQ(found->Argument ? found->Argument : "", keys[i].Argument ? keys[i].Argument : "");
        }
        for (size_t i = 0; i + 1 < chars.size(); i++) {
            const CharKeyBinding* found = nullptr;
            // Modifiers is compared with its kind bits, so a text read back as a command is
            // reported as not found.
            for (int k = 0; CharTable[k].First; k++)
                if (CharTable[k].First == chars[i].First && CharTable[k].Second == chars[i].Second &&
                    CharTable[k].Modifiers == chars[i].Modifiers)
                    found = &CharTable[k];
            ASSERT_NE(found, nullptr) << round;
            if (chars[i].Modifiers & KEY_KIND_MASK) EXPECT_STREQ(found->Target.Text, chars[i].Target.Text);
            else EXPECT_EQ(found->Row, chars[i].Row);
        }
    }
}

// The list text has fixed columns: S, C and A in columns 0 to 2, the key name from column 4 and
// the action from column 18. SCROLL takes the place of the modifier letters and pushes the key
// name to column 7. The arrow is two bytes long, so six bytes cover four blanks and the arrow.
TEST_F(KeyFileTest, BindingTextsShowKeyAndAction)
{
    char label[] = "x";
    KeyBinding f1 = VkCommand(KEY_SHIFT | KEY_ALT | 0x70, "FileSave", label);
    KeyBinding scroll = VkCommand(KEY_SCROLL | 0x22, "ScrollDownPage");
    KeyBinding up = VkCommand(0x26, "MoveUpChar");
    char text[512];
    std::string line = VkBindingText(&f1, text);
    EXPECT_EQ(line.substr(0, 4), "S A ");
    EXPECT_EQ(line.substr(18, 23), "FileSave               ");
    EXPECT_NE(line.find(CommandDescriptionFromRow(RowOf("FileSave"))), std::string::npos);
    EXPECT_EQ(std::string(VkBindingText(&scroll, text)).substr(0, 15), "SCROLL PAGEDOWN");
    EXPECT_EQ(std::string(VkBindingText(&up, text)).substr(0, 6), "    ↑");
    char body[] = "abc";
    CharKeyBinding s{'K', 'B', {}, uint16_t(KEY_CTRL | KEY_KIND_STRING), -1};
    s.Target.Text = body;
    EXPECT_EQ(std::string(CharBindingText(&s, text)), " C  kb            \"abc\"");
    // A command without a description is shown as unusable.
    for (int r = 0; r < COMMAND_COUNT; r++) {
        if (CommandDescriptionFromRow(r)[0]) continue;
        CharKeyBinding u{'Z', 0, {}, KEY_ALT, int16_t(r)};
        EXPECT_NE(std::string(CharBindingText(&u, text)).find("使用不可"), std::string::npos);
        break;
    }
}

// Every command is listed in some category; one without a named category
// bit (Font) is under "その他" and starts there.
TEST(KeySetCategories, EveryCommandIsListedSomewhere)
{
    for (int r = 0; r < COMMAND_COUNT; r++) {
        bool listed = false;
        for (int c = 0; c < CATEGORY_COUNT; c++) listed = listed || CommandInCategory(r, c);
        EXPECT_TRUE(listed) << CommandNameFromRow(r);
        // The category a command is first shown under must also list it, or the command would be
        // absent from the list opened for it.
        EXPECT_TRUE(CommandInCategory(r, CategoryOfRow(r))) << CommandNameFromRow(r);
    }
    int font = RowOf("Font");
    EXPECT_EQ(std::string(CategoryName(CategoryOfRow(font))), "その他");
    EXPECT_EQ(std::string(CategoryName(CategoryOfRow(RowOf("FileSave")))), "ファイル");
}

TEST(KeySetRows, AppendStopsAtTheLastUsableRowAndDeleteMovesUp)
{
    // Neither call is given a count; a row with First 0 ends the table. MAX_KEY_BINDINGS - 1
    // appends therefore fill what is usable, and the next one must return 0 and leave the closing
    // row empty. After the delete 'B' stands in row 0, and the last filled row has become empty.
    std::vector<CharKeyBinding> table(KEY_TABLE_ROWS);
    for (int i = 0; i < MAX_KEY_BINDINGS - 1; i++)
        ASSERT_EQ(AppendCharBinding(table.data(), CharKeyBinding{uint8_t('A' + i % 26), 0, {}, KEY_CTRL, -1}), 1);
    EXPECT_EQ(AppendCharBinding(table.data(), CharKeyBinding{'Z', 0, {}, KEY_CTRL, -1}), 0);
    EXPECT_EQ(table[MAX_KEY_BINDINGS - 1].First, 0);
    DeleteCharBinding(table.data(), 0);
    EXPECT_EQ(table[0].First, 'B');
    EXPECT_EQ(table[MAX_KEY_BINDINGS - 2].First, 0);
}

}  // namespace

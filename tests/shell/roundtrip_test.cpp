// Settings written at the end of a run are read back the same by the next:
// every key the writers put in VJW.INI is given a value off its default,
// and a start and an end later each key holds the value it was given.  The
// mode file the same way, and the key-definition file through the writers
// of its key bindings and tool bars.
#include "shellfixture.h"

#include <map>

#include "display/bardefs.h"
#include "display/barsetup.h"
#include "editing/keys.h"
#include "editing/keyset.h"
#include "macrohost/host.h"
#include "shell/menus.h"
#include "textstore/modes.h"

namespace {

using Sections = std::map<std::string, std::map<std::string, std::string>>;

Sections Parse(const std::string& text)
{
    Sections s;
    std::string section;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            section = line.substr(1, line.find(']') - 1);
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        s[section][line.substr(0, eq)] = line.substr(eq + 1);
    }
    return s;
}

std::string Write(const Sections& s)
{
    std::string text;
    for (auto& [name, keys] : s) {
        text += "[" + name + "]\r\n";
        for (auto& [k, v] : keys) text += k + "=" + v + "\r\n";
        text += "\r\n";
    }
    return text;
}

// A value next to the one given: numbers one up (down at the top of their
// range), switches the other way, texts a character longer.
std::string Nudge(const std::string& v)
{
    if (v == "TRUE") return "FALSE";
    if (v == "FALSE") return "TRUE";
    if (!v.empty() && (std::isdigit((unsigned char)v[0]) || (v[0] == '-' && v.size() > 1))) {
        char* end = nullptr;
        long n = std::strtol(v.c_str(), &end, 10);
        if (*end == 0) return std::to_string(n > 0 ? n - 1 : n + 1);
        return v;  // lists of numbers stay
    }
    // Texts kept with a closing comma (so that trailing blanks survive)
    // grow in front of it.
    if (!v.empty() && v.back() == ',') return "x" + v;
    return v.empty() ? v : v + "x";
}

// Keys whose neighbouring value lies outside their range, with a value
// inside it that is not the default.
const std::map<std::string, std::string> Chosen = {
    {"Mode/AlwaysWinPos", "103"}, {"Mode/OpenWidth", "40"}, {"Mode/OpenHeight", "10"},
    {"Mode/ToolBarType", "10"},   {"OpenDialog/YOKO", "3"},  {"Print1/Dankkumi", "2"},
    {"Print1/Dankkumi2", "3"},    {"Print1/StartPage", "5"},  {"OpenDialog/SORT", "DATE"},
};

// The same for the mode file.
const std::map<std::string, std::string> ChosenMode = {
    {"TabStop", "4"},
};

class RoundTrip : public ShellTest {};

TEST_F(RoundTrip, EveryWrittenKeyIsReadBackAsGiven)
{
    DefaultFiles();
    shelltest::WriteFile(Path("memo.txt"), "text\r\n");
    ASSERT_EQ(Start({Path("memo.txt")}), INIT_RUN);
    Shutdown();
    Sections first = Parse(shelltest::ReadFile(Path("VJW.INI")));
    ASSERT_FALSE(first.empty());
    Sections given = first;
    for (auto& [name, keys] : given)
        for (auto& [k, v] : keys) {
            auto chosen = Chosen.find(name + "/" + k);
            v = chosen != Chosen.end() ? chosen->second : Nudge(v);
        }
    // Where the frame stood is where the window went, the documents last
    // edited are those of the run, and the folders the open dialog
    // remembers are those the run used: none is what was given.
    given["Mode"].erase("FrameWindowPos");
    given.erase("LastEdit");
    for (auto it = given["OpenDialog"].begin(); it != given["OpenDialog"].end();)
        it = it->first.rfind("ODir", 0) == 0 ? given["OpenDialog"].erase(it) : std::next(it);
    shelltest::WriteFile(Path("VJW.INI"), Write(given));
    ASSERT_EQ(Start({Path("memo.txt")}), INIT_RUN);
    Shutdown();
    Sections back = Parse(shelltest::ReadFile(Path("VJW.INI")));
    int differ = 0;
    for (auto& [name, keys] : given)
        for (auto& [k, v] : keys) {
            std::string got = back[name].count(k) ? back[name][k] : "(missing)";
            if (got != v) {
                differ++;
                ADD_FAILURE() << "[" << name << "] " << k << ": given " << v << ", read back " << got
                              << " (default " << first[name][k] << ")";
            }
        }
    int keys = 0;
    for (auto& [name, k] : first) keys += int(k.size());
    std::printf("%d keys in %zu sections, %d differ\n", keys, first.size(), differ);
}



}  // namespace

namespace {

// The mode file the same way: a mode written with its defaults, every key
// given another value, read, written again and compared.
TEST_F(RoundTrip, EveryModeKeyIsReadBackAsGiven)
{
    std::string file = Path("VJWMODE.INI");
    shelltest::WriteFile(file, "[MODE1]\r\nFile=*.txt\r\nComment=text\r\n");
    SetModeFilePath(file.c_str());
    ASSERT_EQ(LoadModeFile(), 1);
    ASSERT_EQ(SaveModeRecord(0), 1);
    Sections first = Parse(shelltest::ReadFile(file));
    ASSERT_GT(first["MODE1"].size(), 20u);
    Sections given = first;
    for (auto& [k, v] : given["MODE1"]) {
        auto chosen = ChosenMode.find(k);
        v = chosen != ChosenMode.end() ? chosen->second : Nudge(v);
    }
    shelltest::WriteFile(file, Write(given));
    ASSERT_EQ(LoadModeFile(), 1);
    ASSERT_EQ(SaveModeRecord(0), 1);
    Sections back = Parse(shelltest::ReadFile(file));
    for (auto& [k, v] : given["MODE1"]) {
        std::string got = back["MODE1"].count(k) ? back["MODE1"][k] : "(missing)";
        EXPECT_EQ(got, v) << "[MODE1] " << k << " (default " << first["MODE1"][k] << ")";
    }
    SetModeFilePath(nullptr);
}

}  // namespace


namespace {

// A key-definition file with every section the editor reads, none of it
// what the editor has without one: menus of each kind with cascades and
// separators, status-bar buttons, four tool-bar rows with labels, icons,
// tooltips, gaps, macros and the search box, the event-macro file, and
// key bindings with every modifier, both layers (the scroll bars' layer
// has no modifiers), two-stroke keys and every kind of action.
const char* const FullKeyFile =
    "[MenuBar]\r\n"
    "menubar \"ファイル(&F)\"\r\n"
    "\"開く(&O)\" FileOpen\r\n"
    "separator\r\n"
    "cascade \"その他(&X)\"\r\n"
    "\"保存\" FileSave\r\n"
    "cascade \"深い\"\r\n"
    "\"閉じる\" FileClose\r\n"
    "end\r\n"
    "end\r\n"
    "\"終了\" FileVJEnd\r\n"
    "menubar \"編集(&E)\"\r\n"
    "\"貼り付け\" BlockPaste\r\n"
    "\"マクロ\" $stamp.mac\r\n"
    "[PopupMenu]\r\n"
    "popup\r\n"
    "\"切り取り\" BlockCut\r\n"
    "separator\r\n"
    "\"コピー\" BlockCopy\r\n"
    "popup\r\n"
    "\"元に戻す\" Undo\r\n"
    "[KeyMenu]\r\n"
    "popup\r\n"
    "\"上書き保存\" FileSave\r\n"
    "cascade \"窓\"\r\n"
    "\"重ねる\" WindowCascade\r\n"
    "end\r\n"
    "popup\r\n"
    "\"検索\" SearchString\r\n"
    "[StatusBar]\r\n"
    "\"検索\" SearchString\r\n"
    "\"置換\" ReplaceString\r\n"
    "\"\" 3\r\n"
    "\"保存\" FileSave\r\n"
    "[ToolBar]\r\n"
    "\"開く\"\tFileOpen\r\n"
    "\"保存\"\t\"上書き保存する\"\tFileSave\r\n"
    "\"\"\r\n"
    "\"見出し\"\r\n"
    "\"検索\"\tSearchCombo\r\n"
    "[ToolBar2]\r\n"
    "\"取消\"\t\"元に戻す\"\tUndo\r\n"
    "\"印\"\t$stamp.mac\r\n"
    "[ToolBar3]\r\n"
    "\"窓\"\tWindowCascade\r\n"
    "[ToolBar4]\r\n"
    "\"版\"\tVersionDialog\r\n"
    "[Macro]\r\n"
    "AutoMacro=events.mac\r\n"
    "[Key]\r\n"
    "F5 = FileSave\r\n"
    "SHIFT F5 = FileSaveAs\r\n"
    "CTRL F5 = FileOpen\r\n"
    "ALT F5 = FileClose\r\n"
    "CTRL SHIFT F5 = Undo\r\n"
    "CTRL ALT F5 = UndoUndo\r\n"
    "SHIFT MENU F5 = BlockCopy\r\n"
    "CTRL SHIFT ALT F5 = BlockPaste\r\n"
    "SCROLL UP = ScrollUpLine\r\n"
    "SCROLL NEXT = ScrollDownPage\r\n"
    "UP = MoveUpChar\r\n"
    "DOWN = MoveDownChar\r\n"
    "RETURN = CharReturn\r\n"
    "F6 = \"挿入する \"\"文字\"\"\"\r\n"
    "F7 = #keys\r\n"
    "F8 = $stamp.mac\r\n"
    "F9 = MoveLine \"12\"\r\n"
    "NUMPAD5 = MoveScreenTop\r\n"
    "CTRL Q = FileVJEnd\r\n"
    "CTRL KB = BlockSelect\r\n"
    "CTRL SHIFT KC = BlockPaste\r\n"
    "ALT X = FileSaveQuit\r\n"
    "CTRL ALT 1 = Help1\r\n"
    "CTRL [ = KeyMacroStart\r\n"
    "CTRL W = \"語\"\r\n"
    "CTRL E = #keys\r\n"
    "CTRL R = $upper.mac\r\n";

// What the editor made of the key file: the menus, the bars' definitions,
// the event-macro file and the key bindings, one line each.
void DescribeMenu(HMENU menu, const std::string& indent, std::string* out)
{
    if (!menu) return;
    for (int i = 0; i < GetMenuItemCount(menu); i++) {
        char text[200] = "";
        GetMenuString(menu, UINT(i), text, sizeof text, MF_BYPOSITION);
        *out += indent + text + " " + std::to_string(int(GetMenuItemID(menu, i))) + "\n";
        DescribeMenu(GetSubMenu(menu, i), indent + "  ", out);
    }
}

std::string DescribeKeyFile()
{
    std::string out = "menu bar\n";
    DescribeMenu(GetMenu(FrameWindow), "  ", &out);
    out += "text popups\n";
    DescribeMenu(GetPopupMenuHandle(), "  ", &out);
    out += "key menus\n";
    DescribeMenu(KeyMenuHandle, "  ", &out);
    char line[1200];
    for (ToolBarDefItem* defs : {StatusBarDefs, ToolBarDefs}) {
        out += defs == StatusBarDefs ? "status bar\n" : "tool bar\n";
        for (int i = 0; defs && defs[i].Id; i++) {
            int n = FormatToolBarLine(line, sizeof line, defs[i]);
            out += n > 0 ? std::string(line, size_t(n)) : std::string("?\n");
        }
    }
    for (int r = 0; r < 5; r++) out += "row " + std::to_string(ToolBarRowStart[r]) + "\n";
    out += std::string("auto macro ") + (AutoMacroPath ? AutoMacroPath : "") + "\n";
    for (int i = 0; KeyTable[i].Key; i++) {
        int n = FormatKeyFileLine(line, sizeof line, &KeyTable[i], nullptr);
        out += std::string(line, size_t(n > 0 ? n : 0));
    }
    for (int i = 0; CharTable[i].First; i++) {
        int n = FormatKeyFileLine(line, sizeof line, nullptr, &CharTable[i]);
        out += std::string(line, size_t(n > 0 ? n : 0));
    }
    return out;
}

// The sections of a key file by name, each as its lines stand.
std::map<std::string, std::string> KeyFileSections(const std::string& text)
{
    std::map<std::string, std::string> sections;
    std::string name;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        std::string line = text.substr(at, end - at);
        at = end;
        if (line[0] == '[') name = line.substr(1, line.find(']') - 1);
        else if (line != "\r\n") sections[name] += line;
    }
    return sections;
}

TEST_F(RoundTrip, EveryKeyFileSettingIsWrittenAndReadBackAsGiven)
{
    DefaultFiles();
    shelltest::WriteFile(Path("VJWKEY.INI"), FullKeyFile);
    shelltest::WriteFile(Path("events.mac"), "");
    shelltest::WriteFile(Path("memo.txt"), "text\r\n");
    ASSERT_EQ(Start({Path("memo.txt")}), INIT_RUN);
    EXPECT_FALSE(shelltest::Exists(Path("VJINIERR.LOG"))) << shelltest::ReadFile(Path("VJINIERR.LOG"));
    const std::string first = DescribeKeyFile();
    EXPECT_EQ(KeyTableCount, 18);
    EXPECT_EQ(CharTableCount, 9);
    // The writers: the key-definition editor's and the tool-bar settings'.
    ASSERT_EQ(SaveKeyFile(), 1);
    ASSERT_EQ(WriteToolBarDefinitions(), 1);
    Shutdown();
    const std::string written = shelltest::ReadFile(Path("VJWKEY.INI"));
    // The sections no writer owns stand as they were given.
    auto given = KeyFileSections(FullKeyFile), back = KeyFileSections(written);
    for (const char* name : {"MenuBar", "PopupMenu", "KeyMenu", "StatusBar", "Macro"})
        EXPECT_EQ(back[name], given[name]) << "[" << name << "]";
    EXPECT_EQ(back.count("Key"), 1u);
    EXPECT_EQ(back.count("ToolBar4"), 1u);

    ASSERT_EQ(Start({Path("memo.txt")}), INIT_RUN);
    EXPECT_FALSE(shelltest::Exists(Path("VJINIERR.LOG"))) << shelltest::ReadFile(Path("VJINIERR.LOG"));
    EXPECT_EQ(DescribeKeyFile(), first);
    // Written again, the file stays the same.
    ASSERT_EQ(SaveKeyFile(), 1);
    ASSERT_EQ(WriteToolBarDefinitions(), 1);
    EXPECT_EQ(shelltest::ReadFile(Path("VJWKEY.INI")), written);
}

}  // namespace

// Settings written at the end of a run are read back the same by the next:
// every key the writers put in VJW.INI is given a value off its default,
// and a start and an end later each key holds the value it was given.
#include "shellfixture.h"

#include <map>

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

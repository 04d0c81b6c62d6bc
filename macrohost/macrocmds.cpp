// Macro commands, macro menus and the [Macro] settings: a macro spec gets
// a command id from 6001 so that keys, menus, bars and the resident list
// run it like an editor command; the *.VMA files of the macro directory add
// menu items and the conditions under which a macro command may run.
#include "macrohost/macrocmds.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/wstr.h"
#include "editing/commands.h"
#include "editing/keymacro.h"
#include "editing/services.h"
#include "macrohost/engine.h"
#include "macrohost/host.h"
#include "macrohost/macrofile.h"
#include "macrohost/toolbars.h"
#include "macrohost/variables.h"
#include "search/searchset.h"
#include "shell/services.h"
#include "textstore/errorlog.h"
#include "textstore/settings.h"
#include "textstore/trace.h"
#include "textstore/winutil.h"

// Keeps three growing tables: macro commands, menu entries and attribute lines. Loading parses the
// menu files in date order into entries and attributes, and only then gives the entries their ids,
// because registering a command copies its condition flags from the attributes read so far. A
// chosen menu id is turned into its entry's command id, then into a table index, and the spec
// found there is run. Table positions are the ids, so entries are only appended until
// FreeMacroData empties everything.
[[maybe_unused]] static const char Version[] = "@(#)macrocmds.cpp version=2";

// Ids 6001-6600 are macro commands, 6601-7000 macro menu items; the picks
// of the completion popups follow from 7051.
inline constexpr int MAX_MACRO_COMMANDS = 600;
// Equals the number of ids from 6601 to 7000. Headers of named groups take a place too, so they
// use up part of this room.
inline constexpr int MAX_MENU_ENTRIES = 400;
// Lies above the other group numbers: digits give at most 31 and letters their character codes, at
// most 122 for 'z'.
inline constexpr int FIRST_NAMED_GROUP = 128;
inline constexpr int LAST_NAMED_GROUP = 254;  // 127 named groups
inline constexpr int MAX_ATTRIBUTE_LINES = 600;

// Flags are copied from the attribute lines when the command is registered; lines parsed later do
// not change them.
struct MacroCommandEntry {
    char* Spec;
    uint32_t Flags;
};

// An empty Command is not the same as null: it belongs to an item without a command, such as a
// separator, and is still shown.
struct MacroMenuEntry {
    char* Command;   // null for the header of a named group
    char* MenuText;
    int16_t Id;
    uint8_t Group;
};

struct MacroAttributeEntry {
    char* Spec;
    uint32_t Flags;
    char* Description;
};

static MacroCommandEntry* Commands;
static int CommandCount, CommandCapacity;
static MacroMenuEntry* MenuEntries;
static int MenuCount, MenuCapacity;
static MacroAttributeEntry* Attributes;
static int AttributeCount, AttributeCapacity;
static int NextNamedGroup = FIRST_NAMED_GROUP;

// Grows a table by 50 when fewer than 10 places are left; false without memory.
template <typename T>
static bool MakeRoom(T*& table, int count, int& capacity)
{
    // With a capacity of 50, the call at count 40 still returns here, and the one at count 41
    // grows the table to 100.
    if (table && capacity - count >= 10) return true;
    // Moves the entries as raw bytes, so T must stay a plain struct, and pointers into the table
    // do not outlive a call. On failure the old table and its capacity remain valid.
    T* grown = static_cast<T*>(realloc(table, sizeof(T) * size_t(capacity + 50)));
    if (!grown) return false;
    memset(grown + capacity, 0, sizeof(T) * 50);
    table = grown;
    capacity += 50;
    return true;
}

// ---------------------------------------------------------------------------
// Specs

// Compares two specs part by part: the file part, then the procedure part,
// ASCII letters without case; a spec without ',' counts as ",main".
static bool SameSpec(const char* a, const char* b)
{
    const char* ca = strchr(a, ',');
    const char* cb = strchr(b, ',');
    const size_t fa = ca ? size_t(ca - a) : strlen(a), fb = cb ? size_t(cb - b) : strlen(b);
    if (fa != fb || strncasecmp(a, b, fa) != 0) return false;
    // "sort.mac" and "SORT.MAC,Main" are therefore the same command.
    const char* pa = ca ? ca + 1 : "main";
    const char* pb = cb ? cb + 1 : "main";
    return strcasecmp(pa, pb) == 0;
}

uint16_t RegisterMacroCommand(const char* spec)
{
    // A null spec asks for the number of commands instead of an id.
    if (!spec) return uint16_t(CommandCount);
    // Registering is repeatable: an equal spec gets its existing id back, so keys, menus and bars
    // share one entry.
    for (int i = 0; i < CommandCount; i++)
        if (SameSpec(Commands[i].Spec, spec)) return uint16_t(FIRST_MACRO_COMMAND_ID + i);
    if (CommandCount >= MAX_MACRO_COMMANDS) {
        ReportMacroProblem("マクロコマンドが多すぎます", spec);
        return 0;
    }
    if (!MakeRoom(Commands, CommandCount, CommandCapacity)) return 0;
    char* copy = strdup(spec);
    if (!copy) return 0;
    uint32_t flags = 0;
    for (int i = 0; i < AttributeCount; i++)
        if (SameSpec(Attributes[i].Spec, spec)) flags = Attributes[i].Flags;
    Commands[CommandCount] = MacroCommandEntry{copy, flags};
    // The count rises only here, after the copy has succeeded; the first command gets id 6001 and
    // the third 6003. A return of 0 means that nothing was registered.
    return uint16_t(FIRST_MACRO_COMMAND_ID + CommandCount++);
}

// Turns an id into a table index, or -1 for ids outside the registered range, such as those of
// editor commands.
static int CommandIndex(unsigned id)
{
    const int i = int(id) - FIRST_MACRO_COMMAND_ID;
    return i >= 0 && i < CommandCount ? i : -1;
}

const char* MacroCommandSpec(unsigned id)
{
    const int i = CommandIndex(id);
    return i < 0 ? "" : Commands[i].Spec;
}

uint16_t MacroMenuItemCommand(unsigned menuId)
{
    const int i = int(menuId) - FIRST_MACRO_MENU_ID;
    return i >= 0 && i < MenuCount ? uint16_t(MenuEntries[i].Id) : 0;
}

void RunMacroCommand(unsigned id)
{
    // A menu id has to be replaced first, since it names a place in the menu table and not a
    // command. An entry that holds an editor command then finds no index and nothing runs.
    if (id >= FIRST_MACRO_MENU_ID) id = MacroMenuItemCommand(id);
    const int i = CommandIndex(id);
    if (i < 0) return;
    // A copy: the run may register more commands and move the table.
    char spec[MACRO_SPEC_SIZE];
    // A spec too long for the copy is not run at all, as a cut one could name another file or
    // procedure.
    if (snprintf(spec, sizeof spec, "%s", Commands[i].Spec) >= int(sizeof spec)) return;
    RunMacroSpec(spec);
}

const char* MacroCommandDescription(unsigned id)
{
    const int i = CommandIndex(id);
    if (i < 0) return "";
    for (int k = 0; k < AttributeCount; k++)
        if (SameSpec(Attributes[k].Spec, Commands[i].Spec))
            return Attributes[k].Description ? Attributes[k].Description : "";
    return "";
}

int MacroAttributeCount() { return AttributeCount; }
const char* MacroAttributeSpec(int i) { return i >= 0 && i < AttributeCount ? Attributes[i].Spec : ""; }
const char* MacroAttributeDescription(int i)
{
    return i >= 0 && i < AttributeCount && Attributes[i].Description ? Attributes[i].Description : "";
}

// ---------------------------------------------------------------------------
// Attributes

struct AttributeLetter {
    char Letter;
    uint32_t Flags;
    const char* Reason;
};

// Each condition has a bit of its own, and those that look at a document also carry 0x0001, the
// need for one. MacroCommandRefusal takes the reasons for '1' and 'E' by position, so rows 0 and 2
// must keep their places.
static const AttributeLetter AttributeLetters[] = {
    {'1', 0x0001, "文書を１つも編集していない"},
    {'2', 0x0003, "文書を２つ編集していない"},
    {'E', 0x0004, "これ以上文書を開けない"},
    {'R', 0x0009, "文書が書き込み禁止になっている"},
    {'S', 0x0011, "選択状態で編集できない"},
    {'C', 0x0021, "文字選択されている"},
    {'B', 0x0081, "箱型選択されている"},
    {'N', 0x0101, "無題ファイルの"},
    {'M', 0x0201, "文書が変更されていない"},
    {'A', 0x0401, "文書がすべて読み込まれていない"},
    {'F', 0x0801, "フリーカーソルの"},
    {'P', 0x1001, "プロポーショナルフォントで表示している"},
    {'s', 0x2001, "文字が選択されていない"},
    {'c', 0x4001, "文字選択されていない"},
    {'b', 0x8001, "箱型選択されていない"},
};

// Letters add up in any order and unknown ones are ignored: "RM" gives 0x0009 | 0x0201 = 0x0209.
static uint32_t ParseAttributeLetters(const char* letters)
{
    uint32_t flags = 0;
    for (const char* p = letters; *p; p++)
        for (const AttributeLetter& a : AttributeLetters)
            if (a.Letter == *p) flags |= a.Flags;
    return flags;
}

// The states of character and box selection do not overlap, and 0 belongs to neither: it means no
// selection.
static bool CharacterSelection(uint8_t state) { return state == 1 || state == 2 || state == 5 || state == 6; }
static bool BoxSelection(uint8_t state) { return state == 3 || state == 4; }

// Whether the condition of one letter holds.
static bool AttributeHolds(char letter, const Document* doc)
{
    // Reads doc without a test, so the caller must have ruled out null. '1' and 'E' are decided by
    // the caller and would fall to the default.
    switch (letter) {
    case '2': return CountDocumentWindows() >= 2;
    case 'R': return !doc->ReadOnly;
    case 'S': return !doc->SelectState;
    case 'C': return !CharacterSelection(doc->SelectState);
    case 'B': return !BoxSelection(doc->SelectState);
    case 'N': return !doc->Pathname || strcmp(doc->Pathname, UNTITLED_PATH) != 0;
    case 'M': return doc->Modified != 0;
    case 'A': return doc->FullyLoaded != 0;
    case 'F': return !doc->FreeCursor;
    case 'P': return doc->FixedPitch != 0;
    case 's': return doc->SelectState != 0;
    case 'c': return CharacterSelection(doc->SelectState);
    case 'b': return BoxSelection(doc->SelectState);
    default: return true;
    }
}

// Returns 1 when the command may run and 0 when it is refused. An id that is no macro command
// gives 0 with an empty reason. When reason is given, it must have room for the longest text in
// AttributeLetters.
int MacroCommandRefusal(Document* doc, unsigned id, char* reason)
{
    if (reason) reason[0] = 0;
    if (id >= FIRST_MACRO_MENU_ID) id = MacroMenuItemCommand(id);
    const int i = CommandIndex(id);
    if (i < 0) return 0;
    const uint32_t flags = Commands[i].Flags;
    // No attribute line, or one without known letters, means no conditions.
    if (!flags) return 1;
    if (!ActiveDocumentWindow) doc = nullptr;
    auto refuse = [&](const char* why) {
        if (reason) strcpy(reason, why);
        return 0;
    };
    if ((flags & 0x0001) && !doc) return refuse(AttributeLetters[0].Reason);
    if ((flags & 0x0004) && CountFreeDocumentSlots(nullptr) == 0) return refuse(AttributeLetters[2].Reason);
    // What is left depends on a document; without 0x0001 there is nothing more to test, and doc
    // may be null here.
    if (!(flags & 0x0001)) return 1;
    for (const AttributeLetter& a : AttributeLetters) {
        if (a.Letter == '1' || a.Letter == 'E') continue;
        // Takes off the shared document bit. Otherwise 0x0001 alone would be part of every test;
        // for 'R' the bit left is 0x0008.
        const uint32_t own = a.Flags & ~uint32_t(0x0001);
        if ((flags & own) == own && !AttributeHolds(a.Letter, doc)) return refuse(a.Reason);
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Macro-menu files

static bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }
static bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A drive prefix is enough, so "C:x.mac" counts as absolute and is not joined to the macro
// directory.
static bool IsAbsolute(const char* path) { return path[0] == '/' || path[0] == '\\' || (path[0] && path[1] == ':'); }

static bool AddMenuEntry(const char* command, const char* menuText, int16_t id, int group)
{
    if (MenuCount >= MAX_MENU_ENTRIES) {
        ReportMacroProblem("マクロメニューの項目が多すぎます", menuText);
        return false;
    }
    if (!MakeRoom(MenuEntries, MenuCount, MenuCapacity)) return false;
    MacroMenuEntry& e = MenuEntries[MenuCount];
    e.Command = command ? strdup(command) : nullptr;
    e.MenuText = strdup(menuText);
    e.Id = id;
    e.Group = uint8_t(group);
    if ((command && !e.Command) || !e.MenuText) {
        free(e.Command);
        free(e.MenuText);
        // Clears the place, so no freed pointer stays in the table; the count has not risen and
        // the place is used again.
        e = MacroMenuEntry{};
        return false;
    }
    MenuCount++;
    return true;
}

// The group of a named group, made when new; -1 when no more can be made.
static int NamedGroup(const char* name, int* madeInFile)
{
    // Headers are found by their null command, so a name used in several files leads to one shared
    // group.
    for (int i = 0; i < MenuCount; i++)
        if (!MenuEntries[i].Command && strcmp(MenuEntries[i].MenuText, name) == 0) return MenuEntries[i].Group;
    // Only new groups count towards the six of a file; reusing one made earlier is not limited.
    if (*madeInFile >= 6) return -1;
    if (NextNamedGroup > LAST_NAMED_GROUP) {
        ReportMacroProblem("マクロメニューのグループが多すぎます", name);
        return -1;
    }
    if (!AddMenuEntry(nullptr, name, 0, NextNamedGroup)) return -1;
    (*madeInFile)++;
    // The number advances only after the header was stored, so a failure does not waste one.
    return NextNamedGroup++;
}

// A macro file named by a menu item exists (unless VJMODE2 says not to look).
static bool MacroFileExists(const char* spec)
{
    // This setting makes every item count as present, without looking for its file.
    if (CommonSettings.VJMODE2 & 0x0200) return true;
    char file[MACRO_PATH_SIZE];
    const char* comma = strchr(spec, ',');
    const size_t n = comma ? size_t(comma - spec) : strlen(spec);
    char part[MACRO_PATH_SIZE];
    if (n >= sizeof part) return false;
    memcpy(part, spec, n);
    // Only the part before the comma is a file name; the procedure is not looked for.
    part[n] = 0;
    StrTrim(part);
    // A name with a drive or directory is used as it stands; a bare one is looked for in the macro
    // directory.
    if (strpbrk(part, ":/\\")) snprintf(file, sizeof file, "%s", part);
    else {
        char dir[MACRO_PATH_SIZE];
        GetMacroDirectory(dir);
        if (snprintf(file, sizeof file, "%s%s", dir, part) >= int(sizeof file)) return false;
    }
    return MacroFileReadable(file) != 0;
}

static void ParseMenuItem(char* p, int group)
{
    // Moves p past the quoted text; what follows is the command.
    char* text = TakeQuotedString(&p);
    if (!text) return;
    while (*p == ' ' || *p == '\t') p++;
    // The cast keeps the bytes of double-byte characters, which as signed char would be negative
    // and end the command early.
    char* end = p;
    while (uint8_t(*end) >= 0x20) end++;
    *end = 0;
    // A '$' marks a macro spec, stored with id 0 so that ResolveMenuEntries does not try it as an
    // editor command. Without '$' the id is -1, and an editor command of that name comes first.
    if (*p == '$') {
        const char* spec = p + 1;
        if (!MacroFileExists(spec)) {
            TracePrintfForced("nofile %s ", spec);
            return;
        }
        AddMenuEntry(spec, text, 0, group);
    } else if (*p) AddMenuEntry(p, text, -1, group);
    else AddMenuEntry("", text, 0, group);
}

// Splits "sort.mac,Main RM Sort lines" in place into spec, letters and description, giving the
// flags 0x0209 and the text "Sort lines". Blanks separate the first two fields, but the
// description keeps its spaces and ends at a tab or line end.
static void ParseAttributeLine(char* line)
{
    char* p = line;
    while (*p == ' ' || *p == '\t') p++;
    char* spec = p;
    while (*p && *p != ' ' && *p != '\t') p++;
    if (p == spec) return;
    if (*p) *p++ = 0;
    while (*p == ' ' || *p == '\t') p++;
    char* letters = p;
    while (*p && *p != ' ' && *p != '\t') p++;
    if (*p) *p++ = 0;
    while (*p == ' ' || *p == '\t') p++;
    char* description = p;
    while (*p && *p != '\t' && *p != '\r' && *p != '\n') p++;
    *p = 0;
    if (AttributeCount >= MAX_ATTRIBUTE_LINES || !MakeRoom(Attributes, AttributeCount, AttributeCapacity)) return;
    MacroAttributeEntry& a = Attributes[AttributeCount];
    a.Spec = strdup(spec);
    a.Flags = ParseAttributeLetters(letters);
    a.Description = description[0] ? strdup(description) : nullptr;
    if (!a.Spec) return;
    // Counted only once the spec is held, because the lookups compare it without a null test.
    AttributeCount++;
}

void ParseMacroMenuFile(const char* path)
{
    char* text = ReadMacroTextFile(path, 1u << 20);
    if (!text) return;
    int group = 0, namedInFile = 0;
    char* cursor = text;
    for (char* whole; (whole = NextMacroTextLine(&cursor));) {
        // Lines are read with at most 127 bytes.
        char line[128];
        StrCopyNDbcs(line, whole, sizeof line - 1);
        char* p = line;
        // Lines that are empty or begin with a tab are skipped.
        if (*p == '\t' || !*p) continue;
        if (*p == '[') {
            char* close = strchr(p, ']');
            if (!close) continue;
            *close = 0;
            const char* name = p + 1;
            const size_t len = strlen(name);
            if ((len == 1 || len == 2) && IsDigitChar(name[0]) && (len == 1 || IsDigitChar(name[1]))) {
                const int number = atoi(name);
                // "[07]" selects group 7, and numbers above 31 are held at 31.
                group = number <= 31 ? number : 31;
            } else if (len == 1 && (IsAsciiLetter(name[0]) || name[0] == '?')) {
                group = uint8_t(name[0]);
            } else if (len) {
                // Items of a group that could not be made are dropped.
                group = NamedGroup(name, &namedInFile);
            }
            continue;
        }
        if ((IsAsciiLetter(p[0]) || IsDigitChar(p[0]) || p[0] == '?') && p[1] == '\t') {
            // A leading "A" and tab sets the group for this line and also for those that follow,
            // until another group is named.
            group = IsDigitChar(p[0]) ? p[0] - '0' : uint8_t(p[0]);
            p += 2;
        }
        if (*p == '"') {
            if (group >= 0) ParseMenuItem(p, group);
            continue;
        }
        ParseAttributeLine(p);
    }
    free(text);
}

struct VmaFile {
    char Name[256];
    uint32_t Stamp;  // date, then time
};

// Oldest file first, then by name, so the order of menu items and ids does not depend on the order
// in which the directory lists its files.
static int CompareVma(const void* a, const void* b)
{
    const VmaFile* x = static_cast<const VmaFile*>(a);
    const VmaFile* y = static_cast<const VmaFile*>(b);
    if (x->Stamp != y->Stamp) return x->Stamp < y->Stamp ? -1 : 1;
    return strcmp(x->Name, y->Name);
}

static void ReadMacroMenuFiles()
{
    char dir[MACRO_PATH_SIZE], pattern[MACRO_PATH_SIZE + 8];
    GetMacroDirectory(dir);
    snprintf(pattern, sizeof pattern, "%s*.VMA", dir);
    VmaFile* files = static_cast<VmaFile*>(calloc(100, sizeof(VmaFile)));
    if (!files) return;
    int count = 0;
    find_t found{};
    for (unsigned r = _dos_findfirst(pattern, _A_NORMAL | _A_RDONLY | _A_ARCH, &found); r == 0 && count < 100;
         r = _dos_findnext(&found)) {
        if (found.attrib & (_A_SUBDIR | _A_VOLID)) continue;
        snprintf(files[count].Name, sizeof files[count].Name, "%s", found.name);
        // The date fills the upper 16 bits, so the time decides only between files of the same
        // day.
        files[count].Stamp = uint32_t(found.wr_date) << 16 | found.wr_time;
        count++;
    }
    _dos_findclose(&found);
    qsort(files, size_t(count), sizeof(VmaFile), CompareVma);
    for (int i = 0; i < count; i++) {
        char path[MACRO_PATH_SIZE + 256];
        snprintf(path, sizeof path, "%s%s", dir, files[i].Name);
        ParseMacroMenuFile(path);
    }
    free(files);
}

// Menu entries get their ids: editor commands by name, the rest as macro
// commands.
static void ResolveMenuEntries()
{
    for (int i = 0; i < MenuCount; i++) {
        MacroMenuEntry& e = MenuEntries[i];
        if (!e.Command || !e.Command[0]) continue;
        // Names that are no editor command fall through and are registered as macro specs.
        if (e.Id == -1) {
            const uint16_t id = CommandIdFromName(e.Command);
            if (id) {
                e.Id = int16_t(id);
                continue;
            }
        }
        // If registration fails the id becomes 0, and RunMacroCommand does nothing for that item.
        e.Id = int16_t(RegisterMacroCommand(e.Command));
    }
}

int LoadMacroSection(Profile* profile)
{
    if (MacroFeatureOn) {
        // All files are read before any id is given, so an attribute line also applies to items of
        // files read earlier.
        ReadMacroMenuFiles();
        ResolveMenuEntries();
    }
    if (!AllocMacroToolBarPositions()) return 0;
    for (int k = 1; k <= 100; k++) {
        char key[16], value[256];
        snprintf(key, sizeof key, "TBar%02d", k);
        // The first missing or empty key ends the list, while a malformed value is only skipped.
        if (!ProfileGetString(profile, "Macro", key, value, sizeof value) || !value[0]) break;
        char* comma = strchr(value, ',');
        if (!comma || comma == value) continue;
        *comma = 0;
        int x = 0, y = 0;
        // One number is enough: "name,40" gives x = 40 and y = 0.
        if (sscanf(comma + 1, "%d,%d", &x, &y) < 1) continue;
        RememberMacroToolBarPosition(value, x, y);
    }
    return 1;
}

static void SavePosition(int index, const char* name, int x, int y, void* data)
{
    char key[16], value[300];
    // Index 0 is written as TBar01, the first key that LoadMacroSection asks for.
    snprintf(key, sizeof key, "TBar%02u", unsigned(index + 1));
    snprintf(value, sizeof value, "%s,%d,%d", name, x, y);
    ProfileSetString(static_cast<Profile*>(data), "Macro", key, value);
}

void SaveMacroToolBarPositions(Profile* profile)
{
    if (!MacroFeatureOn) return;
    ForEachMacroToolBarPosition(SavePosition, profile);
}

void ReadAutoMacroSetting(Profile* profile)
{
    // Both values are set before the setting is read, so they hold even when no AutoMacro is
    // given.
    SearchState.SearchFound = 1;
    StopOnSearchFailure = 1;
    char value[MACRO_SPEC_SIZE];
    if (!ProfileGetString(profile, "Macro", "AutoMacro", value, sizeof value)) return;
    char* p = value;
    while (*p == ' ' || *p == '\t') p++;
    if (!*p) return;
    char path[MACRO_PATH_SIZE];
    int n;
    if (IsAbsolute(p)) n = snprintf(path, sizeof path, "%s", p);
    else {
        char dir[MACRO_PATH_SIZE];
        GetMacroDirectory(dir);
        n = snprintf(path, sizeof path, "%s%s", dir, p);
    }
    if (n < 0 || n >= int(sizeof path)) {
        ReportMacroProblem("AutoMacro のファイル名が長すぎます", p);
        return;
    }
    // The earlier path is released only after the new one has proved usable; a path too long
    // leaves it in force.
    free(AutoMacroPath);
    AutoMacroPath = strdup(path);
    if (!AutoMacroPath) LOG_ERROR0();
}

// ---------------------------------------------------------------------------
// Menus

int AppendMacroMenuItems(HMENU menu, int group, int separator)
{
    if (!menu) return 0;
    // Groups 1 and 2 go into the first and second submenu of the given menu, not into the menu
    // itself.
    if (group == 1 || group == 2) {
        HMENU sub = GetSubMenu(menu, group - 1);
        if (!sub) return 0;
        menu = sub;
    }
    int added = 0;
    // Group -1 stands for all named groups: each header becomes a popup, filled by a call for its
    // own number, which is 128 or more and so cannot come back to this branch.
    if (group == -1) {
        for (int i = 0; i < MenuCount; i++) {
            if (MenuEntries[i].Command) continue;
            HMENU popup = CreatePopupMenu();
            if (!popup) continue;
            added += AppendMacroMenuItems(popup, MenuEntries[i].Group, 0);
            AppendMenu(menu, MF_POPUP, UINT(popup), MenuEntries[i].MenuText);
        }
        return added;
    }
    // Place 0 is the menu itself, and ten more allow popups nested ten deep.
    HMENU stack[11] = {menu};
    int depth = 0;
    for (int i = 0; i < MenuCount; i++) {
        const MacroMenuEntry& e = MenuEntries[i];
        if (!e.Command || e.Group != group) continue;
        // Added once, just before the first item, so a group without items leaves no stray
        // separator.
        if (!added && separator && group >= 1 && group <= 127) AppendMenu(stack[0], MF_SEPARATOR, 0, nullptr);
        added++;
        const char* text = e.MenuText;
        // A text starting with '>' opens a popup named by the rest, "<" returns to the menu above
        // it and "-" draws a separator. These markers count as added too.
        if (text[0] == '>') {
            if (depth >= 10) continue;
            HMENU popup = CreatePopupMenu();
            if (!popup) continue;
            AppendMenu(stack[depth], MF_POPUP, UINT(popup), text + 1);
            stack[++depth] = popup;
        } else if (strcmp(text, "<") == 0) {
            if (depth > 0) depth--;
        } else if (strcmp(text, "-") == 0) {
            AppendMenu(stack[depth], MF_SEPARATOR, 0, nullptr);
        } else {
            // Editor commands keep their own id. Other items get one from their place in the
            // table, such as 6603 for i = 2, which MacroMenuItemCommand turns back into the
            // command.
            const UINT id = e.Id > 0 && e.Id < 4999 ? UINT(e.Id) : UINT(FIRST_MACRO_MENU_ID + i);
            AppendMenu(stack[depth], MF_STRING | (KeyMacroPlaying ? MF_GRAYED : 0), id, text);
        }
    }
    return added;
}

// ---------------------------------------------------------------------------
// Freeing

void FreeMacroData()
{
    free(PendingJumpMacro);
    PendingJumpMacro = nullptr;
    free(AutoMacroPath);
    AutoMacroPath = nullptr;
    FreeGlobalVariables();
    CloseMacroToolBars();
    // The texts must go before the table that holds their only pointers.
    for (int i = 0; i < CommandCount; i++) free(Commands[i].Spec);
    free(Commands);
    Commands = nullptr;
    // With the counts at 0, id lookups find nothing, and the next MakeRoom starts from an empty
    // table.
    CommandCount = CommandCapacity = 0;
    for (int i = 0; i < MenuCount; i++) {
        free(MenuEntries[i].Command);
        free(MenuEntries[i].MenuText);
    }
    free(MenuEntries);
    MenuEntries = nullptr;
    MenuCount = MenuCapacity = 0;
    for (int i = 0; i < AttributeCount; i++) {
        free(Attributes[i].Spec);
        free(Attributes[i].Description);
    }
    free(Attributes);
    Attributes = nullptr;
    AttributeCount = AttributeCapacity = 0;
    // The headers are gone, so their numbers can be given out again from 128.
    NextNamedGroup = FIRST_NAMED_GROUP;
}

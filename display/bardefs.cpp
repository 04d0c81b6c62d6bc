// Tool-bar and status-bar definitions from the key-definition file.
#include "display/bardefs.h"

#include <cstdlib>
#include <cstring>

#include "common/wstr.h"
#include "display/bars.h"
#include "display/services.h"
#include "editing/buttonicon.h"
#include "editing/commands.h"
#include "textstore/errorlog.h"
#include "textstore/profile.h"
#include "textstore/winutil.h"

#include "macrohost/services.h"
#include "shell/services.h"

// Turns profile lines into two heap arrays of definitions, from which the bars are later built.
// LoadToolBarDefinitions drops the old arrays, allocates zeroed ones and puts in the built-in tool
// bar, which gives way only when the file has a ToolBar section with lines. ReadSection then
// passes each line to ParseBarDefinitionLine and appends what it stores. The tool bar's rows lie
// one after another in a single array, so they share one count and one limit, and ToolBarRowStart
// tells where each begins.
[[maybe_unused]] static const char Version[] = "@(#)bardefs.cpp version=2";

ToolBarDefItem* ToolBarDefs;
ToolBarDefItem* StatusBarDefs;
int ToolBarRowCount = 1;
// Index in ToolBarDefs of the first item of each row. There are at most four rows, so the fifth
// entry stays NO_ROW and a look at the next row's start always finds an entry.
int16_t ToolBarRowStart[5] = {0, NO_ROW, NO_ROW, NO_ROW, NO_ROW};
int StatusBarRows = 1;

namespace {
struct BuiltInButton {
    const char* Label;
    const char* Command;
};
constexpr BuiltInButton BuiltInToolBar[] = {
    {"開", "FileOpen"},           {"閉", "FileClose"},         {"一覧", "FileList"},
    {"最近", "FileLastList"},     {"戻", "Undo"},              {"Redo", "UndoUndo"},
    {"検索", "SearchString"},     {"▼", "SearchRepeatDown"},  {"▲", "SearchRepeatUp"},
    {"選択", "BlockSelect"},      {"Cut", "BlockCut"},         {"Copy", "BlockCopy"},
    {"Paste", "BlockPaste"},      {"NEXT", "WindowNext"},      {"TileT", "WindowTileTate2"},
    {"TileY", "WindowTileYoko2"}, {"CASCADE", "WindowCascade"},
};
static_assert(sizeof BuiltInToolBar / sizeof BuiltInToolBar[0] == 17);
}  // namespace

static char* Copy(const char* s)
{
    if (!s) return nullptr;
    size_t n = std::strlen(s) + 1;
    char* p = static_cast<char*>(std::malloc(n));
    if (p) std::memcpy(p, s, n);
    return p;
}

// Leaves the item zeroed, so a second call frees nothing and the item's Id of 0 serves as the end
// mark. Bar items borrow the label, tip and icon of their definition and must not use them after
// this.
void FreeBarDefinition(ToolBarDefItem* d)
{
    std::free(d->Label);
    std::free(d->ToolTip);
    std::free(d->MacroSpec);
    std::free(d->IconName);
    if (d->Icon) DestroyIcon(d->Icon);
    *d = ToolBarDefItem{};
}

static void FreeDefinitionArray(ToolBarDefItem*& defs, int room)
{
    if (!defs) return;
    // Goes over the whole room and does not stop at the first Id of 0, so entries behind an end
    // mark are released too.
    for (int i = 0; i < room; i++) FreeBarDefinition(&defs[i]);
    std::free(defs);
    defs = nullptr;
}

void FreeBarDefinitions()
{
    FreeDefinitionArray(ToolBarDefs, TOOLBAR_DEF_ROOM);
    FreeDefinitionArray(StatusBarDefs, STATUSBAR_DEF_ROOM);
}

// The built-in set is copied like a definition read from the file, so that
// every definition is freed the same way.
static void CopyBuiltInToolBar()
{
    for (int i = 0; i < TOOLBAR_DEF_ROOM; i++) FreeBarDefinition(&ToolBarDefs[i]);
    int n = 0;
    for (const BuiltInButton& b : BuiltInToolBar) {
        uint16_t id = CommandIdFromName(b.Command);
        // n advances only for a known command. A gap with Id 0 would end the array early.
        if (!id) continue;
        ToolBarDefItem& d = ToolBarDefs[n++];
        d.Label = Copy(b.Label);
        d.Id = int16_t(id);
        d.Kind = DEF_COMMAND;
    }
}

static char* SkipBlanks(char* p)
{
    while (*p == ' ' || *p == '\t') p++;
    return p;
}

// A line is a quoted label or a bare icon token, then an optional quoted tip, then the command up
// to the next tab. Example: "Find", a tab and SearchString give a DEF_COMMAND item labelled Find
// with that command's id. An empty command leaves a separator with id -1.
int ParseBarDefinitionLine(char* line, ToolBarDefItem* out, int ofToolBar, const char* fileName,
                           unsigned lineNumber, int* comboSeen)
{
    *out = ToolBarDefItem{};
    char* p = SkipBlanks(line);
    char* end = p + std::strlen(p);
    while (end > p && (end[-1] == '\r' || end[-1] == '\n')) *--end = 0;
    const char* label = nullptr;
    const char* iconToken = nullptr;
    const char* tooltip = nullptr;
    if (*p == '"') {
        label = TakeQuotedString(&p);
    } else {
        char* token = p;
        while (*p && *p != ' ' && *p != '\t') p++;
        if (!*p || !*SkipBlanks(p)) return 0;  // a bare token alone, or nothing, ends the section
        *p++ = 0;
        iconToken = token;
    }
    char* after = SkipBlanks(p);
    if (*after == '"') {
        p = after;
        tooltip = TakeQuotedString(&p);
        while (*p == '\t') p++;
    } else {
        p = after;
    }
    char* command = p;
    char* tab = std::strchr(command, '\t');
    if (tab) *tab = 0;

    int16_t id = -1;
    uint8_t kind = DEF_SEPARATOR;
    if (command[0] == '$') {
        id = int16_t(RegisterMacroCommand(command + 1));
        kind = DEF_COMMAND;
        if (id <= 0) return -1;
    } else if (command[0] >= '0' && command[0] <= '9') {
        int n = std::atoi(command);
        // The number becomes the Kind, so 1..20 is also the function key's number. Anything else
        // but 200 falls back to 1: 0 and 25 both give function key 1.
        if (!(n >= 1 && n <= 20) && n != 200) n = 1;
        if (n == 200) {
            if (*comboSeen) return -1;
            *comboSeen = 1;
        }
        kind = uint8_t(n);
        id = 1;
    } else if (std::strcmp(command, "SearchCombo") == 0) {
        if (*comboSeen) return -1;
        *comboSeen = 1;
        kind = DEF_SEARCH_COMBO;
        id = 1;
    } else if (command[0]) {
        uint16_t found = CommandIdFromName(command);
        if (!found) {
            IniErrorLogPrintf("%s %u:定義名が不正です %s\r\n", fileName ? fileName : "", lineNumber, command);
            return -1;
        }
        kind = DEF_COMMAND;
        id = int16_t(found);
    }

    // Each return of 0 or -1 lies above this point, before an icon is loaded or a string copied,
    // so a line that is not stored leaves nothing to free.
    HICON icon = 0;
    int width = 0, height = 0;
    if (ofToolBar && iconToken && (kind == DEF_SEPARATOR || kind == DEF_COMMAND))
        icon = LoadCommandIcon(iconToken, &width, &height, id);
    // Without an icon the token is forgotten, so IconName is not set for it.
    if (!icon) iconToken = nullptr;

    char defaultTip[130];
    HINSTANCE library = GetIconLibrary();
    // A command without a tip takes the library string numbered like its id. The leading byte 1
    // marks its origin, and 1 + 128 bytes fit in defaultTip.
    if (ofToolBar && library && id >= 1000 && id <= 4999 && (!tooltip || !tooltip[0])) {
        defaultTip[0] = 1;
        if (LoadString(library, UINT(id), defaultTip + 1, 128) > 0) tooltip = defaultTip;
    }

    out->Label = Copy(label);
    if (out->Label && out->Label[0] == ';') out->Label[0] = 1;
    out->Id = id;
    out->Kind = kind;
    if (ofToolBar) {
        out->ToolTip = Copy(tooltip);
        out->Icon = icon;
        out->IconWidth = uint8_t(width);
        out->IconHeight = uint8_t(height);
        if (iconToken && std::strcmp(iconToken, "*") != 0) out->IconName = Copy(iconToken);
    }
    if (out->Id == 0) out->Id = -1;  // an id of 0 would end the array
    return 1;
}

// Returns 0 when the section has no lines, -1 when a further tool bar line meets a full array, and
// 1 otherwise; a full status bar also gives 1.
static int ReadSection(Profile* profile, const char* section, const char* fileName, ToolBarDefItem* defs,
                       int* count, int max, int ofToolBar, int* comboSeen)
{
    char line[PROFILE_LINE_SIZE];
    if (!ProfileFirstLine(profile, section, line) && !ProfileStepOverLongLines(profile, line, fileName)) return 0;
    do {
        if (*count >= max) return ofToolBar ? -1 : 1;
        ToolBarDefItem item;
        int r = ParseBarDefinitionLine(line, &item, ofToolBar, fileName, profile->LineNumber, comboSeen);
        if (r == 0) break;
        // In a do-while loop, continue goes to the condition, so the next line is still fetched.
        if (r < 0) continue;
        FreeBarDefinition(&defs[*count]);
        // The plain struct copy hands the strings and the icon over to the array; item must not be
        // freed as well.
        defs[(*count)++] = item;
        // Keeps an end mark behind the last item. With max below the room, this entry exists even
        // when the array is full.
        FreeBarDefinition(&defs[*count]);
        if (!ofToolBar) StatusBarRows = 2;
    } while (ProfileNextLine(profile, line) || ProfileStepOverLongLines(profile, line, fileName));
    return 1;
}

void LoadToolBarDefinitions(Profile* profile, const char* fileName)
{
    FreeBarDefinitions();
    ToolBarRowCount = 1;
    for (int16_t& s : ToolBarRowStart) s = NO_ROW;
    ToolBarRowStart[0] = 0;
    StatusBarRows = 1;
    ToolBarDefs = static_cast<ToolBarDefItem*>(std::calloc(TOOLBAR_DEF_ROOM, sizeof(ToolBarDefItem)));
    StatusBarDefs = static_cast<ToolBarDefItem*>(std::calloc(STATUSBAR_DEF_ROOM, sizeof(ToolBarDefItem)));
    if (!ToolBarDefs || !StatusBarDefs) {
        LOG_ERROR0();
        // Both go if either is missing, so a null ToolBarDefs means that nothing is loaded.
        FreeBarDefinitions();
        return;
    }
    CopyBuiltInToolBar();
    if (!profile) return;
    int comboSeen = 0;
    int statusCount = 0;
    ReadSection(profile, "StatusBar", fileName, StatusBarDefs, &statusCount, STATUSBAR_DEF_MAX, 0, &comboSeen);
    char line[PROFILE_LINE_SIZE];
    // Whether a section has lines (one too long counts; ReadSection logs it).
    auto hasLines = [&](const char* name) {
        return ProfileFirstLine(profile, name, line) || ProfileSkipLongLine(profile, line);
    };
    if (!hasLines("ToolBar")) return;
    for (int i = 0; i < TOOLBAR_DEF_ROOM; i++) FreeBarDefinition(&ToolBarDefs[i]);
    // A search box in the status section does not use up the tool bar's one; from here the flag is
    // shared by all four tool bar sections.
    comboSeen = 0;
    int count = 0;
    static const char* const sections[] = {"ToolBar", "ToolBar2", "ToolBar3", "ToolBar4"};
    for (int n = 0; n < 4; n++) {
        if (n > 0) {
            // The first section without lines ends the rows, so ToolBar3 is not read when ToolBar2
            // is missing.
            if (!hasLines(sections[n])) break;
            ToolBarRowCount = n + 1;
            // Taken before the section is read: 12 items in ToolBar and 5 in ToolBar2 give starts
            // 0 and 12, and 17 for ToolBar3.
            ToolBarRowStart[n] = int16_t(count);
        }
        if (ReadSection(profile, sections[n], fileName, ToolBarDefs, &count, TOOLBAR_DEF_MAX, 1, &comboSeen) < 0)
            break;
    }
}

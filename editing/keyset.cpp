// The key-definition editor.  The dialogs work on copies of both binding
// tables (every string a row owns duplicated), so that the live tables stay
// as they are until OK; "保存終了" also rewrites the [Key] section of the
// key-definition file.  The writer builds the whole file before it writes
// anything and refuses rather than cut: a key file the reader would not
// open whole, or a line it would not read whole, is never written.
#include "editing/keyset.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/wstr.h"
#include "editing/commands.h"
#include "editing/keymacro.h"
#include "editing/keys.h"
#include "editing/keyset.rh"
#include "editing/menustate.h"
#include "textstore/dialogrun.h"
#include "textstore/errorlog.h"
#include "textstore/msgbox.h"
#include "textstore/profile.h"
#include "textstore/scratch.h"
#include "textstore/winutil.h"

#include "display/services.h"
#include "macrohost/services.h"
#include "shell/services.h"

[[maybe_unused]] static const char Version[] = "@(#)keyset.cpp version=2";

// Maps a line of the command list box to its row in CommandTable. FillCategoryCommands fills it
// and SelectedCommandRow reads it back, so AllocKeySetBuffers has to run before a dialog uses
// those controls; while this is null the list stays empty and no row can be selected.
int16_t* KeySetCommandRows;
char* ButtonIconText;
char* ButtonToolTipText;
char* ButtonMacroText;

// Looks the name up with an exact, case-sensitive compare; the first-letter test just spares most
// strcmp calls. The result 0 stands for a null, empty or unknown name, so callers must treat 0 as
// no key.
uint16_t KeyNameToVk(const char* name)
{
    if (!name || !*name) return 0;
    for (const KeyName* k = KeyNameTable; k->Name[0]; k++)
        if (k->Name[0] == name[0] && strcmp(k->Name, name) == 0) return k->VirtualKey;
    return 0;
}

// All four buffers exist afterwards or none does: one failed calloc releases the others. Earlier
// buffers are freed first, so a second call does not leak, but pointers taken from the first call
// are then dead.
int AllocKeySetBuffers()
{
    FreeKeySetBuffers();
    KeySetCommandRows = static_cast<int16_t*>(calloc(KEYSET_ROW_TABLE_SIZE, sizeof(int16_t)));
    ButtonIconText = static_cast<char*>(calloc(BUTTON_ICON_TEXT_SIZE, 1));
    ButtonToolTipText = static_cast<char*>(calloc(BUTTON_TOOLTIP_SIZE, 1));
    ButtonMacroText = static_cast<char*>(calloc(BUTTON_MACRO_SIZE, 1));
    if (KeySetCommandRows && ButtonIconText && ButtonToolTipText && ButtonMacroText) return 1;
    LOG_ERROR0();
    FreeKeySetBuffers();
    return 0;
}

// The pointers go back to null after the free, which lets this run twice in a row and lets the
// row-table users see that the table is gone.
void FreeKeySetBuffers()
{
    free(KeySetCommandRows);
    free(ButtonIconText);
    free(ButtonToolTipText);
    free(ButtonMacroText);
    KeySetCommandRows = nullptr;
    ButtonIconText = ButtonToolTipText = ButtonMacroText = nullptr;
}

// ---------------------------------------------------------------------------
// Row tables

static int CountKeys(const KeyBinding* t)
{
    // A zero Key ends the table, so the count is found by walking it. A null table counts as
    // empty, which the append and delete functions rely on when they call this before testing the
    // pointer.
    int n = 0;
    while (t && t[n].Key) n++;
    return n;
}

static int CountChars(const CharKeyBinding* t)
{
    int n = 0;
    while (t && t[n].First) n++;
    return n;
}

// Takes over the strings the row points to when it returns 1; on 0 they still belong to the
// caller, who has to free them. The table must have room for MAX_KEY_BINDINGS rows, since the new
// end row is written behind the added one.
int AppendKeyBinding(KeyBinding* table, const KeyBinding& row)
{
    int n = CountKeys(table);
    // With 1023 rows in use the append is refused. The last accepted append finds 1022 rows,
    // writes row 1022 and puts the end row at 1023.
    if (!table || n >= MAX_KEY_BINDINGS - 1) return 0;
    table[n] = row;
    table[n + 1] = KeyBinding{};
    return 1;
}

// Same contract as AppendKeyBinding, including who owns the strings after a refusal; here the end
// of the table is a zero First.
int AppendCharBinding(CharKeyBinding* table, const CharKeyBinding& row)
{
    int n = CountChars(table);
    if (!table || n >= MAX_KEY_BINDINGS - 1) return 0;
    table[n] = row;
    table[n + 1] = CharKeyBinding{};
    return 1;
}

// Closes the gap but frees nothing: the caller first releases the row's strings with
// FreeKeyBindingRowStrings, as the pointers are overwritten here. An index outside the rows in use
// is ignored.
void DeleteKeyBinding(KeyBinding* table, int index)
{
    int n = CountKeys(table);
    if (index < 0 || index >= n) return;
    // The n - index rows moved include the end row, so the table stays terminated. With 5 rows and
    // index 2, rows 3 and 4 and the end row 5 move down by one.
    memmove(table + index, table + index + 1, sizeof(KeyBinding) * size_t(n - index));
}

// Works like DeleteKeyBinding: free the row's strings beforehand, and the end row moves down with
// the rest.
void DeleteCharBinding(CharKeyBinding* table, int index)
{
    int n = CountChars(table);
    if (index < 0 || index >= n) return;
    memmove(table + index, table + index + 1, sizeof(CharKeyBinding) * size_t(n - index));
}

// Returns null both for a null text and when memory runs out. A caller that must tell the two
// apart compares with the source pointer, as CopyLiveTables does.
static char* CopyText(const char* text)
{
    if (!text) return nullptr;
    size_t n = strlen(text);
    char* copy = static_cast<char*>(malloc(n + 1));
    if (!copy) {
        LOG_ERROR0();
        return nullptr;
    }
    memcpy(copy, text, n + 1);
    return copy;
}

// ---------------------------------------------------------------------------
// Binding line texts

static void ModifierColumns(uint16_t bits, char* out)
{
    // Scroll bindings show the word in place of the three letters, and Shift, Ctrl and Alt bits
    // are not looked at. Otherwise the prefix is four characters wide with a blank for each
    // missing modifier: Ctrl+Alt gives " CA ".
    if (bits & KEY_SCROLL) {
        strcpy(out, "SCROLL ");
        return;
    }
    snprintf(out, 8, "%c%c%c ", (bits & KEY_SHIFT) ? 'S' : ' ', (bits & KEY_CTRL) ? 'C' : ' ',
             (bits & KEY_ALT) ? 'A' : ' ');
}

// Adds the action to a line that already holds the modifiers and the key. out must have 512 bytes,
// because the room passed to snprintf is counted from that size. A row below 0 with no kind bit
// leaves just the blank padding.
static void AppendAction(char* out, uint16_t kind, const KeyTarget& target, int row)
{
    size_t n = strlen(out);
    // Twenty blanks after the key guarantee that columns up to 18 are filled whatever the key's
    // length. "SC  F5" has 6 characters, is padded to 26, and the action then overwrites it from
    // column 18 on. A key text longer than 18 bytes loses its tail.
    memset(out + n, ' ', 20);
    out[n + 20] = 0;
    char* at = out + 18;
    const int room = 512 - 18;
    if (kind & KEY_KIND_STRING) snprintf(at, room, "\"%s\"", target.Text ? target.Text : "");
    else if (kind & KEY_KIND_KEY_MACRO) snprintf(at, room, "キーマクロ %s", target.Text ? target.Text : "");
    else if (kind & KEY_KIND_MACRO) snprintf(at, room, "マクロ %s", target.Text ? target.Text : "");
    else if (row >= 0) {
        const char* description = CommandDescriptionFromRow(row);
        snprintf(at, room, "%-22s %s", CommandNameFromRow(row), description[0] ? description : "使用不可");
    }
}

// out must hold 512 bytes, the size AppendAction counts with. FillBindingList and AfterEdit both
// build their lines here, and the match by text after a refill depends on the two results being
// equal.
char* VkBindingText(const KeyBinding* b, char* out)
{
    ModifierColumns(b->Key, out);
    unsigned vk = b->Key & KEY_CODE_MASK;
    static const char* const ARROWS[] = {"←", "↑", "→", "↓"};
    char name[64];
    // The two page codes get fixed names for scroll bindings, while the four arrow codes 0x25 to
    // 0x28 become arrow signs with or without the scroll bit. Other codes take their name from
    // GetKeyName.
    if ((b->Key & KEY_SCROLL) && vk == 0x21) strcpy(name, "PAGEUP");
    else if ((b->Key & KEY_SCROLL) && vk == 0x22) strcpy(name, "PAGEDOWN");
    else if (vk >= 0x25 && vk <= 0x28) strcpy(name, ARROWS[vk - 0x25]);
    else GetKeyName(vk, name, sizeof name);
    strcat(out, name);
    AppendAction(out, b->Key & KEY_KIND_MASK, b->Target, b->Row);
    return out;
}

static int LowerAscii(int c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

// Letters are stored in upper case and shown in lower case. A zero Second is left out, so a
// one-key binding shows a single character. out needs 512 bytes here too.
char* CharBindingText(const CharKeyBinding* b, char* out)
{
    ModifierColumns(b->Modifiers & KEY_MODIFIERS, out);
    size_t n = strlen(out);
    out[n++] = char(LowerAscii(b->First));
    if (b->Second) out[n++] = char(LowerAscii(b->Second));
    out[n] = 0;
    AppendAction(out, b->Modifiers & KEY_KIND_MASK, b->Target, b->Row);
    return out;
}

// ---------------------------------------------------------------------------
// The menu-place map

namespace {

// Command ids index the map directly. PlaceableId admits odd ids from 1001 to 4999, so 5000 bytes
// cover the highest one; widening that range means enlarging this as well.
constexpr int PLACE_MAP_SIZE = 5000;
constexpr uint8_t PLACE_POPUP = 0x80, PLACE_TOOL = 0x40, PLACE_STATUS = 0x20, PLACE_MENU_MASK = 0x1F;
// By command id: bits 0-4 the menu-bar menu, 0x80 popup, 0x40 tool bar, 0x20 status bar.
uint8_t* MenuPlaceMap;

bool PlaceableId(int id) { return id >= 1001 && id <= 4999 && (id & 1); }

// Descends through submenus and marks each placeable command with bits. Popup items keep the menu
// they hang under, because bits is handed down unchanged. The depth limit of 8 ends the recursion
// for very deep menus.
void WalkMenu(HMENU menu, uint8_t bits, bool isPosition, int depth)
{
    if (!menu || depth > 8) return;
    int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; i++) {
        HMENU sub = GetSubMenu(menu, i);
        if (sub) {
            WalkMenu(sub, bits, isPosition, depth + 1);
            continue;
        }
        int id = int(GetMenuItemID(menu, i));
        if (!PlaceableId(id)) continue;
        // A menu-bar number replaces the earlier one, since two numbers ORed together would name a
        // third menu: 1 | 2 would read as menu 3. A command found in several menus therefore keeps
        // the last. The popup flag is a single bit and can simply be ORed in.
        if (isPosition) MenuPlaceMap[id] = uint8_t((MenuPlaceMap[id] & ~PLACE_MENU_MASK) | bits);
        else MenuPlaceMap[id] |= bits;
    }
}

}  // namespace

// Fills the map from the menu bar, the popup menu and both bars as they stand now; later changes
// to them are not seen until the next call. Without a tool bar or a status bar window it returns
// early and leaves the map as it was.
void BuildMenuPlaceMap()
{
    if (!ToolBarWindow || !StatusBarWindow) return;
    if (!MenuPlaceMap) MenuPlaceMap = static_cast<uint8_t*>(calloc(PLACE_MAP_SIZE, 1));
    if (!MenuPlaceMap) {
        LOG_ERROR0();
        return;
    }
    memset(MenuPlaceMap, 0, PLACE_MAP_SIZE);
    HMENU bar = FrameWindow ? GetMenu(FrameWindow) : HMENU(0);
    if (bar) {
        // While an MDI child is maximized, Windows puts the child's system menu at position 0 of
        // the frame's menu bar. Counting from item 1 then keeps the menu numbers the same as when
        // the child is not maximized.
        int first = ActiveDocumentWindow && IsZoomed(ActiveDocumentWindow) ? 1 : 0;
        int count = GetMenuItemCount(bar);
        for (int i = first, position = 1; i < count; i++) {
            HMENU sub = GetSubMenu(bar, i);
            // Bar items without a submenu do not use up a number, so position counts the drop-down
            // menus and not the items.
            if (!sub) continue;
            WalkMenu(sub, uint8_t(position & PLACE_MENU_MASK), true, 0);
            position++;
        }
    }
    WalkMenu(GetPopupMenuHandle(), PLACE_POPUP, false, 0);
    for (int ofToolBar = 1; ofToolBar >= 0; ofToolBar--)
        for (int i = 0;; i++) {
            int id = BarItemCommandId(ofToolBar, i);
            // A negative id marks the end of the bar's items. Ids that are merely not placeable
            // are passed over and do not end the loop.
            if (id < 0) break;
            if (PlaceableId(id)) MenuPlaceMap[id] |= ofToolBar ? PLACE_TOOL : PLACE_STATUS;
        }
}

uint8_t MenuPlaceOf(int id) { return MenuPlaceMap && PlaceableId(id) ? MenuPlaceMap[id] : 0; }

// Appends to text, which must already be a terminated string with 32 more bytes free. Bits 0xC3
// give "<MenuBar3><Popup><Tool>"; with no bits set the text stays untouched.
void MenuPlaceText(int id, char* text)
{
    uint8_t bits = MenuPlaceOf(id);
    if (!bits) return;
    if (bits & PLACE_MENU_MASK) sprintf(text + strlen(text), "<MenuBar%d>", bits & PLACE_MENU_MASK);
    if (bits & PLACE_POPUP) strcat(text, "<Popup>");
    if (bits & PLACE_TOOL) strcat(text, "<Tool>");
    if (bits & PLACE_STATUS) strcat(text, "<Status>");
}

void FreeMenuPlaceMap()
{
    free(MenuPlaceMap);
    MenuPlaceMap = nullptr;
}

// ---------------------------------------------------------------------------
// The [Key] writer

// Appends text with every double quote doubled; false when it does not fit.
static bool PutQuoted(char* out, int size, int* n, const char* text)
{
    for (const char* p = text ? text : ""; *p; p++) {
        int need = *p == '"' ? 2 : 1;
        // Using >= keeps one byte free for the terminator that FormatKeyFileLine writes last. A
        // quote and its double are tested together, so a pair is not split: the text a"b takes 4
        // bytes. On false, the part already copied stays in out and the caller has to drop the
        // line.
        if (*n + need >= size) return false;
        out[(*n)++] = *p;
        if (*p == '"') out[(*n)++] = '"';
    }
    return true;
}

// Appends without a terminator and advances *n. After a success *n is below size, which is what
// lets the final out[n] = 0 stay inside the buffer. A text that does not fit is not copied in
// part.
static bool Put(char* out, int size, int* n, const char* text)
{
    size_t length = strlen(text);
    if (*n + int(length) >= size) return false;
    memcpy(out + *n, text, length);
    *n += int(length);
    return true;
}

// Builds one line of the [Key] section from either a vk row or a ch row; if both are given, vk
// decides. Returns the length with CR LF but without the terminator, or -1 when the line does not
// fit or there is no row. EditLineLength uses it too, so the dialogs measure the same line that is
// later written.
int FormatKeyFileLine(char* out, int size, const KeyBinding* vk, const CharKeyBinding* ch)
{
    if (!out || size < 4 || (!vk && !ch)) return -1;
    uint16_t bits = vk ? vk->Key : ch->Modifiers;
    char modifiers[32] = "";
    // Scroll bindings are written with SCROLL alone. Each word carries a leading blank, and the
    // first one is skipped through modifiers + 1 below.
    if (bits & KEY_SCROLL) strcpy(modifiers, " SCROLL");
    else {
        if (bits & KEY_SHIFT) strcat(modifiers, " SHIFT");
        if (bits & KEY_CTRL) strcat(modifiers, " CTRL");
        if (bits & KEY_ALT) strcat(modifiers, " ALT");
    }
    int n = 0;
    out[0] = 0;
    bool ok = Put(out, size, &n, modifiers[0] ? modifiers + 1 : "");
    // Lines up the key at column 16 for tabs of 8. "SHIFT" has 5 characters and needs two tabs,
    // "SHIFT CTRL" has 10 and needs one. From here on ok carries a failure to the end, since each
    // later Put is skipped once one has failed.
    ok = ok && Put(out, size, &n, n >= 8 ? "\t" : "\t\t");
    char key[16] = "";
    if (ch) {
        key[0] = char(LowerAscii(ch->First));
        // For a one-key binding Second is 0, which ends the string after the first character.
        key[1] = char(LowerAscii(ch->Second));
        key[2] = 0;
    } else {
        for (const KeyName* k = KeyNameTable; k->Name[0]; k++)
            if (k->VirtualKey == (vk->Key & KEY_CODE_MASK)) {
                strcpy(key, k->Name);
                break;
            }
    }
    ok = ok && Put(out, size, &n, key) && Put(out, size, &n, "\t= ");
    uint16_t kind = bits & KEY_KIND_MASK;
    const KeyTarget& target = vk ? vk->Target : ch->Target;
    int row = vk ? vk->Row : ch->Row;
    // The kind decides the mark before the text: quotes for a string, # for a key macro, $ for a
    // macro. A command is written by its name and not by its row number. A row below 0 with no
    // kind writes nothing after the equals sign, which is how AcceptKey measures a line whose
    // action is not chosen yet.
    if (kind & KEY_KIND_STRING)
        ok = ok && Put(out, size, &n, "\"") && PutQuoted(out, size, &n, target.Text) && Put(out, size, &n, "\"");
    else if (kind & KEY_KIND_KEY_MACRO) ok = ok && Put(out, size, &n, "#") && Put(out, size, &n, target.Text ? target.Text : "");
    else if (kind & KEY_KIND_MACRO) ok = ok && Put(out, size, &n, "$") && Put(out, size, &n, target.Text ? target.Text : "");
    else if (row >= 0) ok = ok && Put(out, size, &n, CommandNameFromRow(row));
    // The function-key label follows as a second quoted text. Character rows have no such field,
    // so it can appear for named keys alone.
    if (vk && vk->Argument && vk->Argument[0])
        ok = ok && Put(out, size, &n, "\t\"") && PutQuoted(out, size, &n, vk->Argument) && Put(out, size, &n, "\"");
    ok = ok && Put(out, size, &n, "\r\n");
    if (!ok) return -1;
    out[n] = 0;
    return n;
}

static bool HeaderMatches(const char* line, size_t length, const char* const* headers, int count)
{
    size_t i = 0;
    while (i < length && (line[i] == ' ' || line[i] == '\t')) i++;
    for (int h = 0; h < count; h++) {
        size_t k = strlen(headers[h]);
        // The line is not terminated at its end, so the remaining length is tested before the
        // compare. Just the beginning has to match, without regard to case: "  [key] ; notes"
        // matches the header "[KEY]".
        if (length - i >= k && strncasecmp(line + i, headers[h], k) == 0) return true;
    }
    return false;
}

// A line opens a section when its first character after blanks and tabs is '['. CopyKeyFileWithout
// asks this first, so a line inside a section cannot switch the dropping on or off.
static bool StartsSection(const char* line, size_t length)
{
    size_t i = 0;
    while (i < length && (line[i] == ' ' || line[i] == '\t')) i++;
    return i < length && line[i] == '[';
}

// Copies the file into out without the sections named in headers and returns the number of bytes,
// or -1 on any failure. out is not terminated. A file that cannot be opened also gives -1, so
// WriteKeySection needs an existing key file and does not create one.
long CopyKeyFileWithout(const char* path, const char* const* headers, int count, char* out, size_t size)
{
    if (!path || !path[0] || !out) return -1;
    HFILE file = _lopen(path, OF_READ);
    if (file == HFILE_ERROR) {
        LOG_ERROR("%s", path);
        return -1;
    }
    LONG length = _llseek(file, 0, FILE_END);
    // The length is taken by seeking to the end, so the position has to go back to 0 before the
    // read. A file above KEY_FILE_MAX is refused whole; copying a part of it would drop the rest
    // when the file is replaced.
    if (length < 0 || size_t(length) > KEY_FILE_MAX || _llseek(file, 0, FILE_BEGIN) != 0) {
        _lclose(file);
        return -1;
    }
    char* image = static_cast<char*>(malloc(size_t(length) + 1));
    if (!image) {
        _lclose(file);
        LOG_ERROR0();
        return -1;
    }
    UINT got = length ? _lread(file, image, UINT(length)) : 0;
    _lclose(file);
    // A short read and a failed one both end here, because the error value of _lread does not
    // equal a length that passed the test above.
    if (got != UINT(length)) {
        free(image);
        return -1;
    }
    size_t n = 0;
    // Lines before the first section header are kept. Each header sets the flag anew, so repeated
    // sections of the same name are dropped wherever they stand, together with the comments inside
    // them.
    bool dropping = false;
    for (LONG at = 0; at < length;) {
        LONG end = at;
        while (end < length && image[end] != '\n') end++;
        if (end < length) end++;  // the LF belongs to the line
        const char* line = image + at;
        size_t lineLength = size_t(end - at);
        if (StartsSection(line, lineLength)) dropping = HeaderMatches(line, lineLength, headers, count);
        if (!dropping) {
            // Two bytes stay in reserve for the line end that may have to be added after the loop.
            if (n + lineLength + 2 > size) {
                free(image);
                return -1;
            }
            memcpy(out + n, line, lineLength);
            n += lineLength;
        }
        at = end;
    }
    free(image);
    // A last line without LF gets one, so that the header WriteKeySection appends starts on a line
    // of its own. For example "[Key]", "A" and "[Font]", "B" with no final line end becomes
    // "[Font]", "B" with CR LF after the B.
    if (n && out[n - 1] != '\n') {
        if (n + 2 > size) return -1;
        out[n++] = '\r';
        out[n++] = '\n';
    }
    return long(n);
}

// Keeps the other sections of the file, drops the old [Key] sections and puts a new one at the
// end, the named keys first and the character keys after them. The file is replaced in one call
// once the whole image is ready, so a failure before that leaves it untouched. Returns 0 without a
// path or on any failure.
static int WriteKeySection(const KeyBinding* keys, const CharKeyBinding* chars)
{
    if (!KeyFilePath[0]) return 0;
    const size_t room = KEY_FILE_MAX + 1024;
    char* image = static_cast<char*>(malloc(room));
    if (!image) {
        LOG_ERROR0();
        return 0;
    }
    static const char* const KEY_HEADER[] = {"[KEY]"};
    long n = CopyKeyFileWithout(KeyFilePath, KEY_HEADER, 1, image, room);
    bool ok = n >= 0;
    // Once ok is false further appends do nothing, which also covers n being -1 after a failed
    // copy: the test on ok comes first, so n is not converted to a huge size. The limit is
    // KEY_FILE_MAX and not room, so that CopyKeyFileWithout accepts the result at the next save.
    auto append = [&](const char* text, int length) {
        if (!ok || size_t(n) + size_t(length) > KEY_FILE_MAX) {
            ok = false;
            return;
        }
        memcpy(image + n, text, size_t(length));
        n += length;
    };
    append("[Key]\r\n", 7);
    char line[1024];
    for (int i = 0; ok && keys && keys[i].Key; i++) {
        int length = FormatKeyFileLine(line, sizeof line, &keys[i], nullptr);
        // A line that does not fit stops the save altogether. The -1 of a failed format also goes
        // through this test, as nothing else here looks at it.
        if (!KeyLineFits(length)) ok = false;
        else append(line, length);
    }
    for (int i = 0; ok && chars && chars[i].First; i++) {
        int length = FormatKeyFileLine(line, sizeof line, nullptr, &chars[i]);
        if (!KeyLineFits(length)) ok = false;
        else append(line, length);
    }
    if (ok && !ReplaceFileWithBackup(KeyFilePath, image, size_t(n))) {
        LOG_ERROR("%s", KeyFilePath);
        ok = false;
    }
    free(image);
    return ok ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Categories and the shared controls

namespace {

// Flag is one bit of a command's category flags; the last entry has 0 and stands for the commands
// that match no other entry. The index in this array is also the line in the category list box, so
// the order here is the order on the screen.
struct Category {
    uint16_t Flag;
    const char* Name;
};
constexpr Category CATEGORIES[CATEGORY_COUNT] = {
    {0x0004, "ファイル"},      {0x0010, "ブロック"},   {0x0002, "削除"},
    {0x0008, "検索/ﾀｸﾞｼﾞｬﾝﾌﾟ"}, {0x0040, "文字入力/undo"}, {0x0001, "移動"},
    {0x4000, "モード設定"},    {0x8000, "一覧"},       {0x1000, "ｺﾏﾝﾄﾞ/ﾒﾆｭｰ"},
    {0x0020, "ウィンドウ"},    {0x2000, "ヘルプ"},     {0x0000, "その他"},
};
constexpr int OTHER_CATEGORY = CATEGORY_COUNT - 1;
// The assertion below repeats the flags as literals and does not read the table. A new category
// therefore needs its entry, its bit in this mask and its term in the assertion; without the mask
// bit its commands would be listed under the last entry as well.
constexpr uint16_t NAMED_CATEGORY_BITS = 0xF07F;
static_assert((0x0004 | 0x0010 | 0x0002 | 0x0008 | 0x0040 | 0x0001 | 0x4000 | 0x8000 | 0x1000 | 0x0020 | 0x2000) ==
              NAMED_CATEGORY_BITS);

int KeyBindingEdit = 1;  // 0 while the tool-bar button dialog uses the controls
int EditedRow = -1;      // the command row the controls started from

}  // namespace

const char* CategoryName(int index) { return index >= 0 && index < CATEGORY_COUNT ? CATEGORIES[index].Name : ""; }

// A command with no named category bit (Font carries only 0x0080) is
// listed under "その他", so that every command can be chosen.
bool CommandInCategory(int row, int category)
{
    if (row < 0 || row >= COMMAND_COUNT || category < 0 || category >= CATEGORY_COUNT) return false;
    uint16_t flags = CommandTable[row].Flags & CMD_CATEGORY_MASK;
    if (category == OTHER_CATEGORY) return (flags & NAMED_CATEGORY_BITS) == 0;
    return (flags & CATEGORIES[category].Flag) != 0;
}

// Picks the category the dialog opens with. An exact match is tried first, so a command with a
// single category bit lands in its own; with several bits the first table entry sharing one wins.
// Flags 0x0005 match nothing exactly and give index 0, because 0x0004 comes before 0x0001 in the
// table. A row out of range gives 0.
int CategoryOfRow(int row)
{
    if (row < 0 || row >= COMMAND_COUNT) return 0;
    uint16_t flags = CommandTable[row].Flags & CMD_CATEGORY_MASK;
    for (int c = 0; c < OTHER_CATEGORY; c++)
        if (flags == CATEGORIES[c].Flag) return c;
    for (int c = 0; c < CATEGORY_COUNT; c++)
        if (CommandInCategory(row, c)) return c;
    return OTHER_CATEGORY;
}

void SetKeyBindingEdit(int on) { KeyBindingEdit = on ? 1 : 0; }

// Turns the selected list line into a command row, or -1 when nothing is selected or the row table
// is missing. The translation holds as long as the list box keeps its lines in the order
// FillCategoryCommands added them.
int SelectedCommandRow(HWND dialog)
{
    HWND list = GetDlgItem(dialog, IDC_KEYSET_COMMANDS);
    int index = int(SendMessage(list, LB_GETCURSEL, 0, 0));
    int count = int(SendMessage(list, LB_GETCOUNT, 0, 0));
    if (index < 0 || index >= count || index >= KEYSET_ROW_TABLE_SIZE || !KeySetCommandRows) return -1;
    return KeySetCommandRows[index];
}

static void ShowCommandKeys(HWND dialog, int row)
{
    char text[512] = "";
    if (row >= 0) {
        // The limit of 88 means up to 152 bytes for the key names, and the menu places add at most
        // 32 more, well within the 512 bytes. MenuPlaceText appends, so it has to come second.
        CommandKeysForRow(row, text, 88);
        MenuPlaceText(CommandTable[row].Id, text);
    }
    SetDlgItemText(dialog, IDC_KEYSET_KEYS, text);
}

// Rebuilds the command list for the category selected at this moment and selects row if it belongs
// there. The category list must therefore have its selection before the call. KeySetCommandRows is
// rewritten line by line in step with the list box.
void FillCategoryCommands(HWND dialog, int row)
{
    HWND list = GetDlgItem(dialog, IDC_KEYSET_COMMANDS);
    int category = int(SendMessage(GetDlgItem(dialog, IDC_KEYSET_CATEGORY), LB_GETCURSEL, 0, 0));
    // Redrawing is off while the list is rebuilt, which avoids flicker; it has to be turned on
    // again and the list invalidated, or the new lines would not show.
    SendMessage(list, WM_SETREDRAW, FALSE, 0);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    int lines = 0, selected = -1;
    for (int r = 0; r < COMMAND_COUNT && lines < KEYSET_ROW_TABLE_SIZE && KeySetCommandRows; r++) {
        if (!CommandInCategory(r, category)) continue;
        char line[128];
        snprintf(line, sizeof line, "%-22s%s", CommandNameFromRow(r), CommandDescriptionFromRow(r));
        SendMessage(list, LB_ADDSTRING, 0, LPARAM(line));
        KeySetCommandRows[lines] = int16_t(r);
        if (r == row) selected = lines;
        lines++;
    }
    // With selected still -1 this clears the selection, and the line with the keys is emptied as
    // well.
    SendMessage(list, LB_SETCURSEL, WPARAM(selected), 0);
    SendMessage(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
    ShowCommandKeys(dialog, selected >= 0 ? row : -1);
}

// Sets up the shared controls from a binding: row for a command, or kind and text for the others.
// Despite the name the categories are a list box. A kind other than command sets EditedRow to -1,
// so that the first category opens with no command selected.
void InitCategoryCombo(HWND dialog, int row, uint16_t kind, const char* text)
{
    EditedRow = kind ? -1 : row;
    HWND categories = GetDlgItem(dialog, IDC_KEYSET_CATEGORY);
    SendMessage(categories, LB_RESETCONTENT, 0, 0);
    for (const Category& c : CATEGORIES) SendMessage(categories, LB_ADDSTRING, 0, LPARAM(c.Name));
    // The selection has to be set before FillCategoryCommands, which reads the category back from
    // the control.
    SendMessage(categories, LB_SETCURSEL, WPARAM(CategoryOfRow(EditedRow)), 0);
    FillCategoryCommands(dialog, EditedRow);
    int button = IDC_KEYSET_KIND_COMMAND;
    if (kind & KEY_KIND_STRING) button = IDC_KEYSET_KIND_STRING;
    else if (kind & KEY_KIND_KEY_MACRO) button = IDC_KEYSET_KIND_KEYMACRO;
    else if (kind & KEY_KIND_MACRO) button = IDC_KEYSET_KIND_MACRO;
    // CheckRadioButton clears the whole id range from the command button to the macro button, so
    // the four kind buttons need ids within it.
    CheckRadioButton(dialog, IDC_KEYSET_KIND_COMMAND, IDC_KEYSET_KIND_MACRO, button);
    SendDlgItemMessage(dialog, IDC_KEYSET_TEXT, EM_LIMITTEXT, 128, 0);
    char shown[300] = "";
    if (kind && text) {
        // A tab of a string shows as the two characters \t.
        size_t n = 0;
        // Each turn may write two characters, and the terminator needs one more; n + 3 < 300
        // leaves room for both.
        for (const char* p = text; *p && n + 3 < sizeof shown; p++) {
            if (*p == '\t' && (kind & KEY_KIND_STRING)) {
                shown[n++] = '\\';
                shown[n++] = 't';
            } else {
                shown[n++] = *p;
            }
        }
        shown[n] = 0;
    }
    SetDlgItemText(dialog, IDC_KEYSET_TEXT, shown);
}

// Returning to a category that contains the command being edited selects that command again; in
// other categories nothing is selected until the user picks a line.
void OnCategoryChanged(HWND dialog)
{
    int category = int(SendMessage(GetDlgItem(dialog, IDC_KEYSET_CATEGORY), LB_GETCURSEL, 0, 0));
    FillCategoryCommands(dialog, CommandInCategory(EditedRow, category) ? EditedRow : -1);
}

void OnCommandSelected(HWND dialog) { ShowCommandKeys(dialog, SelectedCommandRow(dialog)); }

static void ShowItem(HWND dialog, int id, bool show)
{
    if (HWND w = GetDlgItem(dialog, id)) ShowWindow(w, show ? SW_SHOW : SW_HIDE);
}

// Shows the controls that belong to the checked kind and hides the others. The one text field
// serves macros, key macros and strings alike, so what is typed stays when switching between them.
// With forToolBar set, the key macro and string buttons are ignored.
void ShowKindControls(HWND dialog, int forToolBar)
{
    bool command = IsDlgButtonChecked(dialog, IDC_KEYSET_KIND_COMMAND) == BST_CHECKED;
    bool macro = IsDlgButtonChecked(dialog, IDC_KEYSET_KIND_MACRO) == BST_CHECKED;
    bool keyMacro = !forToolBar && IsDlgButtonChecked(dialog, IDC_KEYSET_KIND_KEYMACRO) == BST_CHECKED;
    bool string = !forToolBar && IsDlgButtonChecked(dialog, IDC_KEYSET_KIND_STRING) == BST_CHECKED;
    for (int id : {IDC_KEYSET_CATEGORY, IDC_KEYSET_COMMANDS, IDC_KEYSET_KEYS, IDC_KEYSET_CATEGORY_LABEL,
                   IDC_KEYSET_COMMANDS_LABEL})
        ShowItem(dialog, id, command);
    ShowItem(dialog, IDC_KEYSET_TEXT, macro || keyMacro || string);
    ShowItem(dialog, IDC_KEYSET_BROWSE_MACRO, macro);
    ShowItem(dialog, IDC_KEYSET_BROWSE_KEYMACRO, keyMacro);
    ShowItem(dialog, IDC_KEYSET_ESCAPES, string);
}

const char* KeySetHelpText(const HelpTextEntry* table, int id)
{
    for (const HelpTextEntry* e = table; e && e->Id; e++)
        if (e->Id == id) return e->Text;
    return "";
}

// Called on each idle message, so it writes the help line only when the focus has moved since the
// last call. remembered belongs to one dialog and is set to 0 when that dialog opens, which makes
// the first focused control show its help.
void ShowFocusHelp(HWND dialog, HWND* remembered, const char* (*textOf)(HWND, int))
{
    HWND before = *remembered;
    int id = GetNewFocusId(dialog, remembered);
    if (*remembered == before) return;
    SetDlgItemText(dialog, IDC_DIALOG_STATUSBAR, id ? textOf(dialog, id) : "");
}

// ---------------------------------------------------------------------------
// The editor's state

namespace {

// The binding the dialogs are working on. FillEditFromIndex loads it, the key dialog changes the
// key part, and StoreEdit turns it into a row. The Old fields keep the key as loaded for the
// display of the previous key. Copying the struct copies the Text pointer and not the text, so
// just one of the copies may free it.
struct KeyEditState {
    int IsChar;
    uint16_t Flags;      // modifier and kind bits
    uint8_t Vk;
    uint8_t First, Second;
    int16_t Row;         // command row of a command binding
    char* Text;          // owned target text while the kind is not a command
    char Label[41];      // the function-key label of a named key
    int OldIsChar;
    uint16_t OldFlags;
    uint8_t OldVk, OldFirst, OldSecond;
    int Index;           // list index being edited, -1 adding
};

// Where the binding list stood before it was refilled. Text holds up to 34 bytes from the start of
// the selected line, by which FillBindingList finds the row again even if its index has changed.
struct ListPosition {
    int Top;
    int Selected;
    char Text[35];
};

// This state outlives a single dialog: AddBinding changes only a few fields, so the key dialog for
// a new binding opens with the values left by the previous edit.
KeyEditState Edit;
ListPosition Remembered;
KeyBinding* WorkKeys;
CharKeyBinding* WorkChars;
int Changed;
// One slot for each dialog: 0 the binding list, 1 the action, 2 the key. They can be open on top
// of each other, and a shared slot would mix up their focus tracking.
HWND FocusSeen[3];

void SetEditText(const char* text)
{
    free(Edit.Text);
    Edit.Text = text ? CopyText(text) : nullptr;
}

// Releases the strings first, since they are reached through the tables, and then the tables. The
// null pointers tell SaveKeyFile that no edit is in progress.
void FreeWorkTables()
{
    FreeKeyBindingStrings(WorkKeys);
    FreeCharBindingStrings(WorkChars);
    free(WorkKeys);
    free(WorkChars);
    WorkKeys = nullptr;
    WorkChars = nullptr;
}

// Makes the work tables with their own copies of the strings. On failure whatever was built is
// released and the live tables are unchanged.
bool CopyLiveTables()
{
    WorkKeys = static_cast<KeyBinding*>(calloc(KEY_TABLE_ROWS, sizeof(KeyBinding)));
    WorkChars = static_cast<CharKeyBinding*>(calloc(KEY_TABLE_ROWS, sizeof(CharKeyBinding)));
    if (!WorkKeys || !WorkChars || !KeyTable || !CharTable) {
        LOG_ERROR0();
        FreeWorkTables();
        return false;
    }
    bool ok = true;
    for (int i = 0; KeyTable[i].Key && i < KEY_TABLE_ROWS - 1; i++) {
        KeyBinding b = KeyTable[i];
        // The kind bits tell which member of the union is in use. A command row holds a handler
        // there, which must be copied as it is and not read as text.
        if (b.Key & KEY_KIND_MASK) {
            b.Target.Text = CopyText(KeyTable[i].Target.Text);
            // A null copy is an error only if the source was not null. The row is stored in either
            // case, so that FreeWorkTables finds the strings already copied.
            ok = ok && (b.Target.Text || !KeyTable[i].Target.Text);
        }
        b.Argument = CopyText(KeyTable[i].Argument);
        ok = ok && (b.Argument || !KeyTable[i].Argument);
        WorkKeys[i] = b;
    }
    // The loop stops one row short of the array's size, and calloc has zeroed the rest, so the
    // copy ends with a zero row without writing one.
    for (int i = 0; CharTable[i].First && i < KEY_TABLE_ROWS - 1; i++) {
        CharKeyBinding b = CharTable[i];
        if (b.Modifiers & KEY_KIND_MASK) {
            b.Target.Text = CopyText(CharTable[i].Target.Text);
            ok = ok && (b.Target.Text || !CharTable[i].Target.Text);
        }
        WorkChars[i] = b;
    }
    if (!ok) {
        FreeWorkTables();
        return false;
    }
    return true;
}

// Sorts a pair of tables as the live ones are sorted.
void SortTables(KeyBinding* keys, CharKeyBinding* chars)
{
    KeyBinding* liveKeys = KeyTable;
    CharKeyBinding* liveChars = CharTable;
    KeyTable = keys;
    CharTable = chars;
    SortKeyTables();
    KeyTable = liveKeys;
    CharTable = liveChars;
}

void Notice(const char* text) { MessageDialogPrintf("キー定義の設定", MD_OK | MD_ESCAPE | MD_ICON, 0, "%s", text); }

// Only Yes counts as consent; No and closing the box by Esc both give false.
bool Ask(const char* title, const char* text)
{
    return MessageDialogPrintf(title, MD_YES | MD_NO | MD_ESCAPE | MD_ICON, 0, "%s", text) == IDYES;
}

void FillEditFromIndex(int index)
{
    int vkCount = CountKeys(WorkKeys);
    Edit.Index = index;
    // Cleared up front, because a character row has no label and a named key may lack one; a label
    // from the previous edit would otherwise be stored with this key.
    Edit.Label[0] = 0;
    if (index < vkCount) {
        const KeyBinding& b = WorkKeys[index];
        Edit.IsChar = 0;
        Edit.Flags = uint16_t(b.Key & ~KEY_CODE_MASK);
        Edit.Vk = uint8_t(b.Key & KEY_CODE_MASK);
        Edit.Row = b.Row;
        SetEditText((b.Key & KEY_KIND_MASK) ? b.Target.Text : nullptr);
        if (b.Argument) StrCopyNDbcs(Edit.Label, b.Argument, sizeof Edit.Label);
    } else {
        const CharKeyBinding& b = WorkChars[index - vkCount];
        Edit.IsChar = 1;
        Edit.Flags = b.Modifiers;
        Edit.First = b.First;
        Edit.Second = b.Second;
        Edit.Row = b.Row;
        SetEditText((b.Modifiers & KEY_KIND_MASK) ? b.Target.Text : nullptr);
    }
    Edit.OldIsChar = Edit.IsChar;
    Edit.OldFlags = Edit.Flags;
    Edit.OldVk = Edit.Vk;
    Edit.OldFirst = Edit.First;
    Edit.OldSecond = Edit.Second;
}

// The key of the edit state (old or new) as dialog 282 shows it.
void EditKeyText(bool old, char* out)
{
    int isChar = old ? Edit.OldIsChar : Edit.IsChar;
    uint16_t flags = old ? Edit.OldFlags : Edit.Flags;
    if (isChar) {
        char modifiers[64];
        ModifierKeysText(flags & KEY_MODIFIERS, modifiers);
        uint8_t first = old ? Edit.OldFirst : Edit.First, second = old ? Edit.OldSecond : Edit.Second;
        // A missing second key is printed as a blank, since a zero byte would end the string
        // there. Unlike the binding list, this shows the letters as stored, in upper case.
        sprintf(out, "%s%c%c", modifiers, first, second ? second : ' ');
    } else {
        KeyText(uint16_t((old ? Edit.OldVk : Edit.Vk) | (flags & (KEY_MODIFIERS | KEY_SCROLL))), out);
    }
}

// The rows the edit state would make, for the length check.
int EditLineLength(uint16_t kind, const char* text, int row)
{
    char line[1024];
    KeyTarget target{};
    if (kind) target.Text = const_cast<char*>(text);
    if (Edit.IsChar) {
        CharKeyBinding b{Edit.First, Edit.Second, target, uint16_t((Edit.Flags & (KEY_MODIFIERS | KEY_SCROLL)) | kind),
                         int16_t(row)};
        return FormatKeyFileLine(line, sizeof line, nullptr, &b);
    }
    KeyBinding b{uint16_t(Edit.Vk | (Edit.Flags & (KEY_MODIFIERS | KEY_SCROLL)) | kind), target,
                 Edit.Label[0] ? Edit.Label : nullptr, int16_t(row)};
    return FormatKeyFileLine(line, sizeof line, &b, nullptr);
}

// Returns true when the line is refused, after telling the user. It runs before the edit is
// stored, so that a row too long for the key file does not get into the work tables and block a
// later save.
bool RefuseLongLine(uint16_t kind, const char* text, int row)
{
    if (KeyLineFits(EditLineLength(kind, text, row))) return false;
    Notice("キー定義の行が長すぎます\n文字列を短くしてください");
    return true;
}

// Stores the edit into the work tables; the list index of the row it made
// when it appended one, else -1.  kind and text (copied) or the command row.
int StoreEdit(uint16_t kind, const char* text, int row, int* appendedIndex)
{
    *appendedIndex = -1;
    KeyTarget target{};
    if (kind) {
        // The copy is made before any row is touched, so running out of memory here leaves the
        // work tables as they were.
        target.Text = CopyText(text);
        if (!target.Text) return 0;
    } else if (row >= 0) {
        target.Handler = CommandTable[row].Handler;
    }
    uint16_t modifiers = Edit.Flags & (KEY_MODIFIERS | KEY_SCROLL);
    auto makeChar = [&] { return CharKeyBinding{Edit.First, Edit.Second, target, uint16_t(modifiers | kind), int16_t(kind ? -1 : row)}; };
    auto makeKey = [&] {
        return KeyBinding{uint16_t(Edit.Vk | modifiers | kind), target, Edit.Label[0] ? CopyText(Edit.Label) : nullptr,
                          int16_t(kind ? -1 : row)};
    };
    int vkCount = CountKeys(WorkKeys);
    bool stored = false;
    // The second condition is true when the row's present table and the wanted kind of key
    // disagree. With 60 named keys and index 5, a change to a character key compares true with
    // false, so the row has to move.
    if (Edit.Index < 0 || (Edit.Index < vkCount) != !Edit.IsChar) {
        // A new row, or one that moves to the other table.
        if (Edit.IsChar) {
            stored = AppendCharBinding(WorkChars, makeChar());
        } else {
            KeyBinding b = makeKey();
            stored = AppendKeyBinding(WorkKeys, b);
            // The refused row stays with this function: its label is freed here and its target
            // text at the end.
            if (!stored) free(b.Argument);
        }
        // The old row goes after the new one is in place, so a full table refuses the move without
        // losing the binding. vkCount is still the count from before the append, which is the one
        // Edit.Index was measured against.
        if (stored && Edit.Index >= 0) {
            if (Edit.Index < vkCount) {
                FreeKeyBindingRowStrings(&WorkKeys[Edit.Index]);
                DeleteKeyBinding(WorkKeys, Edit.Index);
            } else {
                FreeCharBindingRowStrings(&WorkChars[Edit.Index - vkCount]);
                DeleteCharBinding(WorkChars, Edit.Index - vkCount);
            }
        }
        if (stored) {
            int keys = CountKeys(WorkKeys);
            *appendedIndex = Edit.IsChar ? keys + CountChars(WorkChars) - 1 : keys - 1;
        }
    } else if (Edit.Index < vkCount) {
        KeyBinding& b = WorkKeys[Edit.Index];
        // The row's strings are freed before it is overwritten. The new target text is already a
        // separate copy and the label comes from Edit, so neither depends on what is freed here.
        FreeKeyBindingRowStrings(&b);
        b = makeKey();
        stored = true;
    } else {
        CharKeyBinding& b = WorkChars[Edit.Index - vkCount];
        FreeCharBindingRowStrings(&b);
        b = makeChar();
        stored = true;
    }
    if (!stored && kind) free(target.Text);
    return stored ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Dialog 283: the key

const HelpTextEntry KEY_HELP[] = {
    {28300, "CTRL A や ALT Z など英数字キーに割り当てます"},
    {28301, "F1, Tab, → などの特殊キーに割り当てます"},
    {28305, "２文字まで入力できます"},
    {28309, "割り当てるｷｰを選択します。? がついているｷｰは現在のｷｰﾎﾞｰﾄﾞでは無効です"},
    {28310, "ﾌｧﾝｸｼｮﾝｷｰに表示する文字列。F1 などのﾌｧﾝｸｼｮﾝｷｰを選択しているときのみ有効"},
    {1, "設定を終了します"},
    {2, "変更した内容を無効にして終了します"},
    {0, nullptr},
};

constexpr int NAMED_KEY_COUNT = 54;
constexpr uint16_t SCROLL_ENTRIES[6] = {0x0826, 0x0828, 0x0825, 0x0827, 0x0821, 0x0822};
constexpr const char* SCROLL_ENTRY_NAMES[6] = {"scroll ↑", "scroll ↓", "scroll ←", "scroll →", "scroll pageup ",
                                               "scroll pagedown"};

const char* KeyHelpOf(HWND, int id) { return KeySetHelpText(KEY_HELP, id); }

void EnableKeySides(HWND dialog)
{
    bool chars = IsDlgButtonChecked(dialog, IDC_KEYSET_CHAR_SIDE) == BST_CHECKED;
    for (int id : {IDC_KEYSET_CHAR_CTRL, IDC_KEYSET_CHAR_SHIFT, IDC_KEYSET_CHAR_ALT, IDC_KEYSET_CHARS})
        EnableDlgItem(dialog, id, chars);
    for (int id : {IDC_KEYSET_NAMED_CTRL, IDC_KEYSET_NAMED_SHIFT, IDC_KEYSET_NAMED_ALT, IDC_KEYSET_KEY_LIST,
                   IDC_KEYSET_LABEL})
        EnableDlgItem(dialog, id, !chars);
}

bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// Tells whether another row already uses this key, whatever action it has: the kind bits are
// masked off on both tables. The row being edited is passed over, so keeping its key is no
// duplicate; with an index of -1 no row is skipped.
bool IsDuplicateKey(bool isChar, uint16_t word, uint8_t first, uint8_t second)
{
    int vkCount = CountKeys(WorkKeys);
    if (isChar) {
        for (int i = 0; WorkChars[i].First; i++) {
            if (Edit.Index == vkCount + i) continue;
            const CharKeyBinding& b = WorkChars[i];
            if (b.First == first && b.Second == second && (b.Modifiers & (KEY_MODIFIERS | KEY_SCROLL)) == word) return true;
        }
        return false;
    }
    for (int i = 0; WorkKeys[i].Key; i++) {
        if (Edit.Index == i) continue;
        if ((WorkKeys[i].Key & KEY_LOOKUP_MASK) == (word & KEY_LOOKUP_MASK)) return true;
    }
    return false;
}

int ToUpperAscii(int c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

// Checks the dialog's input and moves it into the edit state; the work tables are not changed
// here. False keeps the dialog open with the edit state as it was. A duplicate is just a question:
// after a Yes both rows stay in the table.
bool AcceptKey(HWND dialog)
{
    static const char* const INVALID = "無効なキー操作か、またはキーが選択されていません\n設定し直してください。";
    static const char* const DUPLICATE = "同じキー操作がすでに設定されています\nかまわずに設定しますか？";
    if (Checked(dialog, IDC_KEYSET_CHAR_SIDE)) {
        uint16_t modifiers = 0;
        if (Checked(dialog, IDC_KEYSET_CHAR_CTRL)) modifiers |= KEY_CTRL;
        if (Checked(dialog, IDC_KEYSET_CHAR_SHIFT)) modifiers |= KEY_SHIFT;
        if (Checked(dialog, IDC_KEYSET_CHAR_ALT)) modifiers |= KEY_ALT;
        char chars[8] = "";
        // The size 3 admits two characters and the terminator. If the first is missing the second
        // is set to 0 as well, and the test below then rejects the empty key.
        GetDlgItemText(dialog, IDC_KEYSET_CHARS, chars, 3);
        uint8_t first = uint8_t(ToUpperAscii(uint8_t(chars[0])));
        uint8_t second = first ? uint8_t(ToUpperAscii(uint8_t(chars[1]))) : 0;
        // A blank, a double quote or '=' would not read back as a key.
        if (!(modifiers & (KEY_CTRL | KEY_ALT)) || first <= ' ' || first == '"' || first == '=' || second == ' ' ||
            second == '"' || second == '=') {
            Notice(INVALID);
            return false;
        }
        if (IsDuplicateKey(true, modifiers, first, second) && !Ask("キー定義の設定", DUPLICATE)) return false;
        bool wasChar = Edit.IsChar;
        Edit.IsChar = 1;
        Edit.First = first;
        Edit.Second = second;
        // A character key keeps the kind bits and thereby the action loaded so far, while a named
        // key below starts again as a command.
        Edit.Flags = uint16_t(modifiers | (Edit.Flags & KEY_KIND_MASK));
        if (!wasChar) Edit.Label[0] = 0;
        return true;
    }
    int entry = int(SendDlgItemMessage(dialog, IDC_KEYSET_KEY_LIST, LB_GETCURSEL, 0, 0));
    if (entry < 0 || entry >= NAMED_KEY_COUNT + 6) {
        Notice(INVALID);
        return false;
    }
    uint16_t word = entry < NAMED_KEY_COUNT ? KeyNameTable[entry].VirtualKey : SCROLL_ENTRIES[entry - NAMED_KEY_COUNT];
    // A scroll entry takes no modifiers, so the three check boxes are ignored for it.
    if (!(word & KEY_SCROLL)) {
        if (Checked(dialog, IDC_KEYSET_NAMED_CTRL)) word |= KEY_CTRL;
        if (Checked(dialog, IDC_KEYSET_NAMED_SHIFT)) word |= KEY_SHIFT;
        if (Checked(dialog, IDC_KEYSET_NAMED_ALT)) word |= KEY_ALT;
    }
    if (IsDuplicateKey(false, word, 0, 0) && !Ask("キー定義の設定", DUPLICATE)) return false;
    char label[41] = "";
    GetDlgItemText(dialog, IDC_KEYSET_LABEL, label, sizeof label);
    // The copy shares the Text pointer with Edit. That works because SetEditText, which frees the
    // text, runs only after the length check has passed; calling it earlier would leave the
    // restored state with a dead pointer.
    KeyEditState saved = Edit;
    Edit.IsChar = 0;
    Edit.Vk = uint8_t(word & KEY_CODE_MASK);
    Edit.Flags = uint16_t(word & (KEY_MODIFIERS | KEY_SCROLL));
    StrCopyNDbcs(Edit.Label, label, sizeof Edit.Label);
    // The kind starts again as a command; the line may not pass the reader.
    if (RefuseLongLine(0, nullptr, -1)) {
        Edit = saved;
        return false;
    }
    SetEditText(nullptr);
    return true;
}

BOOL KeyDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        if (Edit.Index < 0) SetWindowText(dialog, "キー定義変更（キー追加）");
        SetProductCaption(dialog);
        FocusSeen[2] = 0;
        HWND list = GetDlgItem(dialog, IDC_KEYSET_KEY_LIST);
        SendMessage(list, WM_SETFONT, WPARAM(GetStockObject(SYSTEM_FIXED_FONT)), 0);
        RECT rc;
        GetClientRect(list, &rc);
        SendMessage(list, LB_SETCOLUMNWIDTH, WPARAM((rc.right - rc.left) / 3), 0);
        static const char* const ARROWS[] = {"←", "↑", "→", "↓"};
        for (int i = 0; i < NAMED_KEY_COUNT; i++) {
            const KeyName& k = KeyNameTable[i];
            char name[64], item[80];
            if (k.VirtualKey >= 0x25 && k.VirtualKey <= 0x28) strcpy(name, ARROWS[k.VirtualKey - 0x25]);
            else GetKeyName(k.VirtualKey, name, sizeof name);
            // A key that GetKeyName cannot name appears under its table name with a question mark,
            // which the help line explains to the user.
            if (strcmp(name, "???") == 0) snprintf(item, sizeof item, "%s ?", k.Name);
            else StrCopyN(item, name, sizeof item);
            SendMessage(list, LB_ADDSTRING, 0, LPARAM(item));
        }
        // These have to follow the named keys directly, as AcceptKey subtracts NAMED_KEY_COUNT
        // from the line to find the scroll entry.
        for (const char* name : SCROLL_ENTRY_NAMES) SendMessage(list, LB_ADDSTRING, 0, LPARAM(name));
        SendDlgItemMessage(dialog, IDC_KEYSET_CHARS, EM_LIMITTEXT, 2, 0);
        SendDlgItemMessage(dialog, IDC_KEYSET_LABEL, EM_LIMITTEXT, 20, 0);
        if (Edit.IsChar) {
            CheckRadioButton(dialog, IDC_KEYSET_CHAR_SIDE, IDC_KEYSET_NAMED_SIDE, IDC_KEYSET_CHAR_SIDE);
            char chars[3] = {char(Edit.First), char(Edit.Second), 0};
            SetDlgItemText(dialog, IDC_KEYSET_CHARS, chars);
            CheckDlgButton(dialog, IDC_KEYSET_CHAR_CTRL, (Edit.Flags & KEY_CTRL) ? 1 : 0);
            CheckDlgButton(dialog, IDC_KEYSET_CHAR_SHIFT, (Edit.Flags & KEY_SHIFT) ? 1 : 0);
            CheckDlgButton(dialog, IDC_KEYSET_CHAR_ALT, (Edit.Flags & KEY_ALT) ? 1 : 0);
        } else {
            CheckRadioButton(dialog, IDC_KEYSET_CHAR_SIDE, IDC_KEYSET_NAMED_SIDE, IDC_KEYSET_NAMED_SIDE);
            SetDlgItemText(dialog, IDC_KEYSET_LABEL, Edit.Label);
            CheckDlgButton(dialog, IDC_KEYSET_NAMED_CTRL, (Edit.Flags & KEY_CTRL) ? 1 : 0);
            CheckDlgButton(dialog, IDC_KEYSET_NAMED_SHIFT, (Edit.Flags & KEY_SHIFT) ? 1 : 0);
            CheckDlgButton(dialog, IDC_KEYSET_NAMED_ALT, (Edit.Flags & KEY_ALT) ? 1 : 0);
            int entry = -1;
            if (Edit.Flags & KEY_SCROLL) {
                // Edit.Vk holds just the low byte, so the scroll entries are compared without
                // their scroll bit. An unknown key leaves entry at -1 and the list without a
                // selection.
                for (int i = 0; i < 6; i++)
                    if ((SCROLL_ENTRIES[i] & KEY_CODE_MASK) == Edit.Vk) entry = NAMED_KEY_COUNT + i;
            } else if (Edit.Vk) {
                for (int i = 0; i < NAMED_KEY_COUNT; i++)
                    if (KeyNameTable[i].VirtualKey == Edit.Vk) entry = i;
            }
            SendMessage(list, LB_SETCURSEL, WPARAM(entry), 0);
        }
        // Runs after the radio buttons are set, because it enables the controls according to which
        // of them is checked.
        EnableKeySides(dialog);
        return TRUE;
    }
    case WM_DIALOG_IDLE:
        ShowFocusHelp(dialog, &FocusSeen[2], KeyHelpOf);
        return TRUE;
    case WM_COMMAND:
        // The notification code is taken from the high word of lParam, the 16-bit layout of
        // WM_COMMAND, and not from wParam. The other two dialogs read it in the same way, so
        // whoever delivers the message has to pack it like that.
        if (int16_t(HIWORD(lParam)) != BN_CLICKED) return FALSE;
        switch (int(LOWORD(wParam))) {
        case IDOK:
            if (AcceptKey(dialog)) EndDialog(dialog, IDOK);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        case IDC_KEYSET_CHAR_SIDE:
        case IDC_KEYSET_NAMED_SIDE:
            EnableKeySides(dialog);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

int RunKeyDialog(HWND owner) { return RunDialog(KeyDlgProc, IDD_KEYSET_KEY, owner); }

// ---------------------------------------------------------------------------
// Dialog 282: the action

const HelpTextEntry ACTION_HELP[] = {
    {28200, "割り当てたい機能の大まかな分類です"},
    {28201, "割り当てたい機能を選んでください"},
    {28202, "割り当てる機能は基本機能です"},
    {28203, "割り当てる機能は文字列です。　文字列を入力する機能を割り当てます"},
    {28204, "割り当てる機能はキーマクロです。　キーマクロを実行するキーを割り当てます"},
    {28205, "割り当てる機能はマクロです。　マクロを実行するキーを割り当てます"},
    {28208, "割り当てられるキーを変更します"},
    {1, "設定を終了します"},
    {2, "変更した内容を無効にして終了します"},
    {0, nullptr},
};

const char* ActionHelpOf(HWND dialog, int id)
{
    if (id == IDC_KEYSET_TEXT) {
        if (Checked(dialog, IDC_KEYSET_KIND_STRING)) return "文字列を入力してください";
        if (Checked(dialog, IDC_KEYSET_KIND_KEYMACRO)) return "キーマクロファイル名を入力してください 例:TEST.VKM";
        return "マクロファイル名,プロシージャ名を入力してください 例:TEST.MAC,main";
    }
    return KeySetHelpText(ACTION_HELP, id);
}

// Passes the result of AcceptAction to AfterEdit. ChangeSelected and AddBinding reset it to -1
// before they run the dialog; it stays -1 when a row was replaced in place.
int AppendedLine = -1;  // list index of the row the last OK appended

// Stores the chosen action together with the key from the edit state. An empty text or no selected
// command returns false without a message, and the dialog simply stays open. The length is checked
// before StoreEdit, so a refused line changes nothing.
bool AcceptAction(HWND dialog)
{
    uint16_t kind = 0;
    if (Checked(dialog, IDC_KEYSET_KIND_STRING)) kind = KEY_KIND_STRING;
    else if (Checked(dialog, IDC_KEYSET_KIND_KEYMACRO)) kind = KEY_KIND_KEY_MACRO;
    else if (Checked(dialog, IDC_KEYSET_KIND_MACRO)) kind = KEY_KIND_MACRO;
    char text[300] = "";
    int row = -1;
    if (!kind) {
        row = SelectedCommandRow(dialog);
        if (row < 0) return false;
    } else {
        // 129 bytes are the 128 characters the field is limited to and the terminator.
        GetDlgItemText(dialog, IDC_KEYSET_TEXT, text, 129);
        if (!text[0]) return false;
    }
    if (RefuseLongLine(kind, text, row)) return false;
    int appended = -1;
    if (!StoreEdit(kind, text, row, &appended)) return false;
    // The edit state follows what was stored, so it describes the finished row when the next
    // binding is added.
    Edit.Flags = uint16_t((Edit.Flags & ~KEY_KIND_MASK) | kind);
    Edit.Row = int16_t(row);
    SetEditText(kind ? text : nullptr);
    AppendedLine = appended;
    return true;
}

void ShowNewKey(HWND dialog)
{
    char text[128];
    EditKeyText(false, text);
    SetDlgItemText(dialog, IDC_KEYSET_NEW_KEY, text);
}

BOOL ActionDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        if (Edit.Index < 0) SetWindowText(dialog, "キー定義変更（機能追加）");
        SetProductCaption(dialog);
        FocusSeen[1] = 0;
        SetItemFixedFont(dialog, IDC_KEYSET_COMMANDS);
        SubclassImeOffEdit(GetDlgItem(dialog, IDC_KEYSET_CATEGORY));
        SubclassImeOffEdit(GetDlgItem(dialog, IDC_KEYSET_COMMANDS));
        char text[128] = "---";
        if (Edit.Index >= 0) EditKeyText(true, text);
        SetDlgItemText(dialog, IDC_KEYSET_OLD_KEY, text);
        // An existing binding first shows a note that the key is unchanged; ShowNewKey replaces it
        // once the key dialog ends with OK. A new binding already has its key from that dialog.
        if (Edit.Index >= 0) SetDlgItemText(dialog, IDC_KEYSET_NEW_KEY, "変更されていません");
        else ShowNewKey(dialog);
        SetKeyBindingEdit(1);
        InitCategoryCombo(dialog, (Edit.Flags & KEY_KIND_MASK) ? -1 : Edit.Row, Edit.Flags & KEY_KIND_MASK, Edit.Text);
        ShowKindControls(dialog, 0);
        return TRUE;
    }
    case WM_DIALOG_IDLE:
        ShowFocusHelp(dialog, &FocusSeen[1], ActionHelpOf);
        return TRUE;
    case WM_COMMAND: {
        int id = int(LOWORD(wParam));
        int code = int(int16_t(HIWORD(lParam)));
        // Both list boxes send notifications other than a click and are let through here; each of
        // their cases tests the code itself. Other controls count only when clicked.
        if (id != IDC_KEYSET_CATEGORY && id != IDC_KEYSET_COMMANDS && code != BN_CLICKED) return FALSE;
        switch (id) {
        case IDOK:
            if (AcceptAction(dialog)) EndDialog(dialog, IDOK);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        case IDC_KEYSET_KIND_COMMAND:
        case IDC_KEYSET_KIND_STRING:
        case IDC_KEYSET_KIND_KEYMACRO:
        case IDC_KEYSET_KIND_MACRO:
            ShowKindControls(dialog, 0);
            return TRUE;
        case IDC_KEYSET_CATEGORY:
            if (code == LBN_SELCHANGE) OnCategoryChanged(dialog);
            return TRUE;
        case IDC_KEYSET_COMMANDS:
            if (code == LBN_SELCHANGE) OnCommandSelected(dialog);
            else if (code == LBN_DBLCLK && AcceptAction(dialog)) EndDialog(dialog, IDOK);
            return TRUE;
        case IDC_KEYSET_CHANGE_KEY:
            // The key dialog writes to the edit state alone. If this dialog is cancelled
            // afterwards, the work tables still hold the old key.
            if (RunKeyDialog(dialog) == IDOK) ShowNewKey(dialog);
            return TRUE;
        case IDC_KEYSET_BROWSE_MACRO:
            PickMacroIntoField(dialog, GetDlgItem(dialog, IDC_KEYSET_TEXT));
            return TRUE;
        case IDC_KEYSET_BROWSE_KEYMACRO:
            ChooseKeyMacroDialog(dialog, GetDlgItem(dialog, IDC_KEYSET_TEXT));
            return TRUE;
        case IDC_KEYSET_ESCAPES:
            ShowEscapeMenuAtControl(dialog, IDC_KEYSET_ESCAPES, 1500, 0);
            return TRUE;
        default:
            // The escape menu returns its choice as a command id from 1500 to 1528, so id 1503 is
            // menu index 3.
            if (id >= 1500 && id < 1529) {
                char escape = EscapeCharOfMenuIndex(id - 1500);
                char text[300] = "";
                // Reading at most 126 characters leaves space for the backslash and the letter
                // within the 128 of the field. The pair is added at the end of the text, not at
                // the caret, and a zero character adds nothing.
                GetDlgItemText(dialog, IDC_KEYSET_TEXT, text, 127);
                size_t n = strlen(text);
                if (escape && n + 2 <= 128) {
                    text[n] = '\\';
                    text[n + 1] = escape;
                    text[n + 2] = 0;
                    SetDlgItemText(dialog, IDC_KEYSET_TEXT, text);
                }
                return TRUE;
            }
        }
        return FALSE;
    }
    }
    return FALSE;
}

// ---------------------------------------------------------------------------
// Dialog 281: all bindings

const HelpTextEntry LIST_HELP[] = {
    {28100, "変更したいキー定義を選択してください(S:SHIFT C:CTRL A:ALT SCROLL:ｽｸﾛｰﾙﾊﾞｰ)"},
    {28101, "選択されているキー定義を変更します"},
    {28102, "新たにキー定義を追加します"},
    {28103, "選択されているキー定義を削除します"},
    {28104, "設定されているキー定義をファイルに保存します"},
    {1, "設定を終了します"},
    {2, "変更した内容を無効にして終了します"},
    {0, nullptr},
};

const char* ListHelpOf(HWND, int id) { return KeySetHelpText(LIST_HELP, id); }

DialogRect ListRect;

// Reads the position from the list box as it is displayed. After an edit those lines are still the
// old ones, which is why AfterEdit replaces the text before refilling.
void RememberListPosition(HWND list)
{
    Remembered.Top = int(SendMessage(list, LB_GETTOPINDEX, 0, 0));
    Remembered.Selected = int(SendMessage(list, LB_GETCURSEL, 0, 0));
    char line[512] = "";
    if (Remembered.Selected >= 0) SendMessage(list, LB_GETTEXT, WPARAM(Remembered.Selected), LPARAM(line));
    StrCopyNDbcs(Remembered.Text, line, sizeof Remembered.Text);
}

// Rebuilds the list from the work tables and restores the position in Remembered. Named keys come
// first and character keys second; the code that turns a line number into a row relies on this
// order.
void FillBindingList(HWND dialog)
{
    HWND list = GetDlgItem(dialog, IDC_KEYSET_LIST);
    SendMessage(list, WM_SETREDRAW, FALSE, 0);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    char line[512];
    for (int i = 0; WorkKeys[i].Key; i++) SendMessage(list, LB_ADDSTRING, 0, LPARAM(VkBindingText(&WorkKeys[i], line)));
    for (int i = 0; WorkChars[i].First; i++)
        SendMessage(list, LB_ADDSTRING, 0, LPARAM(CharBindingText(&WorkChars[i], line)));
    int count = int(SendMessage(list, LB_GETCOUNT, 0, 0));
    SendMessage(list, LB_SETCURSEL, 0, 0);
    SendMessage(list, LB_SETTOPINDEX, WPARAM(Remembered.Top), 0);
    int selected = -1;
    if (Remembered.Text[0]) {
        size_t n = strlen(Remembered.Text);
        // The first line that starts with the remembered text is taken; two rows with the same
        // first 34 bytes cannot be told apart here.
        for (int i = 0; i < count && selected < 0; i++) {
            SendMessage(list, LB_GETTEXT, WPARAM(i), LPARAM(line));
            if (strncmp(line, Remembered.Text, n) == 0) selected = i;
        }
    }
    // Without a match the old index is used, or the last line if the list has become shorter. For
    // an empty list this gives -1 and nothing is selected.
    if (selected < 0) selected = Remembered.Selected < count ? Remembered.Selected : count - 1;
    if (selected >= 0) SendMessage(list, LB_SETCURSEL, WPARAM(selected), 0);
    SendMessage(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
    SetFocus(list);
}

// Refills the list after an accepted action and selects the row concerned: the appended one if
// there is one, otherwise the row that was selected. Its text is built afresh from the work
// tables, since the list box still shows the row as it was before the edit.
void AfterEdit(HWND dialog)
{
    HWND list = GetDlgItem(dialog, IDC_KEYSET_LIST);
    Changed = 1;
    RememberListPosition(list);
    if (AppendedLine >= 0) {
        Remembered.Selected = AppendedLine;
        char line[512];
        int vkCount = CountKeys(WorkKeys);
        if (AppendedLine < vkCount) VkBindingText(&WorkKeys[AppendedLine], line);
        else CharBindingText(&WorkChars[AppendedLine - vkCount], line);
        StrCopyNDbcs(Remembered.Text, line, sizeof Remembered.Text);
    } else if (Remembered.Selected >= 0) {
        char line[512];
        int vkCount = CountKeys(WorkKeys);
        int i = Remembered.Selected;
        if (i < vkCount) VkBindingText(&WorkKeys[i], line);
        else if (i - vkCount < CountChars(WorkChars)) CharBindingText(&WorkChars[i - vkCount], line);
        else line[0] = 0;
        StrCopyNDbcs(Remembered.Text, line, sizeof Remembered.Text);
    }
    FillBindingList(dialog);
}

void ChangeSelected(HWND dialog)
{
    HWND list = GetDlgItem(dialog, IDC_KEYSET_LIST);
    int index = int(SendMessage(list, LB_GETCURSEL, 0, 0));
    if (index < 0) return;
    FillEditFromIndex(index);
    AppendedLine = -1;
    if (RunDialog(ActionDlgProc, IDD_KEYSET_ACTION, dialog) == IDOK) AfterEdit(dialog);
    else SetFocus(list);
}

// Adding takes two dialogs, first the key and then the action. The row is made when the second
// ends with OK, so a cancel in either one adds nothing.
void AddBinding(HWND dialog)
{
    Edit.Index = -1;
    Edit.OldIsChar = Edit.IsChar;
    Edit.OldFlags = Edit.Flags;
    if (RunKeyDialog(dialog) != IDOK) return;
    Changed = 1;
    AppendedLine = -1;
    if (RunDialog(ActionDlgProc, IDD_KEYSET_ACTION, dialog) == IDOK) AfterEdit(dialog);
}

void DeleteSelected(HWND dialog)
{
    HWND list = GetDlgItem(dialog, IDC_KEYSET_LIST);
    int index = int(SendMessage(list, LB_GETCURSEL, 0, 0));
    if (index < 0) return;
    if (!Ask("キー定義の削除", "選択されているキー定義を削除します\nよろしいですか？")) return;
    int vkCount = CountKeys(WorkKeys);
    if (index < vkCount) {
        // The strings have to be freed while the row is still there; DeleteKeyBinding moves the
        // next row over it.
        FreeKeyBindingRowStrings(&WorkKeys[index]);
        DeleteKeyBinding(WorkKeys, index);
    } else {
        FreeCharBindingRowStrings(&WorkChars[index - vkCount]);
        DeleteCharBinding(WorkChars, index - vkCount);
    }
    Remembered.Top = int(SendMessage(list, LB_GETTOPINDEX, 0, 0));
    Remembered.Selected = index;
    Remembered.Text[0] = 0;
    int count = CountKeys(WorkKeys) + CountChars(WorkChars);
    if (index >= count) {
        Remembered.Selected = count - 1;
        if (Remembered.Top > 0) Remembered.Top--;
    }
    Changed = 1;
    FillBindingList(dialog);
}

// Runs the binding list. Changes go into the work tables at once; the end code tells KeySet
// whether to adopt or discard them.
BOOL ListDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        HandleDialogSizing(dialog, message, wParam, lParam, IDC_KEYSET_LIST, &ListRect);
        SetProductCaption(dialog);
        Changed = 0;
        FocusSeen[0] = 0;
        SetItemFixedFont(dialog, IDC_KEYSET_LIST);
        SubclassImeOffEdit(GetDlgItem(dialog, IDC_KEYSET_LIST));
        EnableDlgItem(dialog, IDC_KEYSET_SAVE, KeyFilePath[0] != 0);
        FillBindingList(dialog);
        // FALSE keeps Windows from setting the focus itself, as FillBindingList has already given
        // it to the list.
        return FALSE;
    case WM_SIZE:
    case WM_MOVE:
    case WM_GETMINMAXINFO:
    case WM_NCDESTROY:
        HandleDialogSizing(dialog, message, wParam, lParam, IDC_KEYSET_LIST, &ListRect);
        return message == WM_GETMINMAXINFO;
    case WM_DIALOG_IDLE:
        ShowFocusHelp(dialog, &FocusSeen[0], ListHelpOf);
        return TRUE;
    case WM_COMMAND: {
        int id = int(LOWORD(wParam));
        int code = int(int16_t(HIWORD(lParam)));
        if (id != IDC_KEYSET_LIST && code != BN_CLICKED) return FALSE;
        switch (id) {
        case IDC_KEYSET_LIST:
            if (code == LBN_DBLCLK) ChangeSelected(dialog);
            return TRUE;
        case IDC_KEYSET_CHANGE:
            ChangeSelected(dialog);
            return TRUE;
        case IDC_KEYSET_ADD:
            AddBinding(dialog);
            return TRUE;
        case IDC_KEYSET_DELETE:
            DeleteSelected(dialog);
            return TRUE;
        case IDC_KEYSET_SAVE:
            if (!KeyFilePath[0]) return TRUE;
            if (MessageDialogPrintf("キー定義の設定", MD_YES | MD_NO | MD_ESCAPE | MD_ICON, 0,
                                    "キー定義を %s \nに保存します\nよろしいですか？", KeyFilePath) != IDYES)
                return TRUE;
            // A failed save leaves the dialog open with the edits intact. A successful one ends
            // with IDOK, so the saved bindings also become the live ones.
            if (!SaveKeyFile()) {
                Notice("キー定義を保存できませんでした");
                SetFocus(GetDlgItem(dialog, IDC_KEYSET_LIST));
                return TRUE;
            }
            Notice("キー定義を保存しました");
            RememberListPosition(GetDlgItem(dialog, IDC_KEYSET_LIST));
            EndDialog(dialog, IDOK);
            return TRUE;
        case IDOK:
            RememberListPosition(GetDlgItem(dialog, IDC_KEYSET_LIST));
            EndDialog(dialog, IDOK);
            return TRUE;
        case IDCANCEL:
            // The question appears only if something was changed. Any answer but Yes returns to
            // the list.
            if (Changed && !Ask("キー定義の設定", "変更したキー定義が無効になります\nよろしいですか？\n"
                                                   "キー定義の設定に戻るには「いいえ」を選んでください"))
                return TRUE;
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    }
    }
    return FALSE;
}

}  // namespace

// While the editor is open this saves the work tables, edits included; at other times the live
// ones.
int SaveKeyFile() { return WorkKeys ? WriteKeySection(WorkKeys, WorkChars) : WriteKeySection(KeyTable, CharTable); }

// Runs the whole edit: copy the live tables, sort the copies, show the list, then adopt or free
// them. If the copy fails, CommandErrorFlag is set and no dialog appears. The menu-place map
// exists just for the time of the dialogs, which show it next to a command's keys.
void KeySet(Document*)
{
    BuildMenuPlaceMap();
    if (!CopyLiveTables()) {
        FreeMenuPlaceMap();
        CommandErrorFlag = 1;
        return;
    }
    SortTables(WorkKeys, WorkChars);
    int result = RunDialog(ListDlgProc, IDD_KEYSET_LIST, FrameWindow);
    if (result == IDOK) {
        // The strings are freed before the arrays that point to them. The work tables then become
        // the live ones without another copy.
        FreeKeyBindingStrings(KeyTable);
        FreeCharBindingStrings(CharTable);
        free(KeyTable);
        free(CharTable);
        KeyTable = WorkKeys;
        CharTable = WorkChars;
        KeyTableCount = CountKeys(KeyTable);
        CharTableCount = CountChars(CharTable);
        // Ownership has passed to the live tables. Left in place, these pointers would make
        // SaveKeyFile treat an edit as open, and a later FreeWorkTables would free the tables in
        // use.
        WorkKeys = nullptr;
        WorkChars = nullptr;
        // The steps from here on come after the swap and the new counts, so that the lookup, the
        // command rows, the key names in the menus and both bars are refreshed from the new tables
        // and not from the freed ones.
        ResetKeyLookupCache();
        ResolveKeyCommands();
        AddKeyNamesToMenus();
        InvalidateBarKeyState();
        RefreshBarButtons();
        if (ToolBarWindow) InvalidateRect(ToolBarWindow, nullptr, TRUE);
        if (StatusBarWindow) InvalidateRect(StatusBarWindow, nullptr, TRUE);
    } else {
        FreeWorkTables();
    }
    SetEditText(nullptr);
    FreeMenuPlaceMap();
}

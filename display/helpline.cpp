// The help line of the status bar and the key indicators.  While a menu
// item or a bar button is highlighted the message pane explains the
// command (its description and keys, the value it would use now, or why
// it cannot run); the line is rebuilt only when the id changes.  The key
// pane shows Caps Lock and Kana, the count pane the modified and open
// documents, and the position pane the text it is pointed at.
#include "display/helpline.h"

#include <cstdio>
#include <cstring>

#include "common/wstr.h"
#include "display/bars.h"
#include "editing/cmdids.h"
#include "editing/commands.h"
#include "editing/keys.h"
#include "editing/select.h"
#include "macrohost/services.h"
#include "search/services.h"
#include "shell/services.h"
#include "textstore/history.h"
#include "textstore/settings.h"
#include "textstore/undo.h"
#include "textstore/winutil.h"

// Turns a command id into one line of text and keeps the small status panes up to date.
// ShowCommandHelp picks the source by id: a fixed table, the file history, the macro commands, or
// CommandHelp with CurrentValue appended. It then puts the reason in place of the text if the
// command cannot run, and hands HelpLine to the message pane. UpdateKeyIndicators works
// separately: it compares the key and document state with the Last values and rewrites a pane only
// on a change.
[[maybe_unused]] static const char Version[] = "@(#)helpline.cpp version=1";

// Set by ShowCommandHelp; 0 while nothing is highlighted.
uint16_t HighlightedCommandId;

namespace {

// Starts at -1, the id for no highlight, so a first call with -1 does nothing.
int LastShownId = -1;
[[maybe_unused]] int LastRequestedId = -1;
// -1 equals no key state or count, so it forces the pane to be written at the next update.
int LastCaps = -1, LastKana = -1, LastOpen = -1, LastModified = -1;
// UpdateKeyIndicators recognises its panes by the addresses of this buffer and CountsText, so both
// must stay in static storage.
char KeyStateText[16];
char CountsText[24];
char HelpLine[320];
const char* PositionPaneText;

struct IdText {
    unsigned Id;
    const char* Text;
};

constexpr IdText SystemMenuHelpTable[] = {
    {SC_SIZE, "ウィンドウの大きさを変更"},
    {SC_MOVE, "ウィンドウを移動"},
    {SC_MINIMIZE, "ウィンドウをアイコンにする"},
    {SC_MAXIMIZE, "ウィンドウを最大の大きさにする"},
    {SC_NEXTWINDOW, "次のウィンドウへ移動"},
    {SC_PREVWINDOW, "前のウィンドウへ移動"},
    {SC_CLOSE, "ウィンドウを閉じる"},
    {SC_RESTORE, "ウィンドウを元の大きさに戻す"},
    {SC_TASKLIST, "アプリケーションの切り替えメニューを表示"},
};

// Searched before all the id ranges in ShowCommandHelp, so an entry here wins over them.
constexpr IdText ResidentListHelpTable[] = {
    {2801, "常駐リストを非表示にする"},
    {2803, "常駐リストに編集中の文書一覧を表示する"},
    {2805, "常駐リストに最近編集した文書一覧を表示する"},
    {2807, "常駐リストに最後に実行した一覧を表示する"},
    {2809, "常駐リストにカレントディレクトリの内容を表示する"},
    {2811, "常駐リストを上に移動"},
    {2813, "常駐リストを下に移動"},
    {2815, "常駐リストを左に移動"},
    {2817, "常駐リストを右に移動"},
    {2819, "強調位置をカーソル位置に連動させる"},
    {2821, "文書を変更したときに常駐リストを自動的に更新します"},
    {2831, "強調位置のファイルの先頭部分を自動的に表示します"},
    {2825, "常駐リストにバインダ一覧を表示する"},
    {2857, "バインダ内のファイルを表示/非表示"},
    {2875, "バインダ内のファイルをすべて開く  Shift Ctrl で中止"},
    {2855, "バインダの内容(ファイルや基準ディレクトリ)を編集"},
    {2851, "カレントファイルをバインダに追加"},
    {2859, "基準ディレクトリで開くダイアログを表示"},
    {2867, "このバインダを削除"},
    {2863, "バインダを１つ上へ移動"},
    {2869, "このファイルを開く"},
    {2861, "このファイルをバインダから除外"},
    {2853, "新しいバインダを作成"},
    {2871, "編集しているすべてのファイルをバインダに追加"},
    {2885, "このファイルを開く"},
    {2889, "開くダイアログを表示"},
    {2891, "このディレクトリに移動して表示"},
};

// Applied last among the ordinary ids; a match replaces the text built so far, with any value
// appended to it.
constexpr IdText PaneHelpTable[] = {
    {7600, "CAPS カナ キーの状態を表示します"},
    {7601, "変更された文書数 / 開いている文書数  を表示します"},
    {7602, "キーマクロ記録中　などの情報を表示します"},
};

// The words of the language-dependent commands, by Language; a null
// search word keeps the command's own description.
struct LanguageWords {
    const char* List;
    const char* Search;
};
// The row number is the Language value, so rows must not be reordered or left out. A Language
// beyond the table gets no words of its own.
constexpr LanguageWords LanguageWordTable[] = {
    {"見出し", "見出し"},
    {"関数定義", "行頭の { "},
    {"プロシージャ", "プロシージャ"},
    {"topic", nullptr},
    {"sub,function", "sub,function"},
    {"NIFTYの発言", "NIFTYの発言"},
    {"セクション", "セクション"},
    {"PCVANの発言", "PCVANの発言"},
    {"Subject", "Subject"},
    {"procedure", "procedure"},
};

// Takes the table's length from its type, so rows can be added freely. Null for an unknown id lets
// the caller try the next source.
template <size_t N>
const char* FindText(const IdText (&table)[N], unsigned id)
{
    for (const IdText& row : table)
        if (row.Id == id) return row.Text;
    return nullptr;
}

// "[%s]" of a setting, empty when the setting is.
void Bracketed(char* out, int size, const char* value)
{
    out[0] = 0;
    if (value && value[0]) std::snprintf(out, size, "[%s]", value);
}

// The help file n (0..4) of a document, empty when none.
const char* DocumentHelpFile(Document* doc, int n)
{
    if (!doc || !doc->HelpFileName[n]) return "";
    return doc->HelpFileName[n];
}

long BufferCharacters(int slot)
{
    if (!BufferHoldsText(slot)) return 0;
    Document* buffer = BufferDocument(slot);
    return buffer ? long(buffer->LoadedBytes) : 0;
}

// The value a command would use now, appended to its help; empty when none.
void CurrentValue(unsigned id, Document* doc, char* out, int size)
{
    out[0] = 0;
    // Stays -1 unless the command pastes from a buffer. Cases that write their own text return at
    // once; the others go on to the count and the id ranges below, and an empty buffer shows
    // nothing.
    long chars = -1;
    switch (id) {
    case IDM_BlockPaste: chars = BufferCharacters(CUT_BUFFER_SLOT); break;
    case IDM_BlockBoxPaste:
    case IDM_BlockBoxPaste2: chars = BufferCharacters(BOX_CUT_BUFFER_SLOT); break;
    case IDM_Undo:
        if (doc) std::snprintf(out, size, " [%u 回可能]", unsigned(CountUndoSteps(doc)));
        return;
    case IDM_UndoUndo:
        if (doc) std::snprintf(out, size, "[%u 回可能]", unsigned(CountRedoSteps(doc)));
        return;
    case IDM_SearchRepeatDown:
    case IDM_SearchRepeatUp: {
        char last[128];
        FormatLastFind(last);
        StrCopyN(out, last, size);
        return;
    }
    case IDM_ReplaceRepeat: {
        char last[320];
        if (FormatLastReplace(last)) StrCopyN(out, last, size);
        return;
    }
    case IDM_CharShort1: Bracketed(out, size, CommonSettings.ShortFile1); return;
    case IDM_CharShort2: Bracketed(out, size, CommonSettings.ShortFile2); return;
    case IDM_CharShort3: Bracketed(out, size, CommonSettings.ShortFile3); return;
    case IDM_HelpAll1: Bracketed(out, size, CommonSettings.Help0); return;
    case IDM_HelpAll2: Bracketed(out, size, CommonSettings.Help1); return;
    case IDM_HelpAll3: Bracketed(out, size, CommonSettings.Help2); return;
    case IDM_HelpAll4: Bracketed(out, size, CommonSettings.Help3); return;
    case IDM_HelpAll5: Bracketed(out, size, CommonSettings.Help4); return;
    case IDM_HelpUser1: Bracketed(out, size, CommonSettings.UserHelp1); return;
    case IDM_HelpUser2: Bracketed(out, size, CommonSettings.UserHelp2); return;
    case IDM_HelpUser3: Bracketed(out, size, CommonSettings.UserHelp3); return;
    case IDM_ExecCommandGetDos: Bracketed(out, size, CapturedOutputPath()); return;
    case IDM_HelpKeywordFile: {
        if (!doc) return;
        // Numbers other than 1 and 2 use the first keyword file.
        const char* file = doc->KeywordNum == 1   ? CommonSettings.KeyWordFile2
                           : doc->KeywordNum == 2 ? CommonSettings.KeyWordFile3
                                                  : CommonSettings.KeyWordFile;
        Bracketed(out, size, file);
        return;
    }
    default: break;
    }
    if (chars > 0) {
        std::snprintf(out, size, "[%ld 文字]", chars);
        return;
    }
    // The numbered commands lie two ids apart, so only even distances count and half the distance
    // is the index: IDM_Help1 + 4 is help file 2.
    if (id >= IDM_Help1 && id <= IDM_Help5 && (id - IDM_Help1) % 2 == 0)
        Bracketed(out, size, DocumentHelpFile(doc, int(id - IDM_Help1) / 2));
    else if (id >= IDM_HelpOnCursor1 && id <= IDM_HelpOnCursor5 && (id - IDM_HelpOnCursor1) % 2 == 0)
        Bracketed(out, size, DocumentHelpFile(doc, int(id - IDM_HelpOnCursor1) / 2));
    else if (id >= IDM_ExecCommand1 && id <= IDM_ExecCommand10 && (id - IDM_ExecCommand1) % 2 == 0)
        Bracketed(out, size, ExternalCommandComment(int(id - IDM_ExecCommand1) / 2));
}

// The help of a macro command id (6001 and above).
void MacroCommandHelp(unsigned id, char* out, int size)
{
    // A menu position is first turned into the command it stands for; 0 means there is none and
    // leaves the text empty.
    if (id >= FIRST_MACRO_MENU_ID) id = MacroMenuItemCommand(id);
    out[0] = 0;
    if (!id) return;
    const char* description = MacroCommandDescription(id);
    // A macro without a description is shown by its spec. Otherwise the spec appears only while
    // Shift is held.
    if (!description[0]) {
        std::snprintf(out, size, "マクロ %s", MacroCommandSpec(id));
    } else if (GetKeyState(VK_SHIFT) < 0) {
        std::snprintf(out, size, "%s %s", description, MacroCommandSpec(id));
    } else {
        StrCopyN(out, description, size);
    }
    char keys[128] = "";
    if (id < FIRST_MACRO_COMMAND_ID || !CommandHelpText(uint16_t(id), keys) || !keys[0]) return;
    size_t used = std::strlen(out);
    // Appends the keys behind the text; snprintf cuts them at the space that remains.
    std::snprintf(out + used, size - used, " %s", keys);
}

// The help of a command id; the text of the system-menu table, or empty.
void CommandHelp(unsigned id, Document* doc, char* out, int size)
{
    // May already hold the language's words when CommandHelpText receives it, and is shown only if
    // that call succeeds. The words must therefore be written first.
    char text[128] = "";
    unsigned language = doc ? doc->Language : 0;
    if (language < std::size(LanguageWordTable)) {
        const LanguageWords& words = LanguageWordTable[language];
        if (id == IDM_ListFunction) {
            std::snprintf(text, sizeof text, "%s一覧", words.List);
        } else if ((id == IDM_SearchBracketDown || id == IDM_SearchBracketUp) && words.Search) {
            std::snprintf(text, sizeof text, id == IDM_SearchBracketDown ? "↓方向へ %s を検索" : "↑方向へ %s を検索",
                          words.Search);
        }
    }
    // A larger id would be cut to 16 bits and could name another command: 0x10001 would become 1.
    if (id <= 0xFFFF && CommandHelpText(uint16_t(id), text)) {
        StrCopyNDbcs(out, text, size);
        return;
    }
    const char* system = FindText(SystemMenuHelpTable, id);
    StrCopyN(out, system ? system : "", size);
}

}  // namespace

// Takes the id now highlighted, or -1 when the highlight ends. HelpLine is built anew for each new
// id, and later steps may append to the text or replace it.
void ShowCommandHelp(int id)
{
    LastRequestedId = id;
    if (id == LastShownId) return;
    ExecuteInput(0, 0, INPUT_ACTIVATE);
    LastShownId = id;
    // Written before the return for -1, so the end of a highlight clears it too.
    HighlightedCommandId = id < 0 ? 0 : uint16_t(id);
    if (id == -1) {
        // The end of the highlight passes the active document window to the call that received 0
        // above, and returns without writing a message.
        ExecuteInput(ActiveDocumentWindow, 0, INPUT_ACTIVATE);
        return;
    }
    unsigned uid = unsigned(id);
    Document* doc = nullptr;
    HelpLine[0] = 0;
    if (const char* fixed = FindText(ResidentListHelpTable, uid)) {
        StrCopyN(HelpLine, fixed, sizeof HelpLine);
    } else if (uid >= 32513 && uid <= 32553) {
        StrCopyN(HelpLine, "これを編集", sizeof HelpLine);
    } else if (uid >= 7801 && uid <= 7815) {
        // Ids 7801 to 7815 stand for history entries 0 to 14: 7803 is entry 2. A missing entry
        // leaves the line empty.
        FileHistoryEntry* entry = FileHistoryAt(int(uid - 7801));
        if (entry) std::snprintf(HelpLine, sizeof HelpLine, "%s を開く", entry->Path);
    } else if (uid >= FIRST_MACRO_COMMAND_ID && uid <= LAST_MACRO_MENU_ID) {
        MacroCommandHelp(uid, HelpLine, sizeof HelpLine);
    } else {
        // Fetched here because both the description, through its language, and the current value
        // depend on the document. The other branches leave doc null and the check below fetches it
        // when needed.
        doc = MakeActiveDocumentCurrent();
        CommandHelp(uid, doc, HelpLine, sizeof HelpLine);
        char value[160];
        CurrentValue(uid, doc, value, sizeof value);
        if (value[0]) {
            size_t used = std::strlen(HelpLine);
            // The value goes behind the description, limited to what is left of the buffer.
            StrCopyNDbcs(HelpLine + used, value, int(sizeof HelpLine - used));
        }
        if (const char* pane = FindText(PaneHelpTable, uid)) StrCopyN(HelpLine, pane, sizeof HelpLine);
    }
    // Holding Ctrl keeps the normal help even for a command that cannot run. As an unchanged id
    // returns early, the key counts only at the moment the highlight moves. Ids below 1000 are not
    // checked.
    if (GetKeyState(VK_CONTROL) >= 0 && id >= 1000) {
        if (!doc) doc = MakeActiveDocumentCurrent();
        char reason[REASON_SIZE] = "";
        // A command that is disabled without a stated reason keeps its help text.
        if (!IsCommandEnabled(doc, id, 1, reason) && reason[0])
            std::snprintf(HelpLine, sizeof HelpLine, "× %sため実行できません", reason);
    }
    ShowStatusMessage(HelpLine);
}

void UpdateKeyIndicators()
{
    if (!CommonSettings.StatusBar) return;
    // Re-created bars show none of our texts: everything is shown again.
    BarItem* panes = GetStatusBarItems();
    // Another address in the pane means that the bars were made anew. Resetting one value of each
    // pair is enough, since a difference in either rewrites the pane.
    if (panes[0].Text != KeyStateText) LastCaps = -1;
    if (panes[1].Text != CountsText) LastOpen = -1;
    // The low bit of GetKeyState is the toggle, on or off; whether the key is held down is in the
    // high bit.
    int caps = GetKeyState(VK_CAPITAL) & 1;
    int kana = GetKeyState(VK_KANA) & 1;
    if (caps != LastCaps || kana != LastKana) {
        LastCaps = caps;
        LastKana = kana;
        // Five blanks take the place of "CAPS " so that the kana mark does not move.
        std::snprintf(KeyStateText, sizeof KeyStateText, "%s%s", caps ? "CAPS " : "     ", kana ? "ｶﾅ" : "");
        SetStatusPaneText(0, KeyStateText);
    }
    int open = 0, modified = 0;
    for (int slot = 0; slot < DOCUMENT_SLOTS; slot++) {
        const Document& doc = DocumentTable[slot];
        // Slots without a window and hidden buffers do not count as open.
        if (!doc.Window || doc.Window == BUFFER_WINDOW_HIDDEN) continue;
        open++;
        // Slots from MAX_DOCUMENTS up can count as open but never as modified.
        if (doc.Modified && slot < MAX_DOCUMENTS) modified++;
    }
    if (open != LastOpen || modified != LastModified) {
        LastOpen = open;
        LastModified = modified;
        // Modified before open, each padded to two places: 3 of 12 gives " 3/12".
        std::snprintf(CountsText, sizeof CountsText, "%2u/%2u", unsigned(modified), unsigned(open));
        SetStatusPaneText(1, CountsText);
    }
}

void SetPositionPaneText(const char* text)
{
    // Keeps the pointer, not a copy, so the caller's text must stay valid for as long as
    // GetPositionPaneText may hand it out.
    PositionPaneText = text;
    SetPositionPaneItemText(text);
}

const char* GetPositionPaneText() { return PositionPaneText; }

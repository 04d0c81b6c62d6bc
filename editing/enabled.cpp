// The enabled test: whether a command may run now on a document, and the
// reason phrase when it may not.
#include "editing/commands.h"

#include <cstdio>
#include <cstring>

#include "editing/keymacro.h"
#include "macrohost/services.h"
#include "search/services.h"
#include "shell/services.h"
#include "textstore/history.h"
#include "textstore/settings.h"
#include "textstore/undo.h"

// Answers whether a command may run now: 1 for yes, 0 for no with a phrase saying why.
// IsCommandEnabled screens macro playback and some literal ids, finds the command's row in
// CommandTable, then asks three groups of tests in turn: those that can do without a document,
// those for edits at the cursor, and those that look at the document's state. The first refusal
// ends the search, so the order of the tests decides which phrase the user reads. The tests share
// one Verdict, which wraps the caller's reason buffer.
[[maybe_unused]] static const char Version[] = "@(#)enabled.cpp version=1";

namespace {

// The phrases are first halves of the sentence FormatRefusal builds, directly followed by "ため".
// That is why a noun phrase ends in "の" while a clause stands as it is: "キーマクロ実行中の" becomes "×
// キーマクロ実行中のため実行できません". A new phrase has to fit the same joint.
const char UNDEFINED[] = "未定義機能の";
const char NO_DOCUMENT[] = "文書を１つも編集していない";
const char READ_ONLY[] = "文書が書き込み禁止になっている";
const char BUFFER[] = "編集できる文書ではない";
const char SELECTED[] = "選択状態で編集できない";
const char NOTHING_SELECTED[] = "文字が選択されていない";
const char NOT_CHANGED[] = "文書が変更されていない";
const char PROPORTIONAL[] = "プロポーショナルフォントで表示している";
const char NO_KIT[] = "拡張キットがインストールされていない";
const char NO_DIC_KIT[] = "辞書引きキットがインストールされていない";
const char WRONG_KIND[] = "テキスト種別が違う";
const char NO_CAPTION[] = "見出しが書式設定で設定されていない";
const char TWO_DOCUMENTS[] = "文書を２つ編集していない";
const char KM_PLAYING[] = "キーマクロ実行中の";
const char KM_RECORDING[] = "キーマクロ設定中の";
const char KM_NONE[] = "キーマクロが記録されていない";

// Carries the reason buffer through the tests, so a test can fill in the phrase and give its
// answer in one return statement. Reason may be null when the caller wants the answer alone.
struct Verdict {
    char* Reason;
    int Refuse(const char* phrase)
    {
        // Cuts the phrase to REASON_SIZE bytes with its terminator, so a buffer passed in must be
        // at least that large.
        if (Reason) snprintf(Reason, REASON_SIZE, "%s", phrase);
        return 0;
    }
    // Does not touch Reason; IsCommandEnabled has already emptied it before the first test.
    int Allow() { return 1; }
};

bool IsBufferWindow(const Document* doc) { return doc->BufferKind != BUFFER_KIND_DOCUMENT; }
bool HasSelection(const Document* doc) { return doc->SelectState != 0; }
// States 3 and 4 are the box selections; other non-zero states count as selected but not as a box.
bool IsBoxSelection(const Document* doc) { return doc->SelectState == 3 || doc->SelectState == 4; }
bool BufferHasText(int slot)
{
    const Document& b = DocumentTable[size_t(slot)];
    // The block table is checked first, so a slot without one counts as empty and is not measured.
    return b.BlockTable && DocumentByteSize(&b) > 0;
}
bool InRange(uint16_t id, uint16_t first, uint16_t last) { return id >= first && id <= last; }

const char* const* DicFiles()
{
    // The array is static but refilled on each call, so the pointers follow the current settings.
    // Entry n belongs to dictionary n + 1, the same order as the UseDic flags.
    static const char* files[5];
    files[0] = CommonSettings.DicFile1;
    files[1] = CommonSettings.DicFile2;
    files[2] = CommonSettings.DicFile3;
    files[3] = CommonSettings.DicFile4;
    files[4] = CommonSettings.DicFile5;
    return files;
}

bool AnyCaption(const Document* doc)
{
    // A caption slot may be a null pointer or an empty string; both count as not set.
    for (int i = 0; i < CAPTION_COUNT; i++)
        if (doc->Caption[i] && doc->Caption[i][0]) return true;
    return false;
}

// Tests of step 6: the ones that need no document.  -1: no test applies.
int TestWithoutDocument(uint16_t id, Document* doc, Verdict& v)
{
    // Here doc may still be null, so a case that reads it has to check first, as IDM_Dictionary
    // does.
    switch (id) {
    case IDM_FileOpen: case IDM_FileNew: case IDM_FileEditKeyFile: case IDM_FileOpenVJ:
    case IDM_FileOpenCommon: case IDM_FileOpen2: {
        int lowest = -1;
        // Only the count of free slots matters here; the slot number put in lowest is not used.
        return CountFreeDocumentSlots(&lowest) > 0 ? v.Allow() : v.Refuse("これ以上文書を開けない");
    }
    case IDM_FileLastList: {
        FileHistoryEntry* e = FileHistoryAt(0);
        // An empty phrase still refuses: callers must go by the returned 0, not by whether the
        // reason has text.
        return e && e->Path[0] ? v.Allow() : v.Refuse("");
    }
    case IDM_FileList: case IDM_WindowCascade: case IDM_WindowCloseAll: case IDM_WindowIcon:
        return ActiveDocumentWindow ? v.Allow() : v.Refuse(NO_DOCUMENT);
    case IDM_KeyMacroExec: case IDM_KeyMacroExecN:
        if (KeyMacroRecording) return v.Refuse(KM_RECORDING);
        // Playback counts as a reason to allow, so a macro can run the execute command while it is
        // itself being played. Recording is tested first and refuses in any case.
        return KeyMacroExists() || KeyMacroPlaying ? v.Allow() : v.Refuse(KM_NONE);
    case IDM_KeyMacroLoad:
        if (KeyMacroPlaying) return v.Refuse(KM_PLAYING);
        return KeyMacroRecording ? v.Refuse(KM_RECORDING) : v.Allow();
    case IDM_KeyMacroSave:
        if (KeyMacroRecording) return v.Refuse(KM_RECORDING);
        if (KeyMacroPlaying) return v.Refuse(KM_PLAYING);
        return KeyMacroExists() ? v.Allow() : v.Refuse(KM_NONE);
    case IDM_KeyMacroStart:
        // Recording does not refuse this command, unlike loading and saving a macro; only playback
        // does.
        return KeyMacroPlaying ? v.Refuse(KM_PLAYING) : v.Allow();
    case IDM_MacroDisableAuto: case IDM_MacroEnableAuto: case IDM_MacroList:
        return MacroEngineLoaded() ? v.Allow() : v.Refuse(NO_KIT);
    case IDM_ExecCommandGetDos:
        return CapturedOutputPath()[0] ? v.Allow() : v.Refuse("DOS の出力が取り込まれていない");
    case IDM_Dictionary: {
        if (!IsDictionaryAvailable()) return v.Refuse(NO_DIC_KIT);
        // Without a document there are no UseDic flags to ask, so an available dictionary is
        // enough.
        if (!doc) return v.Allow();
        const uint8_t use[5] = {doc->UseDic1, doc->UseDic2, doc->UseDic3, doc->UseDic4, doc->UseDic5};
        // One dictionary must have both a file name in the common settings and its flag set in the
        // document. With only DicFile2 named and only UseDic1 set, no index satisfies both and the
        // command is refused.
        for (int i = 0; i < 5; i++)
            if (DicFiles()[i][0] && use[i]) return v.Allow();
        return v.Refuse("共通設定または書式設定で辞書が設定されていない");
    }
    default:
        break;
    }
    if (InRange(id, IDM_HelpAll1, IDM_HelpAll5)) {
        const char* help[5] = {CommonSettings.Help0, CommonSettings.Help1, CommonSettings.Help2,
                               CommonSettings.Help3, CommonSettings.Help4};
        // The ids of such a family are two apart, so half the distance from the first id is the
        // index: IDM_HelpAll1 + 4 gives 2, which is Help2. The other id ranges below are indexed
        // in the same way.
        return help[(id - IDM_HelpAll1) / 2][0] ? v.Allow() : v.Refuse("ヘルプファイル名が共通設定で設定されていない");
    }
    if (InRange(id, IDM_ExecCommand1, IDM_ExecCommand10)) {
        // ExecCommand10 (2463) follows ExecCommand9 (2461) in the id order.
        return IsExternalCommandDefined((id - IDM_ExecCommand1) / 2) ? v.Allow()
                                                                      : v.Refuse("コマンド設定でコマンドが定義されていない");
    }
    // Neither allowed nor refused: the caller goes on to the later tests. The value must stay
    // negative, since 0 and 1 are final answers.
    return -1;
}

// Step 9: the rules of commands that change the text at the cursor.
// 1 allowed (go on), 0 refused.
int TestEditsAtCursor(uint16_t id, Document* doc, Verdict& v)
{
    // The check for commands that accept a selection. It reports read-only before the buffer
    // window, so a document that is both gets the read-only phrase.
    auto editable = [&]() {
        if (doc->ReadOnly) return v.Refuse(READ_ONLY);
        if (IsBufferWindow(doc)) return v.Refuse(BUFFER);
        return 1;
    };
    switch (id) {
    case IDM_Undo: case IDM_UndoUndo:
        return editable();
    case IDM_DeleteBack: case IDM_DeleteChar: case IDM_DeleteChar2:
        if (HasSelection(doc)) return 1;
        break;
    case IDM_BlockBoxSpace:
        return IsBoxSelection(doc) ? 1 : v.Refuse("箱型選択されていない");
    case IDM_DeleteCrLine: case IDM_DeleteCrLine2:
        // The editable test has already written its phrase, so 0 is passed on without a second
        // Refuse.
        if (!editable()) return 0;
        return HasSelection(doc) ? 1 : v.Refuse(NOTHING_SELECTED);
    case IDM_IMECompositionSet:
        if (doc->SelectState != 1) return v.Refuse(NOTHING_SELECTED);
        return editable();
    // These commands work on selected lines as well as on the cursor line, so they must return
    // before the general rule below, which refuses any selection.
    case IDM_FormatCenter: case IDM_FormatCr: case IDM_FormatLeft: case IDM_FormatRight:
    case IDM_FormatQuotationMarks: case IDM_FormatDelCr:
        return editable();
    default:
        break;
    }
    // With ReplaceSel on, pasting, Tab and Return may run over a selection in state 1 or 5. A box
    // selection (3 or 4) skips this block and is refused by the general rule below.
    if (CommonSettings.ReplaceSel && (doc->SelectState == 1 || doc->SelectState == 5)) {
        switch (id) {
        case IDM_BlockPaste: case IDM_BlockPasteS: case IDM_BlockPasteQ: case IDM_BlockPasteSQ:
        case IDM_BlockClipboardPaste: case IDM_BlockClipboardPasteQ: case IDM_BlockClipboardPasteS:
        case IDM_BlockClipboardPasteSQ: case IDM_CharTab: case IDM_CharReturn: case IDM_CharReturn2:
            return editable();
        default:
            break;
        }
    }
    // The general rule for the remaining commands: writable, nothing selected, and a real document
    // window, reported in this order.
    if (doc->ReadOnly) return v.Refuse(READ_ONLY);
    if (HasSelection(doc)) return v.Refuse(SELECTED);
    if (IsBufferWindow(doc)) return v.Refuse(BUFFER);
    return 1;
}

// Serves both as a final answer and as a gate before further tests; on 0 the phrase is already
// filled in.
int NeedsFixedPitch(Document* doc, Verdict& v) { return doc->FixedPitch ? 1 : v.Refuse(PROPORTIONAL); }

// Step 10: the tests with the document.
int TestWithDocument(uint16_t id, Document* doc, Verdict& v)
{
    switch (id) {
    case IDM_FileSave:
        if (IsBufferWindow(doc)) return v.Refuse(BUFFER);
        // An unmodified document may still be saved when one of the four blank and tab settings is
        // on.
        return doc->Modified || doc->TabToSpace || doc->DelLastSp || doc->DelLastZsp || doc->DelLastTab
                   ? v.Allow()
                   : v.Refuse(NOT_CHANGED);
    case IDM_FileOriginal:
        // SavedConverted allows the command even in an unmodified document. Without it the rules
        // of IDM_FileBackup apply, so the case order must stay.
        if (doc->SavedConverted) return v.Allow();
        [[fallthrough]];
    case IDM_FileBackup:
        if (IsBufferWindow(doc)) return v.Refuse(BUFFER);
        return doc->Modified ? v.Allow() : v.Refuse(NOT_CHANGED);
    case IDM_BlockBoxSelect:
        // Box selection needs a fixed-pitch font on top of the rule it shares with the commands
        // below; the fall-through applies both.
        if (!NeedsFixedPitch(doc, v)) return 0;
        [[fallthrough]];
    case IDM_FileSaveAs: case IDM_FileSaveQuit: case IDM_BlockSelect: case IDM_BlockSelectAll:
        return IsBufferWindow(doc) ? v.Refuse(BUFFER) : v.Allow();
    case IDM_BlockPaste: case IDM_BlockPasteS: case IDM_BlockPasteQ: case IDM_BlockPasteSQ:
        return BufferHasText(CUT_BUFFER_SLOT) ? v.Allow() : v.Refuse("カットバッファにデータがない");
    case IDM_BlockBoxPaste:
        // IDM_BlockBoxPaste2 enters one case further down and so is not held to the fixed-pitch
        // rule.
        if (!NeedsFixedPitch(doc, v)) return 0;
        [[fallthrough]];
    case IDM_BlockBoxPaste2:
        return BufferHasText(BOX_CUT_BUFFER_SLOT) ? v.Allow() : v.Refuse("箱型カットバッファにデータがない");
    case IDM_BlockIndent: case IDM_BlockUnindent: case IDM_BlockToTab: case IDM_BlockToSpace:
        // For these four a box selection counts as no selection and gets the same phrase. The
        // other block commands below accept a box.
        if (IsBoxSelection(doc)) return v.Refuse(NOTHING_SELECTED);
        [[fallthrough]];
    case IDM_BlockCut: case IDM_BlockCutAppend: case IDM_BlockToCapital: case IDM_BlockToSmall:
    case IDM_BlockClipboardCut: case IDM_BlockToZenkaku: case IDM_BlockToHankaku: case IDM_BlockToKatakana:
    case IDM_BlockToHiragana:
        if (IsBufferWindow(doc)) return v.Refuse(BUFFER);
        if (doc->ReadOnly) return v.Refuse(READ_ONLY);
        return HasSelection(doc) ? v.Allow() : v.Refuse(NOTHING_SELECTED);
    case IDM_BlockCopy: case IDM_BlockCopyAppend: case IDM_BlockClipboardCopy: case IDM_BlockClipboardCopyQ:
        if (IsBufferWindow(doc)) return v.Refuse(BUFFER);
        return HasSelection(doc) ? v.Allow() : v.Refuse(NOTHING_SELECTED);
    case IDM_BlockClipboardPaste: case IDM_BlockClipboardPasteQ: case IDM_BlockClipboardPasteS:
    case IDM_BlockClipboardPasteSQ:
        // Only asks whether text is on offer; the clipboard is not opened, so the test stays
        // cheap.
        return IsClipboardFormatAvailable(CF_TEXT) ? v.Allow() : v.Refuse("クリップボードにデータがない");
    case IDM_BlockDelete:
        if (IsBufferWindow(doc)) return v.Refuse(BUFFER);
        // Needs no selection, unlike the cut commands above.
        return doc->ReadOnly ? v.Refuse(READ_ONLY) : v.Allow();
    case IDM_Undo:
        return CountUndoSteps(doc) > 0 ? v.Allow() : v.Refuse("１度も変更されていない");
    case IDM_UndoUndo:
        return CountRedoSteps(doc) > 0 ? v.Allow() : v.Refuse("１度もアンドゥされていない");
    case IDM_ReplaceString:
        if (IsBufferWindow(doc)) return v.Refuse(BUFFER);
        if (doc->ReadOnly) return v.Refuse(READ_ONLY);
        // Runs without a selection or with one in state 1; other selection states are refused.
        return doc->SelectState == 0 || doc->SelectState == 1 ? v.Allow() : v.Refuse(SELECTED);
    case IDM_SearchRepeatDown: case IDM_SearchRepeatUp:
        return HasLastFindString() ? v.Allow() : v.Refuse("１度も検索を行っていない");
    case IDM_ReplaceRepeat:
        // Passes null because only the return value is wanted, not the text of the last
        // replacement.
        return FormatLastReplace(nullptr) ? v.Allow() : v.Refuse("１度も置換を行っていない");
    case IDM_MoveLastModify:
        return doc->LastChangedLine != -1 ? v.Allow() : v.Refuse("１度も変更していない");
    case IDM_MoveLastJump: case IDM_MoveLastJumpList:
        return doc->JumpHistory[0] != -1 ? v.Allow() : v.Refuse("１度も大域ジャンプを実行していない");
    case IDM_TextCompare:
        return CountDocumentWindows() >= 2 ? v.Allow() : v.Refuse(TWO_DOCUMENTS);
    case IDM_WindowNext: case IDM_WindowChange: case IDM_WindowTileYoko2: case IDM_WindowTileTate2:
        // Counts panes, whereas IDM_TextCompare above counts document windows, so the two tests
        // can give different answers for the same screen.
        return CountDocumentPanes() > 1 ? v.Allow() : v.Refuse(TWO_DOCUMENTS);
    case IDM_WindowNew:
        if (IsBufferWindow(doc)) return v.Refuse(BUFFER);
        return doc->SecondWindow ? v.Refuse("すでに同一文書の新しいウィンドウを開いている") : v.Allow();
    case IDM_TagJumpBack: case IDM_TagJumpBack1:
        return CanTagJumpBack() ? v.Allow() : v.Refuse("１度もタグジャンプが実行されていない");
    case IDM_HelpKeywordFile: {
        const char* files[3] = {CommonSettings.KeyWordFile, CommonSettings.KeyWordFile2, CommonSettings.KeyWordFile3};
        // A KeywordNum of 3 or more falls back to the first file, which keeps the index inside the
        // array.
        int k = doc->KeywordNum < 3 ? doc->KeywordNum : 0;
        return files[k][0] ? v.Allow() : v.Refuse("キーワードファイル名が共通設定で設定されていない");
    }
    case IDM_ListFunction: case IDM_SearchBracketDown: case IDM_SearchBracketUp:
        // Languages 1 to 9 pass at once. Language 0 passes only with a caption set, and a value
        // such as 10 is refused as the wrong kind whatever the captions are.
        if (doc->Language >= 1 && doc->Language <= 9) return v.Allow();
        if (doc->Language == 0) return AnyCaption(doc) ? v.Allow() : v.Refuse(NO_CAPTION);
        return v.Refuse(WRONG_KIND);
    case IDM_SearchCaptionDown: case IDM_SearchCaptionUp: case IDM_ListCaption:
        return AnyCaption(doc) ? v.Allow() : v.Refuse(NO_CAPTION);
    case IDM_ListPreprocessor:
        return doc->Language == 1 || doc->Language == 2 ? v.Allow() : v.Refuse(WRONG_KIND);
    case IDM_ListIncludeDefine: case IDM_ListCase: case IDM_ListCLanguage:
        return doc->Language == 1 ? v.Allow() : v.Refuse(WRONG_KIND);
    case IDM_ListStruct:
        return doc->Language == 1 || doc->Language == 2 || doc->Language == 4 ? v.Allow() : v.Refuse(WRONG_KIND);
    case IDM_ListComment:
        return doc->Language == 1 || doc->Language == 2 || doc->Language == 4 || doc->Language == 9
                   ? v.Allow()
                   : v.Refuse(WRONG_KIND);
    case IDM_CharRuleRight: case IDM_CharRuleLeft: case IDM_CharRuleUp: case IDM_CharRuleDown:
    case IDM_FormatCenter: case IDM_FormatLeft: case IDM_FormatRight: case IDM_FormatDelCr: case IDM_ModeMailText:
        return NeedsFixedPitch(doc, v);
    case IDM_FormatCr:
        // One of the three settings is enough; the phrase is used only when all three are off.
        if (!doc->ReturnKinsoku && !doc->MailText && !doc->ArticleFormat)
            return v.Refuse("メール文書/箇条書きはインデント/改行をぶら下げる になっていない");
        return NeedsFixedPitch(doc, v);
    case IDM_FormatQuotationMarks:
        if (!NeedsFixedPitch(doc, v)) return 0;
        // The working list, where an empty Quote1 stands for ">".
        return QuoteMarks[0][0] ? v.Allow() : v.Refuse("引用符が書式設定(行桁)で設定されていない");
    case IDM_ModeArticleIndent: case IDM_ModeMailTextArticle: case IDM_ModeMailTextAuto:
        if (!NeedsFixedPitch(doc, v)) return 0;
        return doc->Dangake ? v.Refuse("段掛け実行中の") : v.Allow();
    case IDM_CharCompletionMacro: case IDM_MacroExecMain:
        return MacroEngineLoaded() ? v.Allow() : v.Refuse(NO_KIT);
    case IDM_DictionaryOnCursor: {
        if (!IsDictionaryAvailable()) return v.Refuse(NO_DIC_KIT);
        // Looks only at the document's flags, not at whether a file is named for the dictionary,
        // so it can pass where IDM_Dictionary refuses.
        return doc->UseDic1 || doc->UseDic2 || doc->UseDic3 || doc->UseDic4 || doc->UseDic5
                   ? v.Allow()
                   : v.Refuse("辞書ファイルが書式設定で設定されていない");
    }
    default:
        break;
    }
    if (InRange(id, IDM_Help1, IDM_Help5) || InRange(id, IDM_HelpOnCursor1, IDM_HelpOnCursor5)) {
        // Both id families share the document's five help files. With id equal to
        // IDM_HelpOnCursor1 + 6 the index is 3, the same as for IDM_Help1 + 6.
        int k = InRange(id, IDM_Help1, IDM_Help5) ? (id - IDM_Help1) / 2 : (id - IDM_HelpOnCursor1) / 2;
        const char* name = doc->HelpFileName[k];
        // Unlike the names in the common settings, the document's entry is tested for null before
        // its first character.
        return name && name[0] ? v.Allow() : v.Refuse("ヘルプファイル名が書式設定で設定されていない");
    }
    if (InRange(id, IDM_HelpUser1, IDM_HelpUser3)) {
        const char* files[3] = {CommonSettings.UserHelp1, CommonSettings.UserHelp2, CommonSettings.UserHelp3};
        return files[(id - IDM_HelpUser1) / 2][0] ? v.Allow()
                                                  : v.Refuse("ユーザヘルプファイル名が共通設定で設定されていない");
    }
    if (InRange(id, IDM_CharShort1, IDM_CharShort3)) {
        const char* files[3] = {CommonSettings.ShortFile1, CommonSettings.ShortFile2, CommonSettings.ShortFile3};
        return files[(id - IDM_CharShort1) / 2][0] ? v.Allow()
                                                   : v.Refuse("短縮入力ファイル名が共通設定で設定されていない");
    }
    if (InRange(id, IDM_CharCompletion1, IDM_CharCompletion3)) {
        const char* files[3] = {CommonSettings.CompletionFile1, CommonSettings.CompletionFile2,
                                CommonSettings.CompletionFile3};
        return files[(id - IDM_CharCompletion1) / 2][0] ? v.Allow()
                                                        : v.Refuse("補完入力ファイルが共通設定で設定されていない");
    }
    if (InRange(id, IDM_CharCompletionDic1, IDM_CharCompletionDic5)) {
        if (!IsDictionaryAvailable()) return v.Refuse(NO_DIC_KIT);
        return DicFiles()[(id - IDM_CharCompletionDic1) / 2][0] ? v.Allow()
                                                                 : v.Refuse("辞書ファイル名が共通設定で設定されていない");
    }
    // A command without a rule of its own is allowed, so a new command that has a precondition
    // needs a case above.
    return v.Allow();
}

}  // namespace

void FormatRefusal(char* out, int size, const char* reason)
{
    // A null reason is printed as an empty phrase, and output beyond size is cut.
    snprintf(out, size_t(size), "× %sため実行できません", reason ? reason : "");
}

// Command is a command id when zero or positive, and the complement of a row of CommandTable when
// negative. Doc may be null. WantReason switches on the playback check; the phrase itself depends
// on reason being non-null.
int IsCommandEnabled(Document* doc, int command, int wantReason, char* reason)
{
    Verdict v{reason};
    if (reason) reason[0] = 0;
    // Refused before anything else, so neither playback nor the table can let these two through.
    if (command == IDM_IMECompositionList || command == IDM_IMECompositionSet) return v.Refuse(UNDEFINED);
    if (wantReason && KeyMacroPlaying) {
        int id = command;
        if (command < 0) {
            int row = ~command;
            // A row past the end of the table becomes id 0, which is not the execute command and
            // is therefore refused during playback.
            id = row < COMMAND_COUNT ? CommandTable[row].Id : 0;
        }
        // While a macro plays, this settles the matter for every command: only IDM_KeyMacroExec
        // passes, and the literal ids below are not reached.
        return id == IDM_KeyMacroExec ? v.Allow() : v.Refuse(KM_PLAYING);
    }
    // These ids are answered before the table lookup, so they need no row and no flags.
    switch (command) {
    case 1033: case 1047: case 2951: case 2955: case 2971: case 2973: case 2975: case 2977: case 2979: case 2981:
        return v.Allow();
    case 2953: case 2957: case 2959: case 2965: case 2966: case 2967: case 2968: case 2969:
        return ActiveDocumentWindow ? v.Allow() : v.Refuse(NO_DOCUMENT);
    default:
        break;
    }
    int row;
    if (command < 0) {
        // The complement keeps row 0 expressible as a negative number: -1 is row 0 and -5 is row
        // 4.
        row = ~command;
        if (row >= COMMAND_COUNT) return v.Allow();
    } else {
        unsigned id = unsigned(command);
        if (id >= FIRST_MACRO_MENU_ID) {
            // A menu item is first translated to its command. The result goes through the tests
            // below, so it may be a macro command or an ordinary id.
            id = MacroMenuItemCommand(id);
            if (!id) return v.Refuse("");
        }
        if (id >= FIRST_MACRO_COMMAND_ID) {
            if (!MacroEngineLoaded()) return v.Refuse(NO_KIT);
            // The macro host gives the answer and gets the raw buffer, not the Verdict, to write
            // its own reason.
            return MacroCommandRefusal(doc, id, reason);
        }
        row = CommandRowFromId(int(id));
        if (row < 0) return v.Refuse("");
    }
    const CommandEntry& e = CommandTable[row];
    // A row whose description is empty stands for a command that is not defined.
    if (!CommandTextPool[e.Description]) return v.Refuse(UNDEFINED);
    int early = TestWithoutDocument(e.Id, doc, v);
    if (early >= 0) return early;
    // Comes after the first tests, so a command flagged as needing no document is still held to
    // its own rule there.
    if (e.Flags & CMD_NO_DOCUMENT) return v.Allow();
    // Either an active document window or a window of the given document's own will do. The null
    // check after it covers an active window with no document passed in.
    if (!ActiveDocumentWindow && !(doc && doc->Window)) return v.Refuse(NO_DOCUMENT);
    if (!doc) return v.Refuse("");
    // The edit rules go first: pasting into a read-only document with an empty cut buffer reports
    // the read-only state, not the buffer.
    if ((e.Flags & CMD_EDITS_AT_CURSOR) && !TestEditsAtCursor(e.Id, doc, v)) return 0;
    return TestWithDocument(e.Id, doc, v);
}

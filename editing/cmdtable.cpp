// The command table: 336 rows in their fixed order (key bindings, the
// name checksums and the macro host index rows by position), a terminator
// row, and the pool of their texts.  The pool and the rows are built at
// compile time from the literals, so the offsets fit whatever character set
// the literals are compiled in.
#include "editing/commands.h"

#include <array>
#include <cstddef>

#include "display/services.h"
#include "editing/blockconv.h"
#include "editing/cursor.h"
#include "editing/cutcopy.h"
#include "editing/delete.h"
#include "editing/format.h"
#include "editing/ime.h"
#include "editing/jump.h"
#include "editing/keylist.h"
#include "editing/keymacro.h"
#include "editing/keyset.h"
#include "editing/linebreak.h"
#include "editing/marks.h"
#include "editing/paste.h"
#include "editing/rules.h"
#include "editing/scroll.h"
#include "editing/select.h"
#include "editing/words.h"
#include "macrohost/services.h"
#include "search/services.h"
#include "shell/services.h"
#include "textstore/filecmds.h"
#include "textstore/opencmds.h"
#include "textstore/saveas.h"
#include "textstore/undo.h"

// Turns a readable list of command rows into two constant arrays: fixed-size entries and one
// character pool that holds their texts. PoolSize first measures the list, because its result is
// the bound of the pool array; BuildTable then walks the same list in the same order, copies each
// text and records where it began. The finished object is reached through CommandTable and
// CommandTextPool, and a text is read by adding an entry's offset to the pool pointer. Measuring
// and copying have to agree on the number of bytes per text, so a change to one needs the same
// change in the other.
[[maybe_unused]] static const char Version[] = "@(#)cmdtable.cpp version=1";

namespace {

// Source form of one row, with plain string pointers so that the list stays readable. It exists
// for the compile-time build; the lookups use CommandEntry, where the three pointers have become
// 16-bit offsets. The members are filled by position, so their order here has to follow the order
// of the values in the rows below: two numbers, the handler, then description, name and label.
struct RowText {
    // Copied unchanged into the finished row; nothing in the build tests a bit of it. The type has
    // to be unsigned, since rows such as ListCaption carry 0x8000, which a signed 16-bit member
    // would refuse as a narrowing conversion inside the braces.
    uint16_t Flags;
    // Zero is reserved for the terminator. The lookups by id, name and handler stop at the first
    // row whose Id is 0, so a zero in the middle of the list would hide every row after it. A
    // duplicate would be shadowed as well: CommandRowFromId returns the first match. The ids do
    // not rise with the position, as the first three rows show with 1117, 1113 and 1115.
    uint16_t Id;
    // The address of a function is a constant expression, which lets the handler take part in a
    // table built at compile time. Nothing ties it to the name beside it, so a wrong pairing
    // compiles without complaint. Two rows with one handler would both run, but
    // CommandRowFromHandler would report just the first of them. The terminator has a null
    // handler, and that lookup turns null away before it scans.
    CommandHandler Handler;
    // May be empty, as for ModeDebug and TagJumpMark, but not null: the length and copy loops read
    // the first character without a test. An empty text still takes one byte in the pool, its NUL,
    // and so has an offset of its own.
    const char* Description;
    // The key of the lookups by name and by checksum, so renaming a command also changes what text
    // finds it. CommandIdFromName takes the first row that fits and ignores case after the first
    // letter, so two names that differ only there would hide the later one. Names are plain ASCII,
    // and their length in bytes is therefore the same in whatever character set the literals are
    // compiled.
    const char* Name;
    // Labels are padded to six display columns, with a full-width character counting as two: "貼付
    // " is two wide characters and two blanks. A command without a label text has six blanks, not
    // an empty string; Dummy, Dummy2 and the terminator are the rows with a truly empty one.
    // Columns are not bytes, so the space a label takes in the pool depends on the character set.
    const char* Label;
};

// clang-format off
constexpr RowText ROW_TEXTS[] = {
    {0x0110, 1117, BlockBoxEdit, "ウィンドウを開いて箱型カットバッファの参照", "BlockBoxEdit", "      "},
    {0x0210, 1113, BlockBoxPaste, "箱型カットバッファの貼り付け", "BlockBoxPaste", "箱貼付"},
    {0x0210, 1115, BlockBoxPaste2, "箱型カットバッファを挿入して貼り付け", "BlockBoxPaste2", "      "},
    {0x0010, 1111, BlockBoxSelect, "箱型選択の開始", "BlockBoxSelect", "箱選択"},
    {0x0210, 1179, BlockBoxSpace, "箱型選択範囲を空白にする", "BlockBoxSpace", "      "},
    {0x0010, 1135, BlockClipboardCopy, "選択範囲をクリップボードへコピー", "BlockClipboardCopy", "      "},
    {0x0010, 1171, BlockClipboardCopyQ, "選択範囲を引用符付きでクリップボードへコピー", "BlockClipboardCopyQ", "      "},
    {0x0010, 1133, BlockClipboardCut, "選択範囲をクリップボードへカット", "BlockClipboardCut", "      "},
    {0x0210, 1137, BlockClipboardPaste, "クリップボードから貼り付け", "BlockClipboardPaste", "      "},
    {0x0210, 1173, BlockClipboardPasteQ, "クリップボードから引用符付きで貼り付け", "BlockClipboardPasteQ", "      "},
    {0x0210, 1165, BlockClipboardPasteS, "クリップボードから貼り付けて選択", "BlockClipboardPasteS", "      "},
    {0x0210, 1177, BlockClipboardPasteSQ, "クリップボードから引用符付きで貼り付けて選択", "BlockClipboardPasteSQ", "      "},
    {0x0010, 1105, BlockCopy, "選択範囲をカットバッファへコピー", "BlockCopy", "コピー"},
    {0x0010, 1123, BlockCopyAppend, "選択範囲をカットバッファに追加コピー", "BlockCopyAppend", "追加コ"},
    {0x0010, 1167, BlockCopyQ, "選択範囲を引用符付きでコピー", "BlockCopyQ", "      "},
    {0x0010, 1103, BlockCut, "選択範囲をカットバッファへカット", "BlockCut", "カット"},
    {0x0010, 1121, BlockCutAppend, "選択範囲をカットバッファに追加カット", "BlockCutAppend", "追加カ"},
    {0x0010, 1139, BlockDelete, "選択範囲を削除", "BlockDelete", "      "},
    {0x0110, 1109, BlockEdit, "ウィンドウを開いてカットバッファの参照", "BlockEdit", "      "},
    {0x0010, 1129, BlockIndent, "選択範囲の行を字下げ", "BlockIndent", "      "},
    {0x0010, 1141, BlockModeChange, "選択の種類を切り替え", "BlockModeChange", "      "},
    {0x0210, 1107, BlockPaste, "カットバッファの貼り付け", "BlockPaste", "貼付  "},
    {0x0210, 1169, BlockPasteQ, "カットバッファを引用符付きで貼り付け", "BlockPasteQ", "      "},
    {0x0210, 1163, BlockPasteS, "カットバッファを貼り付けて選択", "BlockPasteS", "      "},
    {0x0210, 1175, BlockPasteSQ, "カットバッファを引用符付きで貼り付けて選択", "BlockPasteSQ", "      "},
    {0x0010, 1101, BlockSelect, "選択の開始または終了", "BlockSelect", "選択  "},
    {0x0010, 1143, BlockSelectAll, "文書全体を選択", "BlockSelectAll", "      "},
    {0x0010, 1147, BlockSelectEnd, "選択範囲の終わりを決める", "BlockSelectEnd", "      "},
    {0x0010, 1145, BlockSelectStart, "選択範囲の始まりを決める", "BlockSelectStart", "      "},
    {0x0010, 1125, BlockToCapital, "選択範囲を大文字にする", "BlockToCapital", "      "},
    {0x0010, 1151, BlockToHankaku, "選択範囲を半角文字にする", "BlockToHankaku", "      "},
    {0x0010, 1157, BlockToHiragana, "選択範囲をひらがなにする", "BlockToHiragana", "      "},
    {0x0010, 1155, BlockToKatakana, "選択範囲をカタカナにする", "BlockToKatakana", "      "},
    {0x0010, 1127, BlockToSmall, "選択範囲を小文字にする", "BlockToSmall", "      "},
    {0x0010, 1161, BlockToSpace, "選択範囲のタブを空白にする", "BlockToSpace", "      "},
    {0x0010, 1159, BlockToTab, "選択範囲の空白をタブにする", "BlockToTab", "      "},
    {0x0110, 1153, BlockToZenHan, "全角半角変換の設定", "BlockToZenHan", "      "},
    {0x0010, 1149, BlockToZenkaku, "選択範囲を全角文字にする", "BlockToZenkaku", "      "},
    {0x0010, 1131, BlockUnindent, "選択範囲の行の字下げを戻す", "BlockUnindent", "      "},
    {0x0240, 2007, CharChangeAlpha, "カーソル位置の英字の大文字小文字を切り替え", "CharChangeAlpha", "      "},
    {0x0240, 2013, CharChangeJisToSjis, "JISコードの文字をシフトJISに変換", "CharChangeJisToSjis", "      "},
    {0x0640, 2039, CharCompletion1, "補完入力ファイル1による補完", "CharCompletion1", "      "},
    {0x0640, 2041, CharCompletion2, "補完入力ファイル2による補完", "CharCompletion2", "      "},
    {0x0640, 2043, CharCompletion3, "補完入力ファイル3による補完", "CharCompletion3", "      "},
    {0x0640, 2045, CharCompletionDic1, "辞書1による補完入力", "CharCompletionDic1", "      "},
    {0x0640, 2047, CharCompletionDic2, "辞書2による補完入力", "CharCompletionDic2", "      "},
    {0x0640, 2049, CharCompletionDic3, "辞書3による補完入力", "CharCompletionDic3", "      "},
    {0x0640, 2051, CharCompletionDic4, "辞書4による補完入力", "CharCompletionDic4", "      "},
    {0x0640, 2053, CharCompletionDic5, "辞書5による補完入力", "CharCompletionDic5", "      "},
    {0x0640, 2055, CharCompletionMacro, "マクロによる補完入力", "CharCompletionMacro", "      "},
    {0x0640, 2009, CharControl, "コントロール文字の入力", "CharControl", "      "},
    {0x0240, 2001, CharDate, "今日の日付を入力", "CharDate", "      "},
    {0x0240, 2057, CharFormFeed, "改ページ文字の入力", "CharFormFeed", "      "},
    {0x0240, 2011, CharLine, "罫線モードの切り替え", "CharLine", "罫線  "},
    {0x0240, 2025, CharMerge, "次の行と連結", "CharMerge", "      "},
    {0x0240, 2029, CharPReturn, "段落の改行を入力", "CharPReturn", "      "},
    {0x0240, 2027, CharReturn, "改行", "CharReturn", "改行  "},
    {0x0240, 2031, CharReturn2, "字下げしないで改行", "CharReturn2", "      "},
    {0x0240, 2021, CharRuleDown, "罫線を下に引く", "CharRuleDown", "      "},
    {0x0240, 2017, CharRuleLeft, "罫線を左に引く", "CharRuleLeft", "      "},
    {0x0240, 2015, CharRuleRight, "罫線を右に引く", "CharRuleRight", "      "},
    {0x0240, 2019, CharRuleUp, "罫線を上に引く", "CharRuleUp", "      "},
    {0x0640, 2033, CharShort1, "短縮入力ファイル1による短縮入力", "CharShort1", "      "},
    {0x0640, 2035, CharShort2, "短縮入力ファイル2による短縮入力", "CharShort2", "      "},
    {0x0640, 2037, CharShort3, "短縮入力ファイル3による短縮入力", "CharShort3", "      "},
    {0x0240, 2023, CharSplit, "カーソル位置で行を分割", "CharSplit", "      "},
    {0x0240, 2005, CharTab, "タブの入力", "CharTab", "Tab   "},
    {0x0240, 2003, CharTime, "現在の時刻を入力", "CharTime", "      "},
    {0x0102, 1119, Delete1LineEdit, "ウィンドウを開いて行削除バッファの参照", "Delete1LineEdit", "      "},
    {0x0202, 1201, DeleteBack, "カーソルの左の文字を削除", "DeleteBack", "BackSp"},
    {0x0202, 1203, DeleteChar, "カーソル位置の文字を削除", "DeleteChar", "Del   "},
    {0x0202, 1229, DeleteChar2, "カーソル位置の文字を削除(行末では連結)", "DeleteChar2", "      "},
    {0x0202, 1221, DeleteCharPop, "削除した文字をカーソル位置に戻す", "DeleteCharPop", "      "},
    {0x0202, 1225, DeleteCrLine, "選択範囲の改行を削除", "DeleteCrLine", "      "},
    {0x0202, 1227, DeleteCrLine2, "選択範囲の改行を削除して詰める", "DeleteCrLine2", "      "},
    {0x0202, 1207, DeleteEndLine, "カーソルから行末まで削除", "DeleteEndLine", "      "},
    {0x0202, 1219, DeleteEndLineCr, "カーソルから改行まで削除", "DeleteEndLineCr", "      "},
    {0x0202, 1209, DeleteLine, "カーソル行を削除", "DeleteLine", "      "},
    {0x0202, 1223, DeleteLineCr, "改行までの論理行を削除", "DeleteLineCr", "      "},
    {0x0202, 1213, DeleteLinePop, "削除した行をカーソル位置に戻す", "DeleteLinePop", "      "},
    {0x0202, 1215, DeleteLinePopPush, "削除した行を戻して行削除バッファに残す", "DeleteLinePopPush", "      "},
    {0x0202, 1205, DeleteStartLine, "行頭からカーソルまで削除", "DeleteStartLine", "      "},
    {0x0202, 1211, DeleteWord, "カーソル位置の単語を削除", "DeleteWord", "      "},
    {0x0202, 1217, DeleteWordLeft, "カーソルの左の単語を削除", "DeleteWordLeft", "      "},
    {0x0100, 2719, Dictionary, "辞書引き", "Dictionary", "      "},
    {0x0000, 2723, DictionaryOnCursor, "カーソル位置の単語を辞書引き", "DictionaryOnCursor", "      "},
    {0x0100, 2501, Dummy, "何もしない", "Dummy", ""},
    {0x0100, 2503, Dummy2, "ピッ", "Dummy2", ""},
    {0x1100, 2445, ExecCommand1, "外部コマンド1を実行", "ExecCommand1", "      "},
    {0x1100, 2463, ExecCommand10, "外部コマンド10を実行", "ExecCommand10", "      "},
    {0x1100, 2447, ExecCommand2, "外部コマンド2を実行", "ExecCommand2", "      "},
    {0x1100, 2449, ExecCommand3, "外部コマンド3を実行", "ExecCommand3", "      "},
    {0x1100, 2451, ExecCommand4, "外部コマンド4を実行", "ExecCommand4", "      "},
    {0x1100, 2453, ExecCommand5, "外部コマンド5を実行", "ExecCommand5", "      "},
    {0x1100, 2455, ExecCommand6, "外部コマンド6を実行", "ExecCommand6", "      "},
    {0x1100, 2457, ExecCommand7, "外部コマンド7を実行", "ExecCommand7", "      "},
    {0x1100, 2459, ExecCommand8, "外部コマンド8を実行", "ExecCommand8", "      "},
    {0x1100, 2461, ExecCommand9, "外部コマンド9を実行", "ExecCommand9", "      "},
    {0x1100, 2465, ExecCommandGetDos, "DOSの出力を取り込む", "ExecCommandGetDos", "      "},
    {0x1100, 2467, ExecCommandSet, "外部コマンドの設定", "ExecCommandSet", "      "},
    {0x1100, 2443, ExecFileManager, "ファイルマネージャの起動", "ExecFileManager", "      "},
    {0x0004, 1013, FileAllSave, "編集中の文書をすべて保存", "FileAllSave", "      "},
    {0x0004, 1021, FileAllSaveEnd, "編集中の文書をすべて保存してＶＪを終了", "FileAllSaveEnd", "      "},
    {0x0004, 1031, FileAppend, "選択範囲または文書をファイルに追加", "FileAppend", "      "},
    {0x0004, 1023, FileBackup, "編集中の文書をバックアップ", "FileBackup", "      "},
    {0x0004, 1025, FileBackupAll, "編集中の文書をすべてバックアップ", "FileBackupAll", "      "},
    {0x0404, 1011, FileClose, "保存しないで編集終了", "FileClose", "閉じる"},
    {0x0104, 1039, FileEditKeyFile, "キー定義ファイルを開く", "FileEditKeyFile", "      "},
    {0x0004, 1037, FileInformation, "文書の情報を表示", "FileInformation", "      "},
    {0x0104, 1017, FileLastList, "直前に編集したファイルを開く", "FileLastList", "直前  "},
    {0x0104, 1019, FileList, "編集中の文書の一覧", "FileList", "一覧  "},
    {0x0104, 1027, FileNew, "新しい文書を作る", "FileNew", "新規  "},
    {0x0504, 1001, FileOpen, "新たにファイルを開く", "FileOpen", "開く  "},
    {0x0504, 1045, FileOpen2, "新たにファイルを開く(パス切り替え付き)", "FileOpen2", "      "},
    {0x0504, 1041, FileOpenVJ, "新たにファイルを開く(ＶＪ独自ダイアログ)", "FileOpenVJ", "開く V"},
    {0x0504, 1043, FileOpenCommon, "新たにファイルを開く(共通ダイアログ)", "FileOpenCommon", "      "},
    {0x0404, 1015, FileOriginal, "編集を無効にして元に戻す", "FileOriginal", "      "},
    {0x0004, 1029, FilePrint, "文書を印刷", "FilePrint", "印刷  "},
    {0x0104, 1007, FileVJEnd, "ＶＪを終了", "FileVJEnd", "終了  "},
    {0x0004, 1003, FileSave, "文書を上書きして保存", "FileSave", "保存  "},
    {0x0404, 1005, FileSaveAs, "名前を付けて保存", "FileSaveAs", "別名  "},
    {0x0404, 1035, FileSaveAsDelMemo, "メモを除いて名前を付けて保存", "FileSaveAsDelMemo", "      "},
    {0x0004, 1009, FileSaveQuit, "上書き保存後、編集終了", "FileSaveQuit", "保存終"},
    {0x0480, 2705, Font, "フォントの設定", "Font", "ﾌｫﾝﾄ  "},
    {0x0240, 2081, FormatCenter, "カーソル行を中央にそろえる", "FormatCenter", "      "},
    {0x0240, 2083, FormatCr, "段落を整形して改行を入れる", "FormatCr", "      "},
    {0x0240, 2091, FormatDelCr, "段落の改行を削除して詰める", "FormatDelCr", "      "},
    {0x0240, 2085, FormatLeft, "カーソル行を左にそろえる", "FormatLeft", "      "},
    {0x0240, 2089, FormatQuotationMarks, "引用符付きで段落を整形", "FormatQuotationMarks", "      "},
    {0x0240, 2087, FormatRight, "カーソル行を右にそろえる", "FormatRight", "      "},
    {0x2100, 2431, Help, "ＶＪのヘルプ", "Help", "ヘルプ"},
    {0x2000, 2401, Help1, "書式設定のヘルプファイル1を開く", "Help1", "ﾍﾙﾌﾟ1 "},
    {0x2000, 2403, Help2, "書式設定のヘルプファイル2を開く", "Help2", "ﾍﾙﾌﾟ2 "},
    {0x2000, 2405, Help3, "書式設定のヘルプファイル3を開く", "Help3", "ﾍﾙﾌﾟ3 "},
    {0x2000, 2407, Help4, "書式設定のヘルプファイル4を開く", "Help4", "ﾍﾙﾌﾟ4 "},
    {0x2000, 2409, Help5, "書式設定のヘルプファイル5を開く", "Help5", "ﾍﾙﾌﾟ5 "},
    {0x2100, 2421, HelpAll1, "共通設定のヘルプファイル1を開く", "HelpAll1", "      "},
    {0x2100, 2423, HelpAll2, "共通設定のヘルプファイル2を開く", "HelpAll2", "      "},
    {0x2100, 2425, HelpAll3, "共通設定のヘルプファイル3を開く", "HelpAll3", "      "},
    {0x2100, 2427, HelpAll4, "共通設定のヘルプファイル4を開く", "HelpAll4", "      "},
    {0x2100, 2429, HelpAll5, "共通設定のヘルプファイル5を開く", "HelpAll5", "      "},
    {0x2100, 2433, HelpIndex, "ヘルプの目次", "HelpIndex", "      "},
    {0x2100, 2435, HelpKeyWord, "キーワードでヘルプを検索", "HelpKeyWord", "      "},
    {0x2000, 2481, HelpKeywordFile, "キーワードファイルでヘルプを引く", "HelpKeywordFile", "      "},
    {0x2000, 2411, HelpOnCursor1, "カーソル位置の単語でヘルプファイル1を引く", "HelpOnCursor1", "      "},
    {0x2000, 2413, HelpOnCursor2, "カーソル位置の単語でヘルプファイル2を引く", "HelpOnCursor2", "      "},
    {0x2000, 2415, HelpOnCursor3, "カーソル位置の単語でヘルプファイル3を引く", "HelpOnCursor3", "      "},
    {0x2000, 2417, HelpOnCursor4, "カーソル位置の単語でヘルプファイル4を引く", "HelpOnCursor4", "      "},
    {0x2000, 2419, HelpOnCursor5, "カーソル位置の単語でヘルプファイル5を引く", "HelpOnCursor5", "      "},
    {0x2000, 2437, HelpUser1, "ユーザヘルプ1を開く", "HelpUser1", "      "},
    {0x2000, 2439, HelpUser2, "ユーザヘルプ2を開く", "HelpUser2", "      "},
    {0x2000, 2441, HelpUser3, "ユーザヘルプ3を開く", "HelpUser3", "      "},
    {0x0240, 2509, IMECompositionList, "変換候補の一覧", "IMECompositionList", "      "},
    {0x0240, 2511, IMECompositionSet, "選択範囲を再変換", "IMECompositionSet", "      "},
    {0x0100, 2507, IMERegisterWord, "ＩＭＥへの単語登録", "IMERegisterWord", "      "},
    {0x0500, 1901, KeyMacroExec, "キーマクロの実行(中止はESCキー)", "KeyMacroExec", "KM実行"},
    {0x0500, 1909, KeyMacroExecN, "キーマクロを回数を指定して実行", "KeyMacroExecN", "      "},
    {0x0500, 1903, KeyMacroLoad, "キーマクロをファイルから読み込む", "KeyMacroLoad", "      "},
    {0x0500, 1905, KeyMacroSave, "キーマクロをファイルに保存", "KeyMacroSave", "      "},
    {0x0500, 1907, KeyMacroStart, "キーマクロの記録開始または記録終了", "KeyMacroStart", "KM開始"},
    {0x4100, 2707, KeySet, "キー定義設定", "KeySet", "キー  "},
    {0x8000, 1725, ListCaption, "見出し一覧", "ListCaption", "見出し"},
    {0x8000, 1711, ListCase, "Ｃ言語の switch-case 一覧", "ListCase", "case L"},
    {0x8000, 1723, ListCLanguage, "Ｃ言語の制御文一覧", "ListCLanguage", "c言語L"},
    {0x8000, 1715, ListComment, "コメント一覧", "ListComment", "ｺﾒﾝﾄ L"},
    {0x8500, 1719, ListEdit, "編集機能一覧", "ListEdit", "      "},
    {0x8000, 1701, ListFunction, "関数定義一覧/見出し一覧", "ListFunction", "関数 L"},
    {0x8000, 1707, ListIncludeDefine, "Ｃ言語の #include, #define 一覧", "ListIncludeDefine", "incdef"},
    {0x8100, 1717, ListKey, "キー定義一覧", "ListKey", "      "},
    {0x8000, 1705, ListMark, "マーク行一覧", "ListMark", "ﾏｰｸ L "},
    {0x8000, 1703, ListPreprocessor, "プリプロセッサ一覧", "ListPreprocessor", "ﾌﾟﾘﾌﾟﾛ"},
    {0x8000, 1713, ListStruct, "struct 一覧", "ListStruct", "strucL"},
    {0x8000, 1709, ListUser, "ユーザ定義文字列一覧", "ListUser", "User L"},
    {0x8000, 1721, ListUserInput, "ユーザ定義文字列一覧（入力付き）", "ListUserInput", "UserLI"},
    {0x0100, 2601, MacroDisableAuto, "自動実行マクロを止める", "MacroDisableAuto", "      "},
    {0x0100, 2603, MacroEnableAuto, "自動実行マクロを有効にする", "MacroEnableAuto", "      "},
    {0x0000, 2605, MacroExecMain, "マクロの実行", "MacroExecMain", "      "},
    {0x0100, 2607, MacroList, "マクロの一覧", "MacroList", "      "},
    {0x0000, 2101, MarkReset, "カーソル行のマークを消す", "MarkReset", "      "},
    {0x0000, 2107, MarkResetAll, "すべてのマークを消す", "MarkResetAll", "      "},
    {0x0000, 2109, MarkSearchDown, "↓方向へマーク行を検索", "MarkSearchDown", "      "},
    {0x0000, 2111, MarkSearchUp, "↑方向へマーク行を検索", "MarkSearchUp", "      "},
    {0x0000, 2103, MarkSet, "カーソル行にマークを付ける", "MarkSet", "      "},
    {0x0000, 2105, MarkToggle, "カーソル行のマークを付け外し", "MarkToggle", "マーク"},
    {0x1100, 2243, MenuBar1, "メニューバーの1番目のメニューを開く", "MenuBar1", "      "},
    {0x1100, 2245, MenuBar2, "メニューバーの2番目のメニューを開く", "MenuBar2", "      "},
    {0x1100, 2247, MenuBar3, "メニューバーの3番目のメニューを開く", "MenuBar3", "      "},
    {0x1100, 2249, MenuBar4, "メニューバーの4番目のメニューを開く", "MenuBar4", "      "},
    {0x1100, 2251, MenuBar5, "メニューバーの5番目のメニューを開く", "MenuBar5", "      "},
    {0x1100, 2253, MenuBar6, "メニューバーの6番目のメニューを開く", "MenuBar6", "      "},
    {0x1100, 2255, MenuBar7, "メニューバーの7番目のメニューを開く", "MenuBar7", "      "},
    {0x1100, 2257, MenuBar8, "メニューバーの8番目のメニューを開く", "MenuBar8", "      "},
    {0x1100, 2259, MenuBar9, "メニューバーの9番目のメニューを開く", "MenuBar9", "      "},
    {0x1100, 2271, MenuKey1, "キー定義ファイルのメニュー1を開く", "MenuKey1", "      "},
    {0x1100, 2273, MenuKey2, "キー定義ファイルのメニュー2を開く", "MenuKey2", "      "},
    {0x1100, 2275, MenuKey3, "キー定義ファイルのメニュー3を開く", "MenuKey3", "      "},
    {0x1100, 2277, MenuKey4, "キー定義ファイルのメニュー4を開く", "MenuKey4", "      "},
    {0x1100, 2279, MenuKey5, "キー定義ファイルのメニュー5を開く", "MenuKey5", "      "},
    {0x1100, 2281, MenuKey6, "キー定義ファイルのメニュー6を開く", "MenuKey6", "      "},
    {0x1100, 2283, MenuKey7, "キー定義ファイルのメニュー7を開く", "MenuKey7", "      "},
    {0x1100, 2285, MenuKey8, "キー定義ファイルのメニュー8を開く", "MenuKey8", "      "},
    {0x1100, 2287, MenuKey9, "キー定義ファイルのメニュー9を開く", "MenuKey9", "      "},
    {0x1000, 2157, MenuLine, "ウィンドウのステータス行のメニュー", "MenuLine", "      "},
    {0x1100, 2151, MenuPopup, "ポップアップメニューを開く", "MenuPopup", "      "},
    {0x1100, 2155, MenuStatusBar, "ステータスバーのメニュー", "MenuStatusBar", "      "},
    {0x1000, 2159, MenuStatusLine, "ステータス行のメニュー", "MenuStatusLine", "      "},
    {0x1100, 2153, MenuToolBar, "ツールバーのメニュー", "MenuToolBar", "      "},
    {0x4000, 2289, ModeArticleIndent, "箇条書きのぶら下げ on/off", "ModeArticleIndent", "      "},
    {0x0100, 2235, ModeDebug, "", "ModeDebug", "      "},
    {0x4000, 2201, ModeInsert, "挿入・上書きモードの切り替え", "ModeInsert", "挿/上 "},
    {0x4000, 2297, ModeMailText, "メール文書モード on/off", "ModeMailText", "      "},
    {0x4000, 2291, ModeMailTextArticle, "メール文書の箇条書き on/off", "ModeMailTextArticle", "      "},
    {0x4000, 2299, ModeMailTextAuto, "メール文書の自動判定 on/off", "ModeMailTextAuto", "      "},
    {0x4400, 2265, ModePageLine, "１ページの行数の設定", "ModePageLine", "      "},
    {0x4400, 2217, ModePrintComment, "コメントの色分け on/off", "ModePrintComment", "      "},
    {0x4400, 2209, ModePrintEOF, "[EOF]の表示 on/off", "ModePrintEOF", "      "},
    {0x4400, 2207, ModePrintFold, "折り返し記号の表示 on/off", "ModePrintFold", "      "},
    {0x4500, 2293, ModePrintFunctionKey, "ファンクションキーの表示 on/off", "ModePrintFunctionKey", "      "},
    {0x4400, 2227, ModePrintHScroll, "横スクロールバーの表示 on/off", "ModePrintHScroll", "      "},
    {0x4400, 2219, ModePrintKeyword, "キーワードの色分け on/off", "ModePrintKeyword", "      "},
    {0x4400, 2213, ModePrintModify, "変更行マークの表示 on/off", "ModePrintModify", "      "},
    {0x4400, 2221, ModePrintNumber, "行番号の表示 on/off", "ModePrintNumber", "      "},
    {0x4400, 2205, ModePrintReturn, "改行記号の表示 on/off", "ModePrintReturn", "      "},
    {0x4400, 2237, ModePrintRuler, "ルーラーの表示 on/off", "ModePrintRuler", "      "},
    {0x4500, 2231, ModePrintStatusBar, "ステータスバーの表示 on/off", "ModePrintStatusBar", "      "},
    {0x4400, 2223, ModePrintStatusLine, "ステータス行の表示 on/off", "ModePrintStatusLine", "      "},
    {0x4400, 2215, ModePrintString, "文字列の色分け on/off", "ModePrintString", "      "},
    {0x4400, 2203, ModePrintTab, "タブ記号の表示 on/off", "ModePrintTab", "      "},
    {0x4500, 2229, ModePrintToolBar, "ツールバーの表示 on/off", "ModePrintToolBar", "      "},
    {0x4500, 2715, ModePrintToolList, "常駐リストの表示 on/off", "ModePrintToolList", "      "},
    {0x4400, 2211, ModePrintUnderEOF, "[EOF]以降の罫線表示 on/off", "ModePrintUnderEOF", "      "},
    {0x4500, 2241, ModePrintUnderline, "カーソル行の下線表示 on/off", "ModePrintUnderline", "      "},
    {0x4400, 2225, ModePrintVScroll, "縦スクロールバーの表示 on/off", "ModePrintVScroll", "      "},
    {0x4400, 2731, ModePrintWidthRule, "折り返し位置の線の表示 on/off", "ModePrintWidthRule", "      "},
    {0x4400, 2295, ModePrintZenSpace, "全角空白の表示 on/off", "ModePrintZenSpace", "      "},
    {0x4400, 2233, ModeReadOnly, "書き込み禁止 on/off", "ModeReadOnly", "      "},
    {0x4100, 2701, ModeSetAllWindow, "共通設定", "ModeSetAllWindow", "共通  "},
    {0x4000, 2703, ModeSetFormat, "書式設定", "ModeSetFormat", "書式  "},
    {0x4100, 2721, ModeStatusBarPos, "ステータスバーの位置の切り替え", "ModeStatusBarPos", "      "},
    {0x4100, 2239, ModeSwitchToolBar, "ツールバーの切り替え", "ModeSwitchToolBar", "      "},
    {0x4400, 2267, ModeTateYoko, "縦書き・横書きの切り替え", "ModeTateYoko", "      "},
    {0x4100, 2713, ModeToolListActive, "常駐リストをアクティブにする", "ModeToolListActive", "      "},
    {0x4100, 2709, ModeToolListChange, "常駐リストのタイプを変更する", "ModeToolListChange", "      "},
    {0x4100, 2711, ModeToolListMove, "常駐リストの位置を変更する", "ModeToolListMove", "      "},
    {0x4400, 2733, ModeView, "表示モードの切り替え", "ModeView", "      "},
    {0x0000, 2121, Modify2SearchDown, "↓方向へ保存前の変更行を検索", "Modify2SearchDown", "      "},
    {0x0000, 2123, Modify2SearchUp, "↑方向へ保存前の変更行を検索", "Modify2SearchUp", "      "},
    {0x0000, 2113, ModifyResetAll, "すべての変更行マークを消す", "ModifyResetAll", "      "},
    {0x0000, 2115, ModifySearchDown, "↓方向へ変更行を検索", "ModifySearchDown", "↓変更"},
    {0x0000, 2117, ModifySearchUp, "↑方向へ変更行を検索", "ModifySearchUp", "↑変更"},
    {0x0001, 1523, MoveBeginningLine, "行頭へ移動", "MoveBeginningLine", "      "},
    {0x0001, 1515, MoveDownChar, "１行下に移動", "MoveDownChar", "↓    "},
    {0x0001, 1531, MoveEndLine, "行末へ移動", "MoveEndLine", "      "},
    {0x0001, 1505, MoveFileBottom, "文書の最後へ移動", "MoveFileBottom", "最後  "},
    {0x0001, 1501, MoveFileTop, "文書の先頭へ移動", "MoveFileTop", "先頭  "},
    {0x0001, 1509, MoveLastJump, "直前のジャンプ位置へ戻る", "MoveLastJump", "      "},
    {0x0001, 1511, MoveLastJumpList, "ジャンプ履歴の一覧", "MoveLastJumpList", "      "},
    {0x0001, 1507, MoveLastModify, "最後に変更した行へ移動", "MoveLastModify", "      "},
    {0x0001, 1519, MoveLeftChar, "１文字左に移動", "MoveLeftChar", "←    "},
    {0x0001, 1521, MoveLeftLine, "行の左端へ移動", "MoveLeftLine", "      "},
    {0x0001, 1517, MoveLeftWord, "１単語左に移動", "MoveLeftWord", "      "},
    {0x0401, 1503, MoveLine, "指定行へジャンプ", "MoveLine", "行番号"},
    {0x0401, 1513, MoveLineX, "文書の割合の位置へジャンプ", "MoveLineX", "      "},
    {0x0001, 1527, MoveRightChar, "１文字右に移動", "MoveRightChar", "→    "},
    {0x0001, 1533, MoveRightLine, "行の右端へ移動", "MoveRightLine", "      "},
    {0x0001, 1525, MoveRightWord, "１単語右に移動", "MoveRightWord", "      "},
    {0x0001, 1529, MoveScreenTop, "画面の先頭行へ移動", "MoveScreenTop", "      "},
    {0x0001, 1535, MoveUpChar, "１行上に移動", "MoveUpChar", "↑    "},
    {0x0100, 2505, Repeat, "最後の操作を繰り返し", "Repeat", "Repeat"},
    {0x0008, 1435, ReplaceMemo, "メモを置換", "ReplaceMemo", "      "},
    {0x0208, 1409, ReplaceRepeat, "直前の置換を繰り返し", "ReplaceRepeat", "      "},
    {0x0408, 1403, ReplaceString, "文字列を置換", "ReplaceString", "置換  "},
    {0x0001, 1601, ScrollDown2Line, "２行下にスクロール", "ScrollDown2Line", "      "},
    {0x0001, 1631, ScrollDown2Line2Win, "もう一方のウィンドウを２行下にスクロール", "ScrollDown2Line2Win", "      "},
    {0x0001, 1627, ScrollDown2LineR, "カーソルを残して２行下にスクロール", "ScrollDown2LineR", "      "},
    {0x0001, 1603, ScrollDownHalfPage, "半画面下にスクロール", "ScrollDownHalfPage", "半↓  "},
    {0x0001, 1605, ScrollDownLine, "１行下にスクロール", "ScrollDownLine", "      "},
    {0x0001, 1629, ScrollDownLine2Win, "もう一方のウィンドウを１行下にスクロール", "ScrollDownLine2Win", "      "},
    {0x0001, 1625, ScrollDownLineR, "カーソルを残して１行下にスクロール", "ScrollDownLineR", "      "},
    {0x0001, 1637, ScrollDownLineS, "カーソルと一緒に１行下にスクロール", "ScrollDownLineS", "      "},
    {0x0001, 1607, ScrollDownPage, "１画面下にスクロール", "ScrollDownPage", "頁↓  "},
    {0x0001, 1609, ScrollLeft, "左にスクロール", "ScrollLeft", "      "},
    {0x0001, 1611, ScrollRight, "右にスクロール", "ScrollRight", "      "},
    {0x0001, 1613, ScrollUp2Line, "２行上にスクロール", "ScrollUp2Line", "      "},
    {0x0001, 1635, ScrollUp2Line2Win, "もう一方のウィンドウを２行上にスクロール", "ScrollUp2Line2Win", "      "},
    {0x0001, 1623, ScrollUp2LineR, "カーソルを残して２行上にスクロール", "ScrollUp2LineR", "      "},
    {0x0001, 1615, ScrollUpHalfPage, "半画面上にスクロール", "ScrollUpHalfPage", "半↑  "},
    {0x0001, 1617, ScrollUpLine, "１行上にスクロール", "ScrollUpLine", "      "},
    {0x0001, 1633, ScrollUpLine2Win, "もう一方のウィンドウを１行上にスクロール", "ScrollUpLine2Win", "      "},
    {0x0001, 1621, ScrollUpLineR, "カーソルを残して１行上にスクロール", "ScrollUpLineR", "      "},
    {0x0001, 1639, ScrollUpLineS, "カーソルと一緒に１行上にスクロール", "ScrollUpLineS", "      "},
    {0x0001, 1619, ScrollUpPage, "１画面上にスクロール", "ScrollUpPage", "頁↑  "},
    {0x0008, 1413, SearchBracketDown, "↓方向へ行頭の{/見出しを検索", "SearchBracketDown", "{ ▼  "},
    {0x0008, 1415, SearchBracketUp, "↑方向へ行頭の{/見出しを検索", "SearchBracketUp", "{ ▲  "},
    {0x0008, 1423, SearchCaptionDown, "↓方向へ見出しを検索", "SearchCaptionDown", "見出▼"},
    {0x0008, 1425, SearchCaptionUp, "↑方向へ見出しを検索", "SearchCaptionUp", "見出▲"},
    {0x0008, 1427, SearchComboDown, "↓方向へ検索ボックスの文字列を検索", "SearchComboDown", "      "},
    {0x0008, 1429, SearchComboUp, "↑方向へ検索ボックスの文字列を検索", "SearchComboUp", "      "},
    {0x0008, 1431, SearchMemoDown, "↓方向へメモを検索", "SearchMemoDown", "      "},
    {0x0008, 1433, SearchMemoUp, "↑方向へメモを検索", "SearchMemoUp", "      "},
    {0x0008, 1419, SearchPair, "対応する括弧へ移動", "SearchPair", "      "},
    {0x0008, 1417, SearchRepeat, "直前の検索を繰り返し", "SearchRepeat", "      "},
    {0x0008, 1405, SearchRepeatDown, "↓方向へ直前の検索を繰り返し", "SearchRepeatDown", "↓検索"},
    {0x0008, 1407, SearchRepeatUp, "↑方向へ直前の検索を繰り返し", "SearchRepeatUp", "↑検索"},
    {0x0408, 1401, SearchString, "文字列を検索", "SearchString", "検索  "},
    {0x0008, 1411, SearchWordDown, "↓方向へカーソル位置の単語を検索", "SearchWordDown", "      "},
    {0x0008, 1421, SearchWordUp, "↑方向へカーソル位置の単語を検索", "SearchWordUp", "      "},
    {0x0008, 1801, TagJump, "タグジャンプ", "TagJump", "タグ  "},
    {0x0008, 1807, TagJumpBack, "タグジャンプから戻る", "TagJumpBack", "      "},
    {0x0008, 1809, TagJumpBack1, "タグジャンプから１つ戻る", "TagJumpBack1", "      "},
    {0x0008, 1803, TagJumpDirect, "ファイル名を指定してタグジャンプ", "TagJumpDirect", "タグ直"},
    {0x0008, 1805, TagJumpMark, "", "TagJumpMark", "      "},
    {0x0008, 2119, TextCompare, "２つの文書を比較", "TextCompare", "      "},
    {0x4100, 2717, ToolBarSet, "ツールバーの設定", "ToolBarSet", "      "},
    {0x0240, 1301, Undo, "直前の変更を元に戻す", "Undo", "Undo  "},
    {0x0040, 1305, UndoClear, "アンドゥ情報を消す", "UndoClear", "      "},
    {0x0040, 1307, UndoClearAll, "すべての文書のアンドゥ情報を消す", "UndoClearAll", "      "},
    {0x0240, 1303, UndoUndo, "アンドゥを取り消す", "UndoUndo", "Redo  "},
    {0x0100, 2261, VersionDialog, "バージョン情報", "VersionDialog", "      "},
    {0x0120, 2329, WindowAppMaximize, "アプリケーションウィンドウを最大の大きさにする", "WindowAppMaximize", "VJ最大"},
    {0x0120, 2331, WindowAppMinimize, "アプリケーションウィンドウをアイコンにする", "WindowAppMinimize", "      "},
    {0x0120, 2333, WindowAppRestore, "アプリケーションウィンドウを元の大きさに戻す", "WindowAppRestore", "      "},
    {0x0120, 2303, WindowCascade, "ウィンドウを重ねて表示", "WindowCascade", "      "},
    {0x0020, 2311, WindowChange, "前のウィンドウに切り替え", "WindowChange", "切替  "},
    {0x0520, 2305, WindowCloseAll, "すべてのウィンドウを閉じる", "WindowCloseAll", "      "},
    {0x0120, 2307, WindowIcon, "アイコンを整列", "WindowIcon", "      "},
    {0x0020, 2321, WindowMaximize, "ウィンドウを最大の大きさにする", "WindowMaximize", "      "},
    {0x0020, 2323, WindowMinimize, "ウィンドウをアイコンにする", "WindowMinimize", "      "},
    {0x0020, 2327, WindowNew, "同じ文書の新しいウィンドウを開く", "WindowNew", "      "},
    {0x0020, 2309, WindowNext, "次のウィンドウに切り替え", "WindowNext", "次窓  "},
    {0x0020, 2319, WindowRepaint, "ウィンドウを描き直す", "WindowRepaint", "      "},
    {0x0020, 2325, WindowRestore, "ウィンドウを元の大きさに戻す", "WindowRestore", "      "},
    {0x0020, 2313, WindowTileTate, "ウィンドウを縦に並べて表示", "WindowTileTate", "      "},
    {0x0020, 2317, WindowTileTate2, "２つのウィンドウを縦に並べて表示", "WindowTileTate2", "      "},
    {0x0020, 2301, WindowTileYoko, "ウィンドウを横に並べて表示", "WindowTileYoko", "      "},
    {0x0020, 2315, WindowTileYoko2, "２つのウィンドウを横に並べて表示", "WindowTileYoko2", "      "},
    {0, 0, nullptr, "", "", ""},
};
// clang-format on
static_assert(std::size(ROW_TEXTS) == COMMAND_COUNT + 1);

// Counts the bytes before the NUL, so "Undo" gives 4 and "" gives 0. It is written out because
// strlen is not guaranteed to be usable in a constant expression, and the result is needed as an
// array bound. A multibyte character counts once for each of its bytes, which is what the pool
// needs. A null pointer would stop the compilation, since reading through it is not a constant
// expression.
constexpr size_t TextLength(const char* s)
{
    size_t n = 0;
    while (s[n]) n++;
    // The NUL is left out of the result; PoolSize adds it for the three texts of a row together.
    return n;
}

// Computes the exact number of bytes that BuildTable will write, before the pool type exists. It
// has to be a separate pass because the length of a std::array is part of its type. Going through
// the literals themselves keeps the size right when a text is edited or when the character set
// changes the number of bytes per character.
constexpr size_t PoolSize()
{
    // Wider than the 16-bit offsets on purpose: a sum beyond 65535 stays intact here and can be
    // caught by the assertion below, where a 16-bit sum would have wrapped to a small and
    // plausible value.
    size_t n = 0;
    // The 3 stands for the terminating NULs of the three texts. ModeDebug, with an empty
    // description, a name of 9 letters and a label of 6 blanks, adds 0 + 9 + 6 + 3 = 18 bytes. The
    // terminator row is part of the loop as well and adds 3 bytes, one for each empty text.
    // Leaving out the 3 would make the pool too short, and the copy in BuildTable would then fail
    // to compile.
    for (const RowText& r : ROW_TEXTS)
        n += TextLength(r.Description) + TextLength(r.Name) + TextLength(r.Label) + 3;
    return n;
}
// The largest offset is PoolSize() - 1, the empty label of the terminator, so under this limit
// each offset fits. Without the check the cast in BuildTable would wrap silently: a text at 65546
// would get offset 10 and show the middle of another text. The limit can be reached without adding
// a row, because the Japanese texts take more bytes in UTF-8, with three for a kana, than in
// Shift-JIS with two for a full-width one.
static_assert(PoolSize() < 0x10000, "row offsets are 16-bit");

// Pool and rows travel in one object because a constexpr function has a single return value and
// the offsets mean something only with the pool they were made for. Building them together keeps
// an offset from ever being paired with a pool of another layout.
struct BuiltTable {
    // Many NUL-terminated strings end to end, not one string: string functions applied to an
    // offset stop at the end of that one text. The array is filled exactly, with no spare byte at
    // the end.
    std::array<char, PoolSize()> Pool;
    // The extra element is the terminator. The scans that test Id rely on it to stop, and
    // BuildCommandNameChecksums as well as the lookups by row number read it like an ordinary row,
    // so its offsets have to be valid too.
    std::array<CommandEntry, COMMAND_COUNT + 1> Rows;
};

// Copies the texts and converts the rows in one pass. As it is evaluated by the compiler, a write
// beyond the end of the pool is not a memory error at run time but a failed build, which makes any
// disagreement with PoolSize on the short side visible at once.
constexpr BuiltTable BuildTable()
{
    // The empty braces are needed: before C++20 a constexpr function may not contain an
    // uninitialised variable, and the arrays would otherwise hold indeterminate values until they
    // are filled.
    BuiltTable t{};
    // Index of the next free byte in the pool. It only moves forward, and put is the one place
    // that changes it, so texts can neither overlap nor leave gaps.
    size_t at = 0;
    // Appends one text with its NUL and returns where it starts. The captures are by reference
    // because each call has to continue where the previous one ended; a captured copy of the
    // position would put every text at the start of the pool. The lambda can run at compile time,
    // as lambdas that meet the constexpr rules are implicitly constexpr since C++17.
    auto put = [&](const char* s) {
        // Has to be taken before the loop, which moves the position to the end of the text. The
        // narrowing cast loses nothing, thanks to the assertion on the pool size.
        uint16_t offset = uint16_t(at);
        // Copies byte by byte, so a multibyte character is carried over whole without being
        // recognised. For an empty text the body does not run, and the offset then points at the
        // NUL written next.
        for (size_t k = 0; s[k]; k++) t.Pool[at++] = s[k];
        // The byte is already zero from the initialisation, but the position still has to step
        // over it. Without that step the next text would begin on the terminator, and reading
        // "BlockCopy" would run on into its label.
        t.Pool[at++] = 0;
        return offset;
    };
    // Runs over the terminator too, giving it three valid offsets to empty strings. The same index
    // is used for source and result, so a row keeps its position; that matters because the
    // checksum array and the row numbers returned by the lookups refer to rows by position. New
    // rows therefore shift the numbers of all rows behind them.
    for (size_t i = 0; i < std::size(ROW_TEXTS); i++) {
        const RowText& r = ROW_TEXTS[i];
        // The three calls append in this order, and each must happen once per row to match the
        // count in PoolSize. Suppose ModeDebug starts at position p: its empty description gets p
        // and takes one byte, the name gets p + 1 and takes ten, the label gets p + 11 and takes
        // seven, and the next row starts at p + 18.
        uint16_t d = put(r.Description);
        uint16_t n = put(r.Name);
        // Equal texts are not shared: the label of six blanks is stored again for each row that
        // has it. PoolSize counts the repeats in the same way, so merging duplicates here alone
        // would leave unused bytes at the end of the pool.
        uint16_t l = put(r.Label);
        // Filled by position. The three offsets have the same type, so exchanging two of them
        // would compile and show up only as, say, a description returned where a name was asked
        // for. The order has to follow the declaration of CommandEntry.
        t.Rows[i] = CommandEntry{r.Flags, r.Id, r.Handler, d, n, l};
    }
    // At this point the position equals PoolSize(): the same texts were counted and copied, each
    // with one NUL.
    return t;
}

// Declaring the object constexpr forces the build to happen in the compiler, so nothing has to run
// at program start and the table can be used even from the initialisers of other source files. It
// has static storage duration, which keeps the two pointers below valid for the whole run.
constexpr BuiltTable TABLE = BuildTable();

}  // namespace

// Points at the first row; the length is not carried along, so users go by COMMAND_COUNT or by the
// zero Id. Both the rows and the pointer are const. A const variable at namespace scope is private
// to its source file unless it was declared extern before, so other files reach this one through
// the declaration in editing/commands.h.
const CommandEntry* const CommandTable = TABLE.Rows.data();
// Base address for the offsets in the rows: CommandTextPool + CommandTable[i].Name is an ordinary
// NUL-terminated string. The texts are never copied out, so the pointers handed out by
// CommandNameFromRow and its siblings stay valid and must not be freed or written to.
const char* const CommandTextPool = TABLE.Pool.data();

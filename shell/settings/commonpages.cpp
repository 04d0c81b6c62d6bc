// The pages of the common settings host: each edits fields of
// CommonSettings (the [Mode] section of VJW.INI) through its table; a page
// adds its enabling rules, the radio groups it sets itself and the
// refreshes a changed setting needs.  No page here refuses an apply.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/wstr.h"
#include "display/bars.h"
#include "display/colors.h"
#include "macrohost/toolbars.h"
#include "shell/tools/extcmds.h"
#include "textstore/dialogrun.h"
#include "textstore/scratch.h"
#include "editing/caret.h"
#include "editing/commands.h"
#include "macrohost/events.h"
#include "search/services.h"
#include "shell/cmdline.h"
#include "macrohost/engine.h"
#include "search/dictionary.h"
#include "shell/services.h"
#include "shell/messages.h"
#include "display/font.h"
#include "textstore/msgbox.h"
#include "shell/settings/pageengine.h"
#include "shell/settings/pages.h"
#include "shell/settingsio.h"
#include "shell/startup.h"
#include "textstore/settings.h"
#include "textstore/winutil.h"

// Answers the messages a settings host sends to its pages. Except on the colour page, PAGE_INIT
// fills the controls through the page's table, PAGE_APPLY stores them back into CommonSettings,
// and PAGE_HELP looks up a help text in the same table. Simple pages leave this to TablePage;
// others handle a message first and fall through to it for the rest. Where a changed setting must
// show at once, the page copies the old values before the store and compares them afterwards.
// Values kept outside CommonSettings pass through the variables below, filled before the load and
// copied back after the store. Page Z also opens dialog 235, which makes a dictionary index.
[[maybe_unused]] static const char Version[] = "@(#)commonpages.cpp version=1";

namespace {

// The two editor-wide switches of pages R and S, and the option masks as
// text, while their page is shown.
uint16_t AutoMacrosDisabledSwitch = 0;
// A 0 or 1 copy of SaveAtExit that the table of page S can point at. PAGE_INIT sets it before the
// controls are loaded and PAGE_APPLY copies it back after they are stored; in between, a click on
// the page leaves SaveAtExit itself alone.
uint16_t SaveAtExitSwitch = 0;
// Row 0 is VJMODE and row 1 VJMODE2, both in hexadecimal without a prefix. A 16-bit value prints
// as four digits at most, so ten bytes hold it with its end.
char MaskText[2][10];
// The dictionary and file of the index dialog 235.
int IndexDictionary = 0;
// Set together with IndexDictionary by page Z just before it runs dialog 235, which reads both.
// The size matches the 80 given for the dictionary file names in the table of page Z.
char IndexFile[80];

// Page P 表示 (dialog 230)
static const ControlBinding PageCommon230Table[] = {
    Check(23002, &CommonSettings.TitlePath, "タイトルバーに表示するファイル名はディレクトリも表示"),
    Text(23070, CommonSettings.WallPaper, 80, "ふすま紙ファイルの指定"),
    Check(23007, &CommonSettings.CursorTypeDos, "挿入モードのときのカーソルは 文字の半分の高さ"),
    Radio(23009, &CommonSettings.MouseIBEAM, 1, "ドキュメントウィンドウ内でのマウスカーソルの形は Ｉ"),
    Radio(23010, &CommonSettings.MouseIBEAM, 0, "ドキュメントウィンドウ内でのマウスカーソルの形は 矢印"),
    Check(23011, &CommonSettings.ModifyResetSave, "文書を保存したら変更行マークをクリア(解除)する"),
    Check(23012, &CommonSettings.MdiScrollBar, "アプリケーションウィンドウにスクロールバーをつける"),
    Check(23014, &CommonSettings.CursorUnderline, "カーソル行にアンダーラインを表示する"),
    Check(23016, &CommonSettings.FlashLess, "画面のちらつきを防止"),
    Number(23050, &CommonSettings.RuleScale, 2, "ルーラの罫線を何桁おきで表示するかの指定(1～99)"),
    Number(23051, &CommonSettings.MarkSaveSize, 4, "指定したサイズ以下の文書サイズの時マークを保存する"),
    Check(23017, &CommonSettings.AppMaxHideCaption, "アプリケーションウィンドウを最大化したときにタイトルとメニューバーを消す"),
    Radio(23023, &CommonSettings.StatusKanjiCode, 4, "ステータスラインに表示する文字コードは 保存するときのコード"),
    Radio(23018, &CommonSettings.StatusKanjiCode, 0, "ステータスラインに表示する文字コードは シフトＪＩＳ"),
    Radio(23019, &CommonSettings.StatusKanjiCode, 1, "ステータスラインに表示する文字コードは ＪＩＳ"),
    Radio(23020, &CommonSettings.StatusKanjiCode, 2, "ステータスラインに表示する文字コードは ＥＵＣ"),
    Radio(23021, &CommonSettings.StatusKanjiCode, 3, "ステータスラインに表示する文字コードは 区点"),
    EndOfTable(),
};

// Page L ツールバー (dialog 288)
static const ControlBinding PageCommon288Table[] = {
    Check(28800, &CommonSettings.ToolBar, "メニューバーの下にツールバーを表示"),
    Check(28808, &CommonSettings.ToolBarCheck, "使用不可能なツールバーのボタンは×印をつける"),
    Check(28838, &CommonSettings.TIconGray, "使用不可能なツールバーのボタンは淡色または網掛けで表示する"),
    Check(28801, &CommonSettings.StatusBar, "ウィンドウの一番下にステータスバーを表示"),
    Check(28813, &CommonSettings.ToolBar1Line, "ツールバーは１行で表示し、切換表示する"),
    Check(28833, &CommonSettings.ToolBarIconName, "ツールバーのアイコンは文字も表示する"),
    Check(28818, &CommonSettings.FunctionKey, "ステータスバーの上にファンクションキーの状態を表示"),
    Check(28819, &CommonSettings.PrLineStatus, "ステータスバーの右端に行/桁などを表示"),
    HelpOnly(28826, "ツールバー・ステータスバーのフォントを変更"),
    Check(28834, &CommonSettings.StatusPosNormal, "ステータスバーの状況表示エリア と 行/桁/時間表示エリアを交換"),
    Radio(28835, &CommonSettings.ToolBarType, 0, "ツールバーをメニューバーの下に置く"),
    Radio(28836, &CommonSettings.ToolBarType, 11, "ツールバーを浮動タイプにする(縦）"),
    Radio(28837, &CommonSettings.ToolBarType, 10, "ツールバーを浮動タイプにする(横）"),
    EndOfTable(),
};

// Page U 常駐リスト (dialog 299)
static const ControlBinding PageCommon299Table[] = {
    Check(29920, &CommonSettings.AlwaysWinPrint, "常駐リストを表示する"),
    Radio(29921, &CommonSettings.AlwaysWin, 1, "常駐リストに編集している文書一覧を表示する"),
    Radio(29922, &CommonSettings.AlwaysWin, 2, "常駐リストに最近編集した文書一覧を表示する"),
    Radio(29923, &CommonSettings.AlwaysWin, 4, "常駐リストに最後に実行した一覧機能の結果を表示する"),
    Radio(29924, &CommonSettings.AlwaysWin, 3, "常駐リストにカレントディレクトリの内容を表示する"),
    Radio(29926, &CommonSettings.AlwaysWin, 5, "常駐リストにバインダ一覧を表示する"),
    Check(29925, &CommonSettings.AlwaysWinAutoMove, "常駐リストの強調位置をカーソル行と連動させる"),
    HelpOnly(29929, "常駐リストのフォントを変更"),
    Check(29932, &CommonSettings.AlwaysWinAutoNew, "文書が変更されたら常駐リスト自動的に更新する"),
    Text(29933, CommonSettings.ExcludeExt, 64, "他のアプリで開く拡張子　スペースで区切って複数記述可能"),
    EndOfTable(),
};

// Page E 編集 (dialog 231)
static const ControlBinding PageCommon231Table[] = {
    Check(23102, &CommonSettings.ShiftSelect, "Shift + カーソル移動操作 でテキストを選択"),
    Check(23104, &CommonSettings.ClickStartSelect, "左ボタンのドラッグでテキストを選択"),
    Check(23109, &CommonSettings.UpDownLine, "選択時にカーソルを上下に移動すると行選択にする"),
    HelpOnly(23111, "罫線を引くときは全角文字（太）を使用"),
    HelpOnly(23112, "罫線を引くときは全角文字（細）を使用"),
    HelpOnly(23113, "罫線を引くときは半角文字を使用"),
    Check(23120, &CommonSettings.Delete0ByteFile, "文書を閉じるときに０バイトのファイルは確認の上削除"),
    Check(23121, &CommonSettings.ReplaceSel, "選択時の文字入力で選択領域を置き換える"),
    Check(23123, &CommonSettings.ReplaceSpaceSkip, "置換確認時のスペース入力は置換しないで次を検索する"),
    Check(23124, &CommonSettings.IgnoreMenuKey, "単独で押した ALT キーを無視する"),
    Check(23125, &CommonSettings.RuleProtect, "カーソル位置以降に罫線がある時は罫線を保護する"),
    Check(23126, &CommonSettings.JumpLineNotMove, "検索時に画面上のカーソル行を動かさない"),
    EndOfTable(),
};

// Page V ｽｸﾛｰﾙ/移動 (dialog 254)
static const ControlBinding PageCommon254Table[] = {
    Number(25450, &CommonSettings.ScrollMargin, 1, "↑でウィンドウ端の何行手前からスクロールさせるか(0～9)"),
    Number(25453, &CommonSettings.ScrollMargin2, 2, "↓でウィンドウ端の何行手前からスクロールさせるか(0～99)"),
    Number(25451, &CommonSettings.JumpScroll, 2, "指定した行数以下のジャンプはスクロールして表示"),
    Number(25452, &CommonSettings.HighScroll, 1, "↑↓で画面がスクロールするとき、まとめてスクロールする行数(1～4)"),
    Check(25400, &CommonSettings.HighMove2H, "←→で半角文字上は２文字移動する"),
    Check(25401, &CommonSettings.HighMoveV, "↑↓で高速移動する"),
    Number(25454, &CommonSettings.HighMoveVStart, 4, "キーを押してから高速移動を開始するまでの時間(ミリ秒)"),
    Number(25455, &CommonSettings.HighMoveVRepeat, 2, "高速移動時のキーのリピート間隔(ミリ秒)"),
    Check(25402, &CommonSettings.HighMoveH, "←→で高速移動する"),
    Number(25458, &CommonSettings.HighMoveHStart, 4, "キーを押してから高速移動を開始するまでの時間(ミリ秒)"),
    Number(25459, &CommonSettings.HighMoveHRepeat, 2, "高速移動時のキーのリピート間隔(ミリ秒)"),
    Number(25456, &CommonSettings.HighScrollTime, 4, "キーを押してからまとめてスクロールを開始するまでの時間(ミリ秒)"),
    Number(25457, &CommonSettings.HighMoveTime, 4, "←→で半角文字上は２文字移動を開始するまでの時間(ミリ秒)"),
    EndOfTable(),
};

// Page M マウス (dialog 239)
static const ControlBinding PageCommon239Table[] = {
    Check(23900, &CommonSettings.StringDragDrop, "選択文字列をドラッグ＆ドロップで移動またはコピー"),
    Radio(23901, &CommonSettings.DragMove, 1, "ドラッグ開始時は 移動モード"),
    Radio(23902, &CommonSettings.DragMove, 0, "ドラッグ開始時は コピーモード"),
    Radio(23903, &CommonSettings.DragRightButton, 0, "ドラッグ時の右ボタンは何もしない"),
    Radio(23904, &CommonSettings.DragRightButton, 1, "ドラッグ時の右ボタンでドロップ中止"),
    Radio(23905, &CommonSettings.DragRightButton, 2, "ドラッグ時の右ボタンは 移動/コピー の切り換え"),
    Check(23906, &CommonSettings.TrackPopup, "右クリックでのﾎﾟｯﾌﾟｱｯﾌﾟﾒﾆｭｰは左ボタンを押さなくても強調項目が移動する"),
    Check(23907, &CommonSettings.ClickXToLeft, "文字をｸﾘｯｸしたとき、文字の左にｶｰｿﾙを移動 / 文字の右側なら次の文字に移動"),
    Number(23950, &CommonSettings.WheelScroll, 1, "インテリマウスのホイールの回転でスクロールする行数"),
    Check(23908, &CommonSettings.SelectCancelClick, "選択範囲をクリックまたは、選択範囲にドロップしたときに選択を解除"),
    Check(23909, &CommonSettings.IgnoreClickNotActive, "アクティブでないウィンドウへのクリックを無視する"),
    EndOfTable(),
};

// Page O 開く (dialog 232)
static const ControlBinding PageCommon232Table[] = {
    Check(23202, &CommonSettings.RestoreChildWindow, "ウィンドウ位置・大きさを閉じたときの状態に復元"),
    Check(23205, &CommonSettings.ChildMax, "最初にファイルを開くときはウィンドウを最大化"),
    Check(23200, &CommonSettings.ExtOpenDialog, "「開く」ダイアログは拡張ダイアログを使用"),
    Number(23250, &CommonSettings.OpenReadSize, 4, "開いたときに読み込むファイルのサイズ"),
    Number(23251, &CommonSettings.FreeReadSize, 4, "暇なときに先読みする上限のファイルサイズ"),
    Check(23207, &CommonSettings.RestoreCursor, "開いたときにカーソル行・ｘ位置を、前回閉じたときの状態に戻す"),
    Check(23209, &CommonSettings.QueryOpenNew, "開こうとしたファイルがディスクにないときは確認する"),
    Check(23211, &CommonSettings.QueryOpenBinary, " 開こうとしたファイルがバイナリファイルのときは確認する"),
    Text(23270, CommonSettings.OpenType, 60, "「開く」ダイアログで最初に表示するファイル"),
    Text(23290, CommonSettings.EUCDrive, 5, "テキストのコードを EUC で処理するドライブ（最大４ドライブ）"),
    Number(23252, &CommonSettings.OpenWidth, 3, "新規に文書を開いたときのウィンドウの初期幅"),
    Number(23253, &CommonSettings.OpenHeight, 3, "新規に文書を開いたときのウィンドウの初期高さ"),
    Check(23215, &CommonSettings.OpenCurDir, "開くダイアログで最初に表示するディレクトリはカレントディレクトリ"),
    Text(23271, CommonSettings.DefExt, 4, "名前を付けて保存の時のデフォルト拡張子"),
    EndOfTable(),
};

// Page B バックアップ (dialog 234)
static const ControlBinding PageCommon234Table[] = {
    Number(23450, &CommonSettings.Backupn, 1, "バックアップファイルを作成する数(1～9) BAK, BK2～BK9 まで"),
    Text(23470, CommonSettings.BackupDir, 64, "バックアップファイルを作成するディレクトリ(ドライブ名は指定できません)"),
    Check(23402, &CommonSettings.Backup, "変更したファイルを自動的にバックアップする"),
    Number(23451, &CommonSettings.BackupCount, 4, ""),
    Number(23452, &CommonSettings.BackupSec, 4, ""),
    Number(23453, &CommonSettings.BackupMin, 4, ""),
    Check(23406, &CommonSettings.BackupDelSave, "ファイルを保存したときに自動バックアップファイルを削除する"),
    Check(23407, &CommonSettings.BackupDelClose, "ファイルを閉じるときに自動バックアップファイルを削除する"),
    Check(23408, &CommonSettings.Mirror, "ファイルを２重に保存する"),
    Text(23471, CommonSettings.MirrorDir, 80, "２重保存するディレクトリ（ドラッグ＆ドロップ可能）"),
    EndOfTable(),
};

// Page N 次回起動時 (dialog 233)
static const ControlBinding PageCommon233Table[] = {
    HelpOnly(23308, "次回起動時に、最後に編集していたファイルを自動的に開く"),
    HelpOnly(23309, "次回起動時に、無題ファイルを開く"),
    HelpOnly(23310, "次回起動時に、何も開かない"),
    Check(23303, &CommonSettings.RestoreWindow, "次回起動時に、ウィンドウの位置・大きさを復元"),
    Text(23311, CommonSettings.ExcHist, 33, "最近編集した文書一覧から除外する拡張子（スペースで区切って複数記述可能）"),
    EndOfTable(),
};

// Page H ヘルプ (dialog 236)
static const ControlBinding PageCommon236Table[] = {
    Text(23670, CommonSettings.Help0, 80, "共通ﾍﾙﾌﾟﾌｧｲﾙ１のファイル名(ドラッグ＆ドロップが可能) ALT Z でﾍﾙﾌﾟ表示"),
    Text(23671, CommonSettings.Help1, 80, "共通ﾍﾙﾌﾟﾌｧｲﾙ２のファイル名(ドラッグ＆ドロップが可能) ALT Z でﾍﾙﾌﾟ表示"),
    Text(23672, CommonSettings.Help2, 80, "共通ﾍﾙﾌﾟﾌｧｲﾙ３のファイル名(ドラッグ＆ドロップが可能) ALT Z でﾍﾙﾌﾟ表示"),
    Text(23673, CommonSettings.Help3, 80, "共通ﾍﾙﾌﾟﾌｧｲﾙ４のファイル名(ドラッグ＆ドロップが可能) ALT Z でﾍﾙﾌﾟ表示"),
    Text(23674, CommonSettings.Help4, 80, "共通ﾍﾙﾌﾟﾌｧｲﾙ５のファイル名(ドラッグ＆ドロップが可能) ALT Z でﾍﾙﾌﾟ表示"),
    Text(23675, CommonSettings.UserHelp1, 80, "ユーザヘルプファイル１のファイル名(ドラッグ＆ドロップが可能)"),
    Text(23676, CommonSettings.UserHelp2, 80, "ユーザヘルプファイル２のファイル名(ドラッグ＆ドロップが可能)"),
    Text(23677, CommonSettings.UserHelp3, 80, "ユーザヘルプファイル３のファイル名(ドラッグ＆ドロップが可能)"),
    HelpOnly(23600, "ファイルマネージャを起動"),
    EndOfTable(),
};

// Page C 色 (dialog 237)
static const ControlBinding PageCommon237Table[] = {
    HelpOnly(23700, "色を変更したい項目を選んでください"),
    HelpOnly(23701, "文字の色を選んでください"),
    HelpOnly(23702, "背景色を選んでください"),
    HelpOnly(23705, "起動時の状態に戻す"),
    HelpOnly(23706, "文字の色を基本20色以外の好みの色に設定"),
    HelpOnly(23707, "背景色を基本20色以外の好みの色に設定"),
    HelpOnly(23709, "選択文字列の色はここで設定した色にする"),
    HelpOnly(23710, "色のセットは３種類まで登録できます"),
    HelpOnly(23711, "選択されている色セットをファイルから読み込みます"),
    HelpOnly(23712, "選択されている色セットをファイルへ書き込みます"),
    EndOfTable(),
};

// Page D 開発/ｷｰﾜｰﾄﾞ (dialog 238)
static const ControlBinding PageCommon238Table[] = {
    Text(23871, CommonSettings.KeyWordFile, 80, "キーワードを定義するファイル名１(ドラッグ＆ドロップが可能)"),
    Text(23872, CommonSettings.KeyWordFile2, 80, "キーワードを定義するファイル名２(ドラッグ＆ドロップが可能)"),
    Text(23873, CommonSettings.KeyWordFile3, 80, "キーワードを定義するファイル名３(ドラッグ＆ドロップが可能)"),
    Text(23870, CommonSettings.TagDirectory, 80, "TAGS ファイルのあるディレクトリ(ドラッグ＆ドロップが可能)"),
    Text(23874, CommonSettings.IncludeDir, 80, "#include ディレクトリ(ドラッグ＆ドロップが可能)"),
    Check(23800, &CommonSettings.CFuncNoArg, "ｃ言語の関数一覧で出力する関数の判定を甘くする"),
    EndOfTable(),
};

// Page T 短縮入力 (dialog 251)
static const ControlBinding PageCommon251Table[] = {
    Text(25170, CommonSettings.ShortFile1, 80, "短縮入力ファイル名１(ドラッグ＆ドロップが可能)"),
    Text(25171, CommonSettings.ShortFile2, 80, "短縮入力ファイル名２(ドラッグ＆ドロップが可能)"),
    Text(25172, CommonSettings.ShortFile3, 80, "短縮入力ファイル名３(ドラッグ＆ドロップが可能)"),
    Text(25173, CommonSettings.CompletionFile1, 80, "補完ファイル名１(ドラッグ＆ドロップが可能)"),
    Text(25174, CommonSettings.CompletionFile2, 80, "補完ファイル名１(ドラッグ＆ドロップが可能)"),
    Text(25175, CommonSettings.CompletionFile3, 80, "補完ファイル名１(ドラッグ＆ドロップが可能)"),
    HelpOnly(23600, "ファイルマネージャを起動"),
    EndOfTable(),
};

// Page Z 辞書 (dialog 253)
static const ControlBinding PageCommon253Table[] = {
    Text(25375, CommonSettings.DicFile1, 80, "辞書ファイル名１(ドラッグ＆ドロップが可能)"),
    Text(25376, CommonSettings.DicFile2, 80, "辞書ファイル名２(ドラッグ＆ドロップが可能)"),
    Text(25377, CommonSettings.DicFile3, 80, "辞書ファイル名３(ドラッグ＆ドロップが可能)"),
    Text(25378, CommonSettings.DicFile4, 80, "辞書ファイル名４(ドラッグ＆ドロップが可能)"),
    Text(25379, CommonSettings.DicFile5, 80, "辞書ファイル名５(ドラッグ＆ドロップが可能)"),
    Check(25300, &CommonSettings.DicEng1, "英単語の変化形もさがす(例：stydied->stydy)"),
    Check(25301, &CommonSettings.DicEng2, "英単語の変化形もさがす(例：stydied->stydy)"),
    Check(25302, &CommonSettings.DicEng3, "英単語の変化形もさがす(例：stydied->stydy)"),
    Check(25303, &CommonSettings.DicEng4, "英単語の変化形もさがす(例：stydied->stydy)"),
    Check(25304, &CommonSettings.DicEng5, "英単語の変化形もさがす(例：stydied->stydy)"),
    Check(25305, &CommonSettings.DicIdiom1, "指定単語で始まる熟語も検索する"),
    HelpOnly(23600, "ファイルマネージャを起動"),
    HelpOnly(25310, "辞書ファイル１のインデックスを作成します"),
    HelpOnly(25311, "辞書ファイル２のインデックスを作成します"),
    HelpOnly(25312, "辞書ファイル３のインデックスを作成します"),
    HelpOnly(25313, "辞書ファイル４のインデックスを作成します"),
    HelpOnly(25314, "辞書ファイル５のインデックスを作成します"),
    EndOfTable(),
};

// Page I IME/ｱｲｺﾝ (dialog 252)
static const ControlBinding PageCommon252Table[] = {
    Check(25200, &CommonSettings.IMEOffFileDlg, "「開く」ダイアログなどを表示するときにＩＭＥをoff にする"),
    Check(25206, &CommonSettings.IMEFold, "未確定文字は折り返し位置で折り返す / ｳｨﾝﾄﾞｳ右端で折り返す"),
    Check(25207, &CommonSettings.IMENextLine, "未確定文字をカーソル位置でなく次の行に表示"),
    Check(25208, &CommonSettings.IMEFullConvert, "未確定文字がウィンドウをはみ出したら文書をスクロールする"),
    Check(25209, &CommonSettings.CompFixedSys, "縦書き編集時に未確定文字を @FixedSys で表示する"),
    Check(25201, &CommonSettings.IMEOffExit, "ＶＪ終了時にＩＭＥをoff にする"),
    Check(25204, &CommonSettings.FileManIcon, "ファイルマネージャを起動するときはエディタをアイコンにする"),
    Check(25205, &CommonSettings.IconTopMost, "エディタをアイコンにするときは常に画面の手前に見えるようにする"),
    Text(25270, CommonSettings.FileManName, 80, "ファイルマネージャプログラムのファイル名"),
    HelpOnly(23600, "ファイルマネージャを起動"),
    EndOfTable(),
};

// Page R マクロ (dialog 287)
static const ControlBinding PageCommon287Table[] = {
    Text(28770, CommonSettings.MacroDir, 80, "マクロファイル(*.mac)をおくディレクトリの指定"),
    Check(28701, &AutoMacrosDisabledSwitch, "自動実行マクロを停止させる"),
    HelpOnly(28703, "ファイルとして登録されている自動実行マクロの個数を表示します"),
    EndOfTable(),
};

// Page Y システム (dialog 286)
static const ControlBinding PageCommon286Table[] = {
    Number(28650, &CommonSettings.TextBuffer, 4, "編集に使用するメモリの大きさ(0～9999)"),
    Text(28670, CommonSettings.SwapDir, 80, "一時ファイル用のディレクトリ"),
    Check(28602, &CommonSettings.ResidentVJ, "ＶＪを終了できなくする"),
    HelpOnly(28605, "排他制御はしない"),
    HelpOnly(28611, "排他制御はしない  「しない」で不具合があるときに使用"),
    HelpOnly(28606, "開いているファイルは、他のアプリから書き込み禁止"),
    HelpOnly(28607, "開いているファイルは、他のアプリからは一切使用できない"),
    Check(28612, &CommonSettings.FileUsedOtherApp, "他のアプリで使用中のファイルを開くときはメッセージを表示し編集禁止にする"),
    EndOfTable(),
};

// Page S 設定保存情報 (dialog 291)
static const ControlBinding PageCommon291Table[] = {
    Check(29105, &SaveAtExitSwitch, "終了時に各種情報をプロファイルに保存する"),
    HelpOnly(29106, "起動時に読み込んだプロファイルのファイル名"),
    HelpOnly(29107, "起動時に読み込んだ書式ファイルのファイル名"),
    HelpOnly(29108, "起動時に読み込んだキー定義ファイルのファイル名"),
    Text(29120, MaskText[0], 10, ""),
    Text(29121, MaskText[1], 10, ""),
    EndOfTable(),
};

// One dependency between two controls of a page. Several rules may name the same button in
// Follows, and a control should have one rule only: rules are applied in order, so a later one for
// the same control would override the earlier.
struct EnableRule {
    // Dialog id of the control to enable or disable; its value is left as it is.
    uint16_t Control;
    uint16_t Follows;  // enabled while this button is checked
};

// Brings the enabled state of the dependent controls in line with the buttons as they stand on the
// page, not with CommonSettings. It therefore has to run after the controls are loaded, and again
// after a click on a button that a rule follows. With the rule {28813, 28800}, unchecking 28800
// disables 28813.
void ApplyEnableRules(HWND page, const EnableRule* rules, int n)
{
    // n is written out by the callers and has to be kept equal to the length of their RULES array
    // when a rule is added or removed.
    for (int i = 0; i < n; i++)
        EnableDlgItem(page, rules[i].Control, IsDlgButtonChecked(page, rules[i].Follows) != 0);
}

// Tells whether a PAGE_COMMAND record reports a click on one of the given buttons. The record must
// be a PageMessage or null; null answers false.
bool ClickedOneOf(void* record, std::initializer_list<int> ids)
{
    // The words are packed in the 16-bit manner: the control id is the low word of wParam and the
    // notification code the high word of lParam. Other notifications of the same control, such as
    // a change of focus, do not count as a click.
    auto* m = static_cast<PageMessage*>(record);
    if (!m || HIWORD(m->lParam) != BN_CLICKED) return false;
    for (int id : ids)
        if (int(LOWORD(m->wParam)) == id) return true;
    return false;
}

// The default answers: load, store (accepted), help.
LRESULT TablePage(HWND page, UINT message, void* record, const ControlBinding* table)
{
    // The type of record depends on the message: for PAGE_HELP it is the character buffer that
    // receives the text, while for PAGE_COMMAND it is a PageMessage. The cast to char* is right
    // for the help case alone.
    switch (message) {
    case PAGE_INIT: LoadCommonPageControls(page, table); return 1;
    case PAGE_APPLY: StoreCommonPageControls(page, table); return 1;
    case PAGE_HELP: GetCommonPageHelp(table, static_cast<char*>(record)); return 1;
    }
    // PAGE_COMMAND ends here too, so a page that does its own work on a click and then falls
    // through still answers 0.
    return 0;
}

// A radio group whose buttons stand for 0, 1, 2... of a variable the page
// sets itself.
void CheckIndex(HWND page, const int* ids, int n, unsigned value)
{
    // The comparison is unsigned, and a value of n or more checks no button. With three buttons
    // the value 1 checks the second and clears the other two; the value 7 clears them all.
    for (int i = 0; i < n; i++) CheckDlgButton(page, ids[i], unsigned(i) == value ? 1 : 0);
}
// The reverse of CheckIndex: the position of the checked button in ids is the value. When none is
// checked the caller's fallback comes back. Callers pass the current setting, so a stored value
// that no button stands for survives an apply unchanged.
int FirstChecked(HWND page, const int* ids, int n, int otherwise)
{
    // The lowest index wins, should more than one button be checked.
    for (int i = 0; i < n; i++)
        if (IsDlgButtonChecked(page, ids[i])) return i;
    return otherwise;
}

// Has the open documents redrawn after a setting that affects their drawing has changed. Table
// entries without a window are passed over, and so are those whose Window holds the
// BUFFER_WINDOW_HIDDEN mark.
void InvalidateAllDocuments()
{
    for (Document& doc : DocumentTable)
        if (doc.Window && doc.Window != BUFFER_WINDOW_HIDDEN) InvalidateDocument(&doc);
}

}  // namespace

// Page P. Applying compares the settings before and after the store and refreshes just what a
// changed field affects, so that pressing OK without a change redraws nothing.
LRESULT PageCommonDisplay(HWND page, UINT message, void* record)
{
    const ControlBinding* table = PageCommon230Table;
    if (message == PAGE_INIT) {
        LoadCommonPageControls(page, table);
        // 23022 has no row in the table, so nothing is loaded into it or stored from it.
        HideControlWithLabels(page, 23022);
        return 1;
    }
    if (message != PAGE_APPLY) return TablePage(page, message, record, table);
    // This has to be a full copy taken before the store, because the store overwrites
    // CommonSettings in place. now, further down, is a reference to the live record and needs no
    // copy.
    CommonSettingsRecord old = CommonSettings;
    StoreCommonPageControls(page, table);
    const CommonSettingsRecord& now = CommonSettings;
    if (now.TitlePath != old.TitlePath) RefreshAllWindowTitles();
    // WallPaper is a character array, so its text is compared; != would compare two addresses and
    // be true at every apply.
    if (std::strcmp(now.WallPaper, old.WallPaper) != 0) LoadMdiWallpaper();
    if (now.StatusKanjiCode != old.StatusKanjiCode)
        for (Document& doc : DocumentTable)
            if (doc.Window && doc.Window != BUFFER_WINDOW_HIDDEN) {
                // Both inputs are sent with command id 0, and to every document that has a shown
                // window, not just the active one, because the character code setting is common to
                // the whole editor.
                ExecuteInput(doc.Window, 0, INPUT_SELECT_AND_CLAMP);
                ExecuteInput(doc.Window, 0, INPUT_AFTER_CHANGE);
            }
    // Flicker prevention, the ruler's scale and the cursor underline concern the drawing inside
    // the document windows, so one pass over the documents serves a change of any of the three.
    if (now.FlashLess != old.FlashLess || now.RuleScale != old.RuleScale || now.CursorUnderline != old.CursorUnderline)
        InvalidateAllDocuments();
    return 1;
}

namespace {

// The font a page shows (bar font on page L, list font on page U) and
// whether the user chose another one.
struct PageFont {
    // Holds the face name cut to FONT_NAME_SIZE bytes with its end; empty when the font setting
    // gave no face.
    char Face[FONT_NAME_SIZE];
    // The size as the font setting or the font dialog gave it; shown on the page as a plain
    // decimal number.
    int Size;
    // Becomes true only after the font dialog was accepted. While it is false, an apply leaves the
    // font of the bars or the list as it is.
    bool Changed;
};
// Kept outside the page procedure because each message is a separate call: the font chosen during
// PAGE_COMMAND has to last until PAGE_APPLY. PAGE_INIT overwrites it, so a choice that was never
// applied is dropped when the page opens again.
PageFont PageBarFont{};
// The same for page U. It is separate from the bar font so that choosing a font on one page does
// not mark the other as changed.
PageFont PageListFont{};

// Shows the font in two controls that have no row in the page tables. They only display it; an
// apply takes the font from the PageFont and not from their text.
void ShowPageFont(HWND page, const PageFont& font, int faceId, int sizeId)
{
    SetDlgItemText(page, faceId, font.Face);
    SetDlgItemPrintf(page, sizeId, "%d", font.Size);
}

// Puts a font into the page's record and marks it unchanged. A null face is taken as an empty
// name. Because Changed is cleared here, a caller recording the user's own choice has to set it
// afterwards.
void TakePageFont(PageFont& font, const char* face, int size)
{
    StrCopyNDbcs(font.Face, face ? face : "", sizeof font.Face);
    font.Size = size;
    font.Changed = false;
}

// Runs the font dialog and, if it is accepted, records and shows the new font. The editor itself
// still uses the old one until the page is applied.
void ChoosePageFont(HWND page, PageFont& font, int target, int faceId, int sizeId)
{
    // The dialog works on copies of face and size, so leaving it without a choice changes neither
    // the record nor what the page shows.
    char face[FONT_NAME_SIZE];
    StrCopyNDbcs(face, font.Face, sizeof face);
    int size = font.Size;
    if (!RunFontDialog(nullptr, page, face, &size, target)) return;
    TakePageFont(font, face, size);
    // This must come after TakePageFont, which clears the flag; the other way round the apply
    // would ignore the choice.
    font.Changed = true;
    ShowPageFont(page, font, faceId, sizeId);
}

void StartFileManager(void* record)
{
    if (record && LOWORD(static_cast<PageMessage*>(record)->wParam) == 23600) RunFileManager();
}

}  // namespace

// Page L. An apply may have to recreate the bars, restyle them, lay out the frame and size the
// status panes, in that order, since the later steps depend on the bars that exist after the
// earlier ones. The flags changed, rebuilt and macroBars keep a step from running twice or without
// need.
LRESULT PageCommonToolbar(HWND page, UINT message, void* record)
{
    // Five controls follow the tool bar button 28800 and two follow the status bar button 28801.
    // The count 7 is repeated at both calls of ApplyEnableRules.
    static constexpr EnableRule RULES[] = {{28813, 28800}, {28833, 28800}, {28835, 28800}, {28836, 28800},
                                           {28837, 28800}, {28819, 28801}, {28834, 28801}};
    const ControlBinding* table = PageCommon288Table;
    if (message == PAGE_INIT) {
        LoadCommonPageControls(page, table);
        int size = 0;
        const char* face = GetToolBarFontSetting(&size);
        TakePageFont(PageBarFont, face, size);
        ShowPageFont(page, PageBarFont, 28827, 28828);
        // Done as the page opens, and so ahead of any apply that recreates the bars.
        SaveToolBarPosition();
        ApplyEnableRules(page, RULES, 7);
        return 1;
    }
    if (message == PAGE_COMMAND) {
        // The two id lists have no id in common, so at most one of these lines acts on a click.
        // The font button 28826 is HelpOnly in the table and gets its action here.
        if (ClickedOneOf(record, {28800, 28801})) ApplyEnableRules(page, RULES, 7);
        if (ClickedOneOf(record, {28826})) ChoosePageFont(page, PageBarFont, FONT_TARGET_BAR, 28827, 28828);
        return 1;
    }
    if (message != PAGE_APPLY) return TablePage(page, message, record, table);
    CommonSettingsRecord old = CommonSettings;
    StoreCommonPageControls(page, table);
    const CommonSettingsRecord& now = CommonSettings;
    // From here on changed means that the bars were or will be recreated. It starts with the font
    // and is widened by the settings below.
    bool changed = PageBarFont.Changed;
    if (now.ToolBar1Line != old.ToolBar1Line) changed = true;
    // Taken at this point on purpose: only a new font or the one-line setting makes the macro tool
    // bars be recreated. The settings that set changed further down, such as FunctionKey or
    // ToolBarType, do not.
    bool macroBars = changed;
    // Comes before both calls of RecreateBars, so that the bars are created after the icon setting
    // has been dealt with.
    if (now.ToolBarIconName != old.ToolBarIconName) ApplyToolBarIconSize();
    bool rebuilt = false;
    // A new font is handed over here. If only the one-line setting changed, this passes the font
    // read when the page opened, which is the same one as before.
    if (changed) {
        RecreateBars(PageBarFont.Face, PageBarFont.Size);
        rebuilt = true;
    }
    // Bars already recreated above are not recreated a second time. If only FunctionKey changed,
    // rebuilt is false and RecreateBars gets null and 0, as there is no new font; if the font
    // changed too, this block merely keeps changed set.
    if (now.ToolBarIconName != old.ToolBarIconName || now.FunctionKey != old.FunctionKey ||
        now.StatusBar != old.StatusBar || now.ToolBarType != old.ToolBarType) {
        if (!rebuilt) RecreateBars(nullptr, 0);
        changed = true;
    }
    // The wanted value is saved first, because now refers to CommonSettings and reads the old
    // value again once it is put back. SetStatusPanePosition then starts from the old setting and
    // gets the inverse of the wanted one: a wanted 1 passes 0, a wanted 0 passes 1.
    if (now.StatusPosNormal != old.StatusPosNormal) {
        uint8_t wanted = now.StatusPosNormal;
        CommonSettings.StatusPosNormal = old.StatusPosNormal;
        SetStatusPanePosition(wanted ? 0 : 1);
    }
    // The argument is the inverse of the setting: with ToolBarCheck on, unusable buttons are
    // marked with a cross, and graying is switched off for both bars. This follows the rebuild, so
    // it reaches the bars that are now in place.
    if (now.ToolBarCheck != old.ToolBarCheck) {
        SetBarGrayDisabled(ToolBarWindow, !now.ToolBarCheck);
        SetBarGrayDisabled(StatusBarWindow, !now.ToolBarCheck);
    }
    // Unlike ToolBarCheck, this setting is passed on as it stands.
    if (now.TIconGray != old.TIconGray) {
        SetBarEmbossDisabled(ToolBarWindow, now.TIconGray);
        SetBarEmbossDisabled(StatusBarWindow, now.TIconGray);
    }
    // Showing, hiding or recreating a bar alters the room left for the documents. ToolBar is
    // tested by itself because it is not among the settings that set changed.
    if (now.ToolBar != old.ToolBar || now.StatusBar != old.StatusBar || changed) LayoutFrameClient(1);
    // Comes after the layout. The panes are measured from the right edge of the frame's client
    // area; without a frame the rectangle stays zero and the width passed is 0.
    if (now.PrLineStatus != old.PrLineStatus || changed) {
        RECT client{};
        if (FrameWindow) GetClientRect(FrameWindow, &client);
        SizeStatusPanes(client.right);
    }
    if (macroBars) RecreateMacroToolBars();
    // Without this, a second apply while the page is still open would recreate the bars for a font
    // already in use.
    PageBarFont.Changed = false;
    return 1;
}

// Page U. The kind of list and its visibility are refreshed separately from the font, so a new
// font alone does not lay out the frame again.
LRESULT PageCommonResidentList(HWND page, UINT message, void* record)
{
    // Both controls make sense only for the list of results, button 29923, which stands for
    // AlwaysWin 4.
    static constexpr EnableRule RULES[] = {{29925, 29923}, {29932, 29923}};
    const ControlBinding* table = PageCommon299Table;
    if (message == PAGE_INIT) {
        LoadCommonPageControls(page, table);
        int size = 0;
        const char* face = GetListFontSetting(&size);
        TakePageFont(PageListFont, face, size);
        ShowPageFont(page, PageListFont, 29930, 29931);
        ApplyEnableRules(page, RULES, 2);
        return 1;
    }
    if (message == PAGE_COMMAND) {
        // All five buttons of the group are listed, not just 29923: when the user picks another
        // one, the click names that one, and it is then that the two dependent controls must be
        // disabled.
        if (ClickedOneOf(record, {29921, 29922, 29923, 29924, 29926})) ApplyEnableRules(page, RULES, 2);
        if (ClickedOneOf(record, {29929})) ChoosePageFont(page, PageListFont, FONT_TARGET_LIST, 29930, 29931);
        return 1;
    }
    if (message != PAGE_APPLY) return TablePage(page, message, record, table);
    CommonSettingsRecord old = CommonSettings;
    StoreCommonPageControls(page, table);
    if (CommonSettings.AlwaysWin != old.AlwaysWin || CommonSettings.AlwaysWinPrint != old.AlwaysWinPrint) {
        LayoutFrameClient(1);
        PostToolListRefresh(0);
    }
    if (PageListFont.Changed) {
        // The font is set even when no resident list is docked. The returned handle is for a list
        // already on screen, which would otherwise go on drawing with its old font.
        HFONT font = SetListFont(PageListFont.Face, PageListFont.Size);
        HWND list = ResidentListWindow ? GetWindow(ResidentListWindow, GW_CHILD) : 0;
        // The final 1 asks the list to redraw at once with the new font.
        if (list) SendMessage(list, WM_SETFONT, WPARAM(font), 1);
        PostToolListRefresh(0);
        PageListFont.Changed = false;
    }
    return 1;
}

// Page E. The three buttons for ruled lines are HelpOnly in the table, so the table neither loads
// nor stores them and the page sets Rule itself.
LRESULT PageCommonEdit(HWND page, UINT message, void* record)
{
    // The position is the stored value: 23111 is 0 (wide, thick), 23112 is 1 (wide, thin) and
    // 23113 is 2 (half width). Reordering the array would change the meaning of saved settings.
    static constexpr int RULE_BUTTONS[] = {23111, 23112, 23113};
    const ControlBinding* table = PageCommon231Table;
    if (message == PAGE_INIT) {
        LoadCommonPageControls(page, table);
        CheckIndex(page, RULE_BUTTONS, 3, CommonSettings.Rule);
        return 1;
    }
    if (message != PAGE_APPLY) return TablePage(page, message, record, table);
    StoreCommonPageControls(page, table);
    // The current Rule is the fallback, so it is kept when no button is checked.
    CommonSettings.Rule = uint16_t(FirstChecked(page, RULE_BUTTONS, 3, CommonSettings.Rule));
    return 1;
}

// Page V. The timing fields are enabled by the movement option they belong to, and the number of
// lines scrolled at once is brought into range after the store.
LRESULT PageCommonScrollMove(HWND page, UINT message, void* record)
{
    // The start and repeat times of vertical movement follow 25401, those of horizontal movement
    // 25402, and the delay of the two-character move 25400. 25456 has no rule and stays enabled.
    static constexpr EnableRule RULES[] = {{25454, 25401}, {25455, 25401}, {25458, 25402}, {25459, 25402}, {25457, 25400}};
    const ControlBinding* table = PageCommon254Table;
    if (message == PAGE_INIT) {
        LoadCommonPageControls(page, table);
        ApplyEnableRules(page, RULES, 5);
        return 1;
    }
    // There is no return here; the message goes on to TablePage, which answers it with 0.
    if (message == PAGE_COMMAND && ClickedOneOf(record, {25400, 25401, 25402})) ApplyEnableRules(page, RULES, 5);
    if (message != PAGE_APPLY) return TablePage(page, message, record, table);
    StoreCommonPageControls(page, table);
    uint16_t& scroll = CommonSettings.HighScroll;
    // Limits the value to 1..4, the range the help text of 25452 gives: 0 becomes 1, 3 stays 3 and
    // 9 becomes 4. scroll is a reference, so CommonSettings itself is corrected.
    scroll = scroll > 3 ? 4 : scroll < 2 ? 1 : scroll;
    return 1;
}

// Page M. The five buttons on how dragging behaves are enabled only while dragging of selected
// text, 23900, is switched on.
LRESULT PageCommonMouse(HWND page, UINT message, void* record)
{
    static constexpr EnableRule RULES[] = {{23901, 23900}, {23902, 23900}, {23903, 23900}, {23904, 23900}, {23905, 23900}};
    const ControlBinding* table = PageCommon239Table;
    if (message == PAGE_INIT) {
        LoadCommonPageControls(page, table);
        // The wheel field is hidden but still has its row in the table, so WheelScroll is loaded
        // into it and stored back from it. 23910 has no row.
        HideControlWithLabels(page, 23950);
        HideControlWithLabels(page, 23910);
        ApplyEnableRules(page, RULES, 5);
        return 1;
    }
    if (message == PAGE_COMMAND && ClickedOneOf(record, {23900})) ApplyEnableRules(page, RULES, 5);
    return TablePage(page, message, record, table);
}

// Page O needs nothing beyond its table, so every message goes to the default answers.
LRESULT PageCommonOpen(HWND page, UINT message, void* record) { return TablePage(page, message, record, PageCommon232Table); }

// Page B. The mirror directory follows the mirror button 23408, while the three intervals and the
// two deletion options follow the automatic backup button 23402. The number of backup files and
// their directory have no rule and stay enabled.
LRESULT PageCommonBackup(HWND page, UINT message, void* record)
{
    static constexpr EnableRule RULES[] = {{23471, 23408}, {23451, 23402}, {23452, 23402}, {23453, 23402},
                                           {23406, 23402}, {23407, 23402}};
    const ControlBinding* table = PageCommon234Table;
    if (message == PAGE_INIT) {
        LoadCommonPageControls(page, table);
        ApplyEnableRules(page, RULES, 6);
        return 1;
    }
    if (message == PAGE_COMMAND && ClickedOneOf(record, {23402, 23408})) ApplyEnableRules(page, RULES, 6);
    return TablePage(page, message, record, table);
}

// Page N. The choice of what to open at the next start is a button group that the page handles
// itself, as its rows in the table are HelpOnly.
LRESULT PageCommonNextStart(HWND page, UINT message, void* record)
{
    // The positions are the values of LoadLastFile that OnOpenDefault tests: 0 opens the last
    // edited file, 1 an untitled one, and 2 matches neither test, so nothing is opened.
    static constexpr int START_BUTTONS[] = {23308, 23309, 23310};
    const ControlBinding* table = PageCommon233Table;
    if (message == PAGE_INIT) {
        LoadCommonPageControls(page, table);
        CheckIndex(page, START_BUTTONS, 3, CommonSettings.LoadLastFile);
        return 1;
    }
    if (message != PAGE_APPLY) return TablePage(page, message, record, table);
    StoreCommonPageControls(page, table);
    CommonSettings.LoadLastFile = uint16_t(FirstChecked(page, START_BUTTONS, 3, CommonSettings.LoadLastFile));
    return 1;
}

// Page H. Besides the file manager button, command 23601 opens the help file named in the field
// that has the focus, as typed and before it is applied.
LRESULT PageCommonHelp(HWND page, UINT message, void* record)
{
    if (message == PAGE_COMMAND) {
        StartFileManager(record);
        auto* m = static_cast<PageMessage*>(record);
        if (LOWORD(m->wParam) == 23601) {
            // The command does not say which field is meant, so the focus decides. Only the common
            // help files 23670 to 23674 count, not the user help files from 23675 on. The parent
            // is compared because a control elsewhere could carry the same id, and an empty field
            // makes GetDlgItemText return 0, so nothing opens.
            int id = GetDlgCtrlID(GetFocus());
            char file[128] = "";
            if (id >= 23670 && id <= 23674 && GetParent(GetFocus()) == page && GetDlgItemText(page, id, file, sizeof file))
                WinHelp(FrameWindow, file, HELP_CONTENTS, 0);
            return 1;
        }
    }
    return TablePage(page, message, record, PageCommon236Table);
}

// The colour page is the display's colour dialog run inside a page.
LRESULT PageCommonColor(HWND page, UINT message, void* record)
{
    // Valid as a PageMessage for PAGE_COMMAND and for window messages passed on. For PAGE_HELP the
    // record is a character buffer, so that case must not go through m.
    auto* m = static_cast<PageMessage*>(record);
    switch (message) {
    case PAGE_INIT:
        // The colour dialog procedure gets WM_INITDIALOG by hand here, so that it sets up its
        // controls inside the page.
        ColorPageDlgProc(page, WM_INITDIALOG, 0, 0);
        for (int id : {23700, 23701, 23702}) SubclassImeOffEdit(GetDlgItem(page, id));
        return 1;
    // An apply is turned into a press of OK. The table of this page holds help texts only, so
    // there is nothing to store through it.
    case PAGE_APPLY: ColorPageDlgProc(page, WM_COMMAND, IDOK, 0); return 1;
    case PAGE_HELP: GetCommonPageHelp(PageCommon237Table, static_cast<char*>(record)); return 1;
    case PAGE_COMMAND: return ColorPageDlgProc(page, WM_COMMAND, m->wParam, m->lParam);
    }
    // Window messages numbered below WM_USER are passed to the colour dialog procedure with their
    // own parameters, and its answer goes back to the host. Without a record, or for an unhandled
    // number from WM_USER up, the answer is 0.
    return m && message < WM_USER ? ColorPageDlgProc(page, message, m->wParam, m->lParam) : 0;
}

// Page D. Only CFuncNoArg is watched for a change: it loosens the test for what counts as a C
// function, so an outline made under the old setting no longer fits.
LRESULT PageCommonDevKeyword(HWND page, UINT message, void* record)
{
    if (message != PAGE_APPLY) return TablePage(page, message, record, PageCommon238Table);
    uint8_t old = CommonSettings.CFuncNoArg;
    StoreCommonPageControls(page, PageCommon238Table);
    if (CommonSettings.CFuncNoArg != old) InvalidateOutline();
    return 1;
}

// Page T. The file manager button is served first, and then the table gives the default answer,
// which is 0 for a command.
LRESULT PageCommonAbbrev(HWND page, UINT message, void* record)
{
    if (message == PAGE_COMMAND) StartFileManager(record);
    return TablePage(page, message, record, PageCommon251Table);
}

// Page Z. The index buttons work on the names as they stand in the fields, so an index can be made
// for a file whose name has not been applied yet.
LRESULT PageCommonDictionary(HWND page, UINT message, void* record)
{
    if (message == PAGE_INIT) {
        LoadCommonPageControls(page, PageCommon253Table);
        // Comes after the load, so the stored names stay visible though disabled. The ids cover
        // every control of the table except the file manager button, and 25320 shows the reason.
        if (!IsDictionaryAvailable()) {
            for (int id : {25375, 25376, 25377, 25378, 25379, 25300, 25301, 25302, 25303, 25304, 25310, 25311, 25312,
                           25313, 25314, 25305})
                EnableDlgItem(page, id, 0);
            SetDlgItemText(page, 25320, "辞書引きキットがインストールされていません");
        }
        return 1;
    }
    if (message == PAGE_COMMAND) {
        StartFileManager(record);
        int id = LOWORD(static_cast<PageMessage*>(record)->wParam);
        if (id >= 25310 && id <= 25314) {
            char file[80] = "";
            // Button and field are matched by their distance from the first of each: 25312 gives
            // 25375 + 2 = 25377, the third file, and IndexDictionary 2. With an empty field the
            // dialog does not open.
            if (GetDlgItemText(page, 25375 + id - 25310, file, sizeof file) && file[0]) {
                IndexDictionary = id - 25310;
                StrCopyNDbcs(IndexFile, file, sizeof IndexFile);
                // Both variables must be set before this call, since the dialog reads them as it
                // starts. Its owner is the parent of the page, not the page itself.
                RunDialog(IndexFormatDlgProc, 235, GetParent(page));
            }
        }
        return 1;
    }
    return TablePage(page, message, record, PageCommon253Table);
}

// Page I. PAGE_COMMAND starts the file manager if its button was pressed and then gets the default
// answer 0.
LRESULT PageCommonImeIcon(HWND page, UINT message, void* record)
{
    if (message == PAGE_COMMAND) StartFileManager(record);
    if (message == PAGE_INIT) {
        LoadCommonPageControls(page, PageCommon252Table);
        // The option cannot be changed by the user, but its row is still in the table, so the
        // stored value is loaded, shown and written back.
        EnableDlgItem(page, 25206, 0);
        return 1;
    }
    return TablePage(page, message, record, PageCommon252Table);
}

// Page R. The switch that stops automatic macros lies outside CommonSettings, so it passes through
// AutoMacrosDisabledSwitch, and the list shows how many automatic macros are registered.
LRESULT PageCommonMacro(HWND page, UINT message, void* record)
{
    if (message == PAGE_INIT) {
        // Has to come before the load, which reads the switch through the table. Any nonzero state
        // becomes 1, the value of a checked button.
        AutoMacrosDisabledSwitch = AutoMacrosDisabled ? 1 : 0;
        LoadCommonPageControls(page, PageCommon287Table);
        char line[40];
        // The three calls with a 0 argument are made for the number they return, and each number
        // becomes one row of the list. The longest row, an 11-letter prefix with a number, fits
        // well within the 40 bytes.
        std::snprintf(line, sizeof line, "AutoOpen %d", RunAutoOpenSeries(nullptr, 0));
        SendDlgItemMessage(page, 28703, LB_ADDSTRING, 0, LPARAM(line));
        std::snprintf(line, sizeof line, "AutoOpened %d", RunAutoOpenedSeries(0));
        SendDlgItemMessage(page, 28703, LB_ADDSTRING, 0, LPARAM(line));
        std::snprintf(line, sizeof line, "AutoClosed %d", RunAutoClosedSeries(nullptr, 0));
        SendDlgItemMessage(page, 28703, LB_ADDSTRING, 0, LPARAM(line));
        // Without the macro engine the controls stay filled but disabled, and 28704 tells the user
        // why.
        if (!MacroEngineLoaded()) {
            for (int id : {28770, 28702, 28701, 28703}) EnableDlgItem(page, id, 0);
            SetDlgItemText(page, 28704, "拡張キットがインストールされていません");
        }
        return 1;
    }
    if (message != PAGE_APPLY) return TablePage(page, message, record, PageCommon287Table);
    StoreCommonPageControls(page, PageCommon287Table);
    // Only after the store does the switch hold what the user chose, so the copy back must follow
    // it.
    AutoMacrosDisabled = int16_t(AutoMacrosDisabledSwitch);
    return 1;
}

// Page Y. Four buttons stand for two settings together, ShareMode and FileClose, which one table
// row for a button cannot express; the page therefore loads and stores them itself.
LRESULT PageCommonSystem(HWND page, UINT message, void* record)
{
    const ControlBinding* table = PageCommon286Table;
    if (message == PAGE_INIT) {
        LoadCommonPageControls(page, table);
        // With ShareMode 0, FileClose decides between 28605 (off) and 28611 (on). For 32 (28606,
        // others may not write) and 16 (28607, others may not use the file) FileClose is not
        // looked at. Any other value checks none of the four.
        uint16_t share = CommonSettings.ShareMode;
        CheckDlgButton(page, 28605, share == 0 && !CommonSettings.FileClose);
        CheckDlgButton(page, 28611, share == 0 && CommonSettings.FileClose);
        CheckDlgButton(page, 28606, share == 32);
        CheckDlgButton(page, 28607, share == 16);
        return 1;
    }
    if (message != PAGE_APPLY) return TablePage(page, message, record, table);
    StoreCommonPageControls(page, table);
    // The buttons for 32 and 16 leave FileClose as it was. If no button is checked, neither
    // setting is touched, so a ShareMode that the page cannot show survives an apply.
    if (IsDlgButtonChecked(page, 28605)) CommonSettings.FileClose = 0, CommonSettings.ShareMode = 0;
    else if (IsDlgButtonChecked(page, 28611)) CommonSettings.FileClose = 1, CommonSettings.ShareMode = 0;
    else if (IsDlgButtonChecked(page, 28606)) CommonSettings.ShareMode = 32;
    else if (IsDlgButtonChecked(page, 28607)) CommonSettings.ShareMode = 16;
    return 1;
}

// Page S. Shows the profile, format and key files in use, and edits SaveAtExit and the two option
// masks through variables, as they are not bound to the table directly.
LRESULT PageCommonProfileInfo(HWND page, UINT message, void* record)
{
    const ControlBinding* table = PageCommon291Table;
    if (message == PAGE_INIT) {
        // GetKeyState is negative while a key is down: the two mask fields appear only if Shift
        // and Ctrl are both held as the page opens.
        if (!(GetKeyState(VK_SHIFT) < 0 && GetKeyState(VK_CONTROL) < 0)) {
            ShowAndEnable(GetDlgItem(page, 29120), SW_HIDE);
            ShowAndEnable(GetDlgItem(page, 29121), SW_HIDE);
        }
        // Filled even when the fields are hidden, because the table still loads and stores them
        // and an apply always reads the masks back from this text. Left unfilled, the masks would
        // be overwritten with whatever the text held before.
        std::snprintf(MaskText[0], sizeof MaskText[0], "%x", unsigned(CommonSettings.VJMODE));
        std::snprintf(MaskText[1], sizeof MaskText[1], "%x", unsigned(CommonSettings.VJMODE2));
        SaveAtExitSwitch = SaveAtExit ? 1 : 0;
        LoadCommonPageControls(page, table);
        SetDlgItemText(page, 29106, ProfilePath);
        SetDlgItemText(page, 29107, ModeFilePath);
        SetDlgItemText(page, 29108, KeyFilePath);
        return 1;
    }
    if (message != PAGE_APPLY) return TablePage(page, message, record, table);
    StoreCommonPageControls(page, table);
    SaveAtExit = SaveAtExitSwitch;
    // Reads the text as hexadecimal and keeps the low 16 bits: "1f" gives 31 and "12345" gives
    // 0x2345. Text that does not start with a hexadecimal number gives 0.
    CommonSettings.VJMODE = uint16_t(std::strtoul(MaskText[0], nullptr, 16));
    CommonSettings.VJMODE2 = uint16_t(std::strtoul(MaskText[1], nullptr, 16));
    return 1;
}

// Dialog 235: asks for the format of the dictionary file chosen on page Z, makes its index and
// remembers the format for that dictionary. IndexDictionary (0 to 4) and IndexFile must be set
// beforehand. It ends with 1 after OK and 2 after cancel.
BOOL CALLBACK IndexFormatDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    // Each row carries two values: its first letter is what MakeDictionaryIndex gets, and its
    // position is what is stored in the settings. Choosing the TAB row passes 'T' and stores 3, so
    // a new format belongs at the end, and the limit 5 in the OK branch must grow with it.
    static constexpr const char* FORMATS[] = {"E  FENG形式", "F  FENG(大小区別)", "P  2行１組形式", "T  TAB区切り形式",
                                              "S  Space区切り形式"};
    // Indexed by IndexDictionary, so that one dialog serves the five settings; entry 0 belongs to
    // the file of field 25375.
    uint16_t* types[] = {&CommonSettings.DicType1, &CommonSettings.DicType2, &CommonSettings.DicType3,
                         &CommonSettings.DicType4, &CommonSettings.DicType5};
    switch (message) {
    case WM_INITDIALOG:
        SetProductCaption(dialog);
        SetDlgItemPrintf(dialog, 23500, "%s\nのインデックスを作成します", IndexFile);
        for (const char* f : FORMATS) SendDlgItemMessage(dialog, 23501, LB_ADDSTRING, 0, LPARAM(f));
        // Selects the format used last for this dictionary. The row number doubles as an index
        // into FORMATS, so the list must keep the order in which the rows were added.
        SendDlgItemMessage(dialog, 23501, LB_SETCURSEL, *types[IndexDictionary], 0);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            LRESULT selection = SendDlgItemMessage(dialog, 23501, LB_GETCURSEL, 0, 0);
            // With nothing selected the list answers a negative number. The dialog then stays open
            // and nothing is made or stored.
            if (selection < 0 || selection >= 5) return TRUE;
            MakeDictionaryIndex(IndexFile, int16_t(FORMATS[selection][0]));
            *types[IndexDictionary] = uint16_t(selection);
            // Recorded before the dialog ends, so that the macro property @DialogCancel can tell
            // OK from cancel.
            LastDialogCloseId = IDOK;
            EndDialog(dialog, 1);
        } else if (LOWORD(wParam) == IDCANCEL) {
            LastDialogCloseId = IDCANCEL;
            EndDialog(dialog, 2);
        } else if (LOWORD(wParam) == IDC_HELP_BUTTON) {
            OpenContextHelp(235);
        }
        return TRUE;
    }
    return FALSE;
}

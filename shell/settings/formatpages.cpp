// The pages of the format settings host.  Every page works on SettingsCopy,
// a copy of the active document's record: it is taken when the page is
// loaded and again when it is applied; the page stores its controls into
// the copy, compares the copy with the record where it must know what
// changed, copies it back and refreshes what the change needs.  Without a
// current document a page does nothing and answers 0 (a refused apply).
#include <cstdio>
#include <cstring>

#include "common/wstr.h"
#include "editing/caret.h"
#include "editing/commands.h"
#include "editing/services.h"
#include "display/bars.h"
#include "display/colors.h"
#include "display/services.h"
#include "shell/tools/extcmds.h"
#include "display/font.h"
#include "search/services.h"
#include "macrohost/engine.h"
#include "search/dictionary.h"
#include "shell/services.h"
#include "shell/messages.h"
#include "textstore/msgbox.h"
#include "shell/settings/pageengine.h"
#include "shell/settings/layout.h"
#include "shell/settings/pages.h"
#include "textstore/dialogrun.h"
#include "textstore/edit.h"
#include "textstore/modes.h"
#include "textstore/scratch.h"
#include "textstore/settings.h"
#include "textstore/winutil.h"

// Each page procedure answers the host's messages for one dialog: load, command, apply and help. A
// table of bindings ties control ids to members of SettingsCopy, so FormatTablePage can load,
// store and explain a plain page unaided, and the richer pages take over the messages where they
// need more. An apply with side effects runs in a fixed order: take the copy, check ranges, work
// out what differs from the record, write the record, then rewrap or repaint. The comparison has
// to come before the write, because afterwards copy and record are equal. Strings common to
// several documents are edited by two small dialogs at the end.
[[maybe_unused]] static const char Version[] = "@(#)formatpages.cpp version=1";

// The binding tables hold the addresses of this object's members, so it has to stay one static
// object that is overwritten in place. It is shared by the pages; whatever a page left in it is
// replaced by the next load or apply, so nothing may be kept here between messages.
Document SettingsCopy;

namespace {

// The document font page P shows and whether another one was chosen.
char DocumentFontFace[FONT_NAME_SIZE];
// Meaningful only while DocumentFontChanged is set. The font dialog fills it on a command and the
// apply of the display page uses it.
int DocumentFontSize = 0;
// Cleared on load and after an apply, so a font chosen earlier is not set a second time by a later
// apply.
bool DocumentFontChanged = false;

// Page P 表示 (dialog 240)
static const ControlBinding PageFormat240Table[] = {
    Check(24000, &SettingsCopy.PrintTab, "タブ(コード 09) を >････ と表示"),
    Check(24001, &SettingsCopy.PrintReturn, "改行(コード 0D 0A または 0A) を↓ と表示"),
    Check(24002, &SettingsCopy.PrintFold, "行の折り返し位置を < と表示"),
    Check(24003, &SettingsCopy.PrintNumber, "行番号をウィンドウの左端に表示"),
    Check(24004, &SettingsCopy.PrintEOF, "文書の最後の部分を [EOF] と表示"),
    Check(24017, &SettingsCopy.PrintModify, "変更した行の左端にマークを表示"),
    Check(24016, &SettingsCopy.PrintUnderEOF, "文書の最後以降を ~ と表示"),
    Check(24010, &SettingsCopy.PrintStatusLine, "カーソル位置・カーソル位置のコードなどをウィンドウの上部に表示"),
    Check(24020, &SettingsCopy.PrintRuler, "カーソルのＸ位置を表示するスケールを表示"),
    Check(24011, &SettingsCopy.PrintVScroll, "縦方向のスクロールバーをウィンドウの右端に表示"),
    Check(24012, &SettingsCopy.PrintHScroll, "横方向のスクロールバーをウィンドウの下部に表示"),
    DropDown(24023, &SettingsCopy.InterLine, "行と行の間の大きさを指定"),
    Check(24027, &SettingsCopy.PrintWidthRule, "折り返し桁位置に罫線を表示"),
    Check(24028, &SettingsCopy.PrintZenSpace, "全角スペースを □ と表示"),
    Check(24029, &SettingsCopy.PrVertRule, "改行よりも右の部分に縦罫線を表示"),
    Number(24051, &SettingsCopy.VertKeta, 2, "縦罫線を何桁おきで表示するかの指定(2～80)"),
    Number(24052, &SettingsCopy.xDotSpace, 1, "文字間のスペース（ドット単位）"),
    HelpOnly(24024, "文書を表示するフォントおよび大きさを変更"),
    Check(24030, &SettingsCopy.LineRule, "行間に罫線を表示する"),
    Check(24031, &SettingsCopy.InterLineSolid, "行間罫線は実線/点線"),
    Check(24032, &SettingsCopy.Kumimoji, "縦書き時に前後に全角文字があるとき、半角２文字を横に表示"),
    EndOfTable(),
};

// Page E 編集 (dialog 241)
static const ControlBinding PageFormat241Table[] = {
    Radio(24115, &SettingsCopy.AutoIndent, 0, "改行したときに、カーソルは次の行の先頭に移動"),
    Radio(24113, &SettingsCopy.AutoIndent, 1, "改行したときに、行頭のスペース・タブを次の行の行頭に挿入"),
    Radio(24114, &SettingsCopy.AutoIndent, 2, "改行したときに、行末に { があると１タブ多くインデント"),
    Radio(24106, &SettingsCopy.TabStop, 4, "タブ(コード 09) をスペース４文字分とみなす"),
    Radio(24107, &SettingsCopy.TabStop, 8, "タブ(コード 09) をスペース８文字分とみなす"),
    Check(24118, &SettingsCopy.FreeCursor, "カーソルを改行の後ろにも移動できるようにする"),
    Check(24121, &SettingsCopy.AutoIndentZen, "全角スペースもオートインデントする"),
    Check(24122, &SettingsCopy.FreeCursorZen, "フリーカーソル時に改行よりも後ろでの入力は全角空白で埋める"),
    EndOfTable(),
};

// Page L 行桁 (dialog 197)
static const ControlBinding PageFormat197Table[] = {
    Number(19750, &SettingsCopy.Width, 3, "画面上で次の行に折り返す大きさ(20～254)"),
    Radio(19708, &SettingsCopy.LineScr, 0, "行の数え方は、改行(コード 0D 0A または 0A)の数を数える"),
    Radio(19709, &SettingsCopy.LineScr, 1, "行の数え方は、折り返しも含め画面上で見える行数を数える"),
    Check(19720, &SettingsCopy.ColumnScr, "ステータスラインの桁表示は画面上の位置で表示"),
    Check(19726, &SettingsCopy.ColumnTotal, "ステータスラインの桁表示は行頭からの桁位置で表示"),
    Check(19723, &SettingsCopy.MailText, "メールなど、引用符を考慮した整形の必要な文書"),
    Check(19728, &SettingsCopy.MailTextNeedCr, "メールなど、整形の必要な文書を自動整形"),
    HelpOnly(19724, "引用符を設定します"),
    Number(19751, &SettingsCopy.FormatWidth, 3, "整形する桁数(20～254)"),
    Check(19727, &SettingsCopy.PrintPage, "行番号はページ内での行番号を表示"),
    Number(19752, &SettingsCopy.PageLine, 3, "１ページの行数"),
    HelpOnly(19753, "折り返し桁/１ページの行数を変更 / 登録"),
    Check(19730, &SettingsCopy.QuoteName, "pelorn>  など、名前付きの\">\" も引用符行と見なす"),
    Check(19731, &SettingsCopy.NotFmtHdr, "To: や References: などのある行は整形しない"),
    EndOfTable(),
};

// Page T テキスト (dialog 243)
static const ControlBinding PageFormat243Table[] = {
    Check(24303, &SettingsCopy.ColorKeyword, "キーワードファイルで指定した単語を強調する"),
    Check(24304, &SettingsCopy.ColorString, "Ｃまたはアセンブラの文字列を強調する"),
    Check(24305, &SettingsCopy.ColorComment, "Ｃまたはアセンブラのコメントを強調する"),
    HelpOnly(24315, "強調するキーワードの格納されたファイル"),
    Check(24319, &SettingsCopy.PrQuote, "引用符のある行を強調表示する"),
    HelpOnly(24320, "編集する文書の種類を選んで下さい"),
    EndOfTable(),
};

// Page H ヘルプ (dialog 246)
static const ControlBinding PageFormat246Table[] = {
    HelpOnly(24670, "ヘルプファイル１のファイル名(ドラッグ＆ドロップが可能)"),
    HelpOnly(24671, "ヘルプファイル２のファイル名(ドラッグ＆ドロップが可能)"),
    HelpOnly(24672, "ヘルプファイル３のファイル名(ドラッグ＆ドロップが可能)"),
    HelpOnly(24673, "ヘルプファイル４のファイル名(ドラッグ＆ドロップが可能)"),
    HelpOnly(24674, "ヘルプファイル５のファイル名(ドラッグ＆ドロップが可能)"),
    HelpOnly(24611, "ファイルマネージャを起動"),
    EndOfTable(),
};

// Page C 保存変換 (dialog 247)
static const ControlBinding PageFormat247Table[] = {
    Check(24700, &SettingsCopy.QueryChangeSave, "保存時にタブ←→スペースの変換、行末の削除を行う時は確認する"),
    Radio(24701, &SettingsCopy.TabToSpace, 0, "保存時に何も変換しない"),
    Radio(24702, &SettingsCopy.TabToSpace, 1, "保存時に行頭の半角スペースをタブに変換する"),
    Radio(24703, &SettingsCopy.TabToSpace, 2, "保存時にタブを半角スペースに変換する"),
    Check(24704, &SettingsCopy.DelLastSp, "保存時に行末の半角スペースを削除する"),
    Check(24705, &SettingsCopy.DelLastZsp, "保存時に行末の全角スペースを削除する"),
    Check(24706, &SettingsCopy.DelLastTab, "保存時に行末のタブを削除する"),
    Check(24707, &SettingsCopy.NoLoadNoChange, "メモリ上に読み込んでいない部分は変換しないで高速保存する"),
    EndOfTable(),
};

// Page I ＩＭＥ (dialog 248)
static const ControlBinding PageFormat248Table[] = {
    Radio(24800, &SettingsCopy.OpenImeMode, 0, "文書を開くときにＩＭＥの状態を変更しない"),
    Radio(24801, &SettingsCopy.OpenImeMode, 1, "文書を開くときにＩＭＥ off"),
    Radio(24802, &SettingsCopy.OpenImeMode, 2, "文書を開くときにＩＭＥ on"),
    EndOfTable(),
};

// Page M 見出し (dialog 249)
static const ControlBinding PageFormat249Table[] = {
    Check(24924, &SettingsCopy.PrintCaption, "行頭に見出し文字列のある行を強調表示"),
    Check(24920, &SettingsCopy.IgnoreSpCaption, "行頭の空白を無視して見出しの判定を行う"),
    HelpOnly(24900, "見出し文字列１"),
    HelpOnly(24901, "見出し文字列２"),
    HelpOnly(24902, "見出し文字列３"),
    HelpOnly(24903, "見出し文字列４"),
    HelpOnly(24904, "見出し文字列５"),
    HelpOnly(24905, "見出し文字列６"),
    HelpOnly(24906, "見出し文字列７"),
    HelpOnly(24907, "見出し文字列８"),
    HelpOnly(24908, "見出し文字列９"),
    HelpOnly(24909, "見出し文字列10"),
    Check(24921, &SettingsCopy.CaptionNum, "１．   ２－   3.  などを見出しと見なす"),
    Check(24922, &SettingsCopy.CaptionAlp, "Ａ－   ｂ．  などを見出しと見なす"),
    Check(24923, &SettingsCopy.CaptionDai, "第１　 §２　などを見出しと見なす"),
    EndOfTable(),
};

// Page A 箇条書き (dialog 200)
static const ControlBinding PageFormat200Table[] = {
    Check(20020, &SettingsCopy.IgnoreSpArticle, "行頭の空白を無視して箇条書きの判定を行う"),
    HelpOnly(20000, "箇条書き文字列１"),
    HelpOnly(20001, "箇条書き文字列２"),
    HelpOnly(20002, "箇条書き文字列３"),
    HelpOnly(20003, "箇条書き文字列４"),
    HelpOnly(20004, "箇条書き文字列５"),
    HelpOnly(20005, "箇条書き文字列６"),
    HelpOnly(20006, "箇条書き文字列７"),
    HelpOnly(20007, "箇条書き文字列８"),
    HelpOnly(20008, "箇条書き文字列９"),
    HelpOnly(20009, "箇条書き文字列10"),
    Check(20021, &SettingsCopy.ArticleNum, "１．   ２－   3.  などを箇条書きと見なす"),
    Check(20022, &SettingsCopy.ArticleAlpha, "Ａ－   ｂ．  などを箇条書きと見なす"),
    Check(20023, &SettingsCopy.ArticleFormat, "箇条書きのとき２行目以降をインデントする"),
    Text(20024, SettingsCopy.StopIndent, 3, "箇条書きのとき、インデントを開始する文字"),
    Number(20050, &SettingsCopy.RIndent, 2, "箇条書きのとき、字上げする文字数"),
    Check(20025, &SettingsCopy.ArticleSpace, "箇条書き後のスペースを無視する（全角１個 / 半角２個）"),
    EndOfTable(),
};

// Page K 禁則処理 (dialog 289)
static const ControlBinding PageFormat289Table[] = {
    Check(28900, &SettingsCopy.TopKinsoku, "行頭にあってはいけない文字を前の行の行末にぶら下げる"),
    Number(28950, &SettingsCopy.cntTopKinsoku, 1, "行頭禁則を行う文字数(1～3)"),
    Check(28903, &SettingsCopy.BottomKinsoku, "行末にあってはいけない文字を次の行の行頭に追い出す"),
    Number(28951, &SettingsCopy.cntBottomKinsoku, 1, "行末禁則を行う文字数(1～3)"),
    Check(28906, &SettingsCopy.ReturnKinsoku, "改行が行頭にこないようにする"),
    Check(28910, &SettingsCopy.Wordwrap, "英単語が２行にまたがらないようにする"),
    Check(28911, &SettingsCopy.WordwrapAll, "英数字以外の文字もワードラップの対象とする"),
    HelpOnly(28909, "禁則処理をする文字を設定"),
    EndOfTable(),
};

// Page Z 辞書 (dialog 242)
static const ControlBinding PageFormat242Table[] = {
    Check(24200, &SettingsCopy.UseDictionary, "マウスカーソル位置の単語を元に自動辞書引きを行う"),
    Check(24201, &SettingsCopy.UseDic1, "この辞書を使用する"),
    Check(24202, &SettingsCopy.UseDic2, "この辞書を使用する"),
    Check(24203, &SettingsCopy.UseDic3, "この辞書を使用する"),
    Check(24204, &SettingsCopy.UseDic4, "この辞書を使用する"),
    Check(24205, &SettingsCopy.UseDic5, "この辞書を使用する"),
    EndOfTable(),
};
// The active window's document, made current.
Document* PageDocument()
{
    // The second lookup goes by window and can also come back empty, which is why callers test the
    // result before using it.
    Document* doc = MakeActiveDocumentCurrent();
    if (!doc && ActiveDocumentWindow) doc = DocumentFromWindow(ActiveDocumentWindow);
    return doc;
}

// Tells whether the command is a click on one of the listed buttons. The notification code is in
// the high word of lParam and the control id in the low word of wParam. BN_CLICKED is 0, so a
// command with a zero high word, such as one from a menu, passes the first test too and is told
// apart by its id alone.
bool Clicked(void* record, std::initializer_list<int> ids)
{
    auto* m = static_cast<PageMessage*>(record);
    if (!m || HIWORD(m->lParam) != BN_CLICKED) return false;
    for (int id : ids)
        if (int(LOWORD(m->wParam)) == id) return true;
    return false;
}

// Looks at the id and not at the notification code, so any notification from the control matches.
// A caller that must react to clicks alone uses Clicked. A null record gives 0.
int CommandId(void* record) { return record ? int(LOWORD(static_cast<PageMessage*>(record)->wParam)) : 0; }

// Enables the control exactly while the button is checked. It sets both states, so it can be
// called again at any time to bring the page in line with its buttons.
void Follow(HWND page, int control, int button) { EnableDlgItem(page, control, IsDlgButtonChecked(page, button) != 0); }

// The default answers of a document page; apply: whether the copy differs
// from the record is the page's business, this one only copies back.
LRESULT FormatTablePage(HWND page, UINT message, void* record, const ControlBinding* table, Document* doc)
{
    // Messages without a case here, PAGE_COMMAND among them, fall out of the switch and answer 0.
    // A page whose controls depend on one another must therefore handle its commands before it
    // passes them on.
    switch (message) {
    case PAGE_INIT:
        // The copy comes first because the controls are loaded from its members through the table.
        SettingsCopy = *doc;
        LoadFormatPageControls(page, table);
        return 1;
    case PAGE_APPLY:
        // A fresh copy is taken although the load made one: members without a control on this page
        // then go back with their present values, not with those from the time of loading.
        SettingsCopy = *doc;
        StoreFormatPageControls(page, table);
        *doc = SettingsCopy;
        return 1;
    case PAGE_HELP: GetFormatPageHelp(table, static_cast<char*>(record)); return 1;
    }
    return 0;
}

// Takes the copy for an apply: the record, then the page's controls.
void TakeCopy(HWND page, const ControlBinding* table, Document* doc)
{
    // The document is not touched here, so the caller can still compare the two and refuse. After
    // a refusal the next apply starts again from the record.
    SettingsCopy = *doc;
    StoreFormatPageControls(page, table);
}

// Refuses an apply: beep and the focus on the field at fault.
LRESULT Refuse(HWND page, int id)
{
    BeepUnlessMuted();
    SetFocus(GetDlgItem(page, id));
    return 0;
}

// Copies the settings copy back, re-wrapping around it when asked.
void CopyBack(Document* doc, bool rewrap)
{
    // The view lines are recorded while the text still has its old wrap, and restored after
    // RewrapDocument has worked with the new settings. Recording them after the rewrap would lose
    // the place the views were showing.
    if (rewrap) RememberViewLines(doc);
    *doc = SettingsCopy;
    if (rewrap) {
        RewrapDocument(doc);
        RestoreViewLines(doc);
    }
}

}  // namespace

// The font is not in the table, so this page carries it separately: name and size are shown as
// text on load, replaced when the font dialog is accepted, and set on apply. The other members
// pass through the table, and some are brought into range before they reach the record.
LRESULT PageFormatDisplay(HWND page, UINT message, void* record)
{
    Document* doc = PageDocument();
    if (!doc) return 0;
    const ControlBinding* table = PageFormat240Table;
    static constexpr const char* SPACINGS[] = {"0 ドット", "1 ドット", "2 ドット", "3 ドット", "4 ドット",
                                               "5 ドット", "1/5 ﾌｫﾝﾄ", "1/4 ﾌｫﾝﾄ", "1/3 ﾌｫﾝﾄ", "1/2 ﾌｫﾝﾄ"};
    if (message == PAGE_INIT) {
        // The entries go in before the table is loaded, so the drop-down bound to InterLine has
        // something to select from.
        for (const char* s : SPACINGS) SendDlgItemMessage(page, 24023, CB_ADDSTRING, 0, LPARAM(s));
        FormatTablePage(page, message, record, table, doc);
        SetDlgItemText(page, 24025, doc->Fontname ? doc->Fontname : "");
        SetDlgItemPrintf(page, 24026, "%u", unsigned(doc->Fontsize));
        DocumentFontChanged = false;
        // Runs after the table load, because it reads the check boxes that the load has just set.
        Follow(page, 24051, 24029);
        Follow(page, 24031, 24030);
        return 1;
    }
    if (message == PAGE_COMMAND) {
        if (Clicked(record, {24029, 24030})) {
            Follow(page, 24051, 24029);
            Follow(page, 24031, 24030);
        }
        if (CommandId(record) == 24024) {
            // Name and size are read back from the page, not from the document, so opening the
            // dialog a second time starts from the choice already made there. The size stays in a
            // local until the dialog is accepted.
            int size = int(GetDlgItemInt(page, 24026, nullptr, FALSE));
            GetDlgItemText(page, 24025, DocumentFontFace, sizeof DocumentFontFace);
            if (RunFontDialog(doc, GetParent(page), DocumentFontFace, &size, FONT_TARGET_DOCUMENT)) {
                DocumentFontSize = size;
                DocumentFontChanged = true;
                SetDlgItemText(page, 24025, DocumentFontFace);
                SetDlgItemPrintf(page, 24026, "%d", size);
            }
        }
        return 1;
    }
    if (message != PAGE_APPLY) return FormatTablePage(page, message, record, table, doc);
    TakeCopy(page, table, doc);
    Document& c = SettingsCopy;
    // The scroll bar changes are noted now, since the comparison is no longer possible once the
    // record is overwritten.
    bool vscroll = c.PrintVScroll != doc->PrintVScroll, hscroll = c.PrintHScroll != doc->PrintHScroll;
    bool spacing = c.xDotSpace != doc->xDotSpace;
    // While line numbers are on the record holds 6 and not the plain check value; off stays 0.
    if (c.PrintNumber) c.PrintNumber = 6;
    // Out-of-range input is corrected here instead of refused: 1 becomes 2, and 95 would become
    // 80.
    c.VertKeta = uint8_t(c.VertKeta < 2 ? 2 : c.VertKeta > 80 ? 80 : c.VertKeta);
    if (c.xDotSpace > 9) c.xDotSpace = 0;
    // Compared a second time because the reset to 0 can itself be the change. If the record holds
    // 12 and the page gives 12 back, the first comparison finds no difference, but after the reset
    // 0 differs from 12.
    spacing = spacing || c.xDotSpace != doc->xDotSpace;
    *doc = c;
    // From here on the calls work on the document, so they have to follow the write of the record.
    UpdateTextTopOffset(doc);
    if (vscroll) ApplyVScrollBar(doc);
    if (hscroll) ApplyHScrollBar(doc);
    // A newly chosen font takes precedence. Otherwise a changed dot spacing sets the same font
    // again, provided the document has a font name, so that the font is set up under the new
    // spacing. Doing both would be redundant.
    if (DocumentFontChanged) SetDocumentFont(doc, DocumentFontFace, DocumentFontSize);
    else if (spacing && doc->Fontname) SetDocumentFont(doc, doc->Fontname, doc->Fontsize);
    DocumentFontChanged = false;
    // Computed after the font is set, since CharHeight belongs to the font now in use. The row
    // pitch builds on both values: a height of 16 with 2 pixels between lines gives 18. The window
    // layout follows, when these values are final.
    doc->InterLinePixels = uint8_t(LineSpacingPixels(doc->InterLine, doc->CharHeight));
    doc->RowPitch = uint8_t(doc->CharHeight + doc->InterLinePixels);
    LayoutDocumentWindow(doc);
    InvalidateDocument(doc);
    return 1;
}

LRESULT PageFormatEdit(HWND page, UINT message, void* record)
{
    Document* doc = PageDocument();
    if (!doc) return 0;
    const ControlBinding* table = PageFormat241Table;
    // 24121 is disabled while 24115 is checked, the choice that stores AutoIndent 0, because
    // without auto indent there is no leading space to carry over.
    auto enable = [&] { EnableDlgItem(page, 24121, !IsDlgButtonChecked(page, 24115)); };
    if (message == PAGE_INIT) {
        FormatTablePage(page, message, record, table, doc);
        enable();
        return 1;
    }
    if (message == PAGE_COMMAND && Clicked(record, {24113, 24114, 24115})) enable();
    if (message != PAGE_APPLY) return FormatTablePage(page, message, record, table, doc);
    TakeCopy(page, table, doc);
    // Of the settings on this page the tab width alone changes how far a line reaches, so the
    // others are copied back without rewrapping or repainting.
    bool rewrap = SettingsCopy.TabStop != doc->TabStop;
    CopyBack(doc, rewrap);
    if (rewrap) InvalidateDocument(doc);
    return 1;
}

namespace {

void ShowQuotes(HWND page)
{
    char text[64] = "";
    for (const char* q : QuoteMarks)
        if (q[0]) {
            if (text[0]) AppendPrintf(text, sizeof text, "　");
            AppendPrintf(text, sizeof text, "%s", q);
        }
    SetDlgItemText(page, 19725, text);
}

// The two column options go with counting by line breaks (19708), the formatting options with the
// mail check (19723), and the page length with numbering inside the page (19727). 19728 is left
// alone, so the state it gets on load lasts.
void EnableLineColumn(HWND page)
{
    Follow(page, 19720, 19708);
    Follow(page, 19726, 19708);
    for (int id : {19751, 19730, 19731}) Follow(page, id, 19723);
    Follow(page, 19752, 19727);
}

}  // namespace

// Width, page length and quoting are handled together here. Presets fill the controls without
// touching the document; the values take effect on apply, after the range checks. An apply sorts
// the changes into those that need a rewrap, a new page count, a reformat or just a repaint.
LRESULT PageFormatLineColumn(HWND page, UINT message, void* record)
{
    Document* doc = PageDocument();
    if (!doc) return 0;
    const ControlBinding* table = PageFormat197Table;
    if (message == PAGE_INIT) {
        FormatTablePage(page, message, record, table, doc);
        EnableLineColumn(page);
        // These come after EnableLineColumn because they override it: with Dangake set the
        // automatic formatting is unavailable, and without a fixed pitch the mail formatting
        // controls are as well.
        if (doc->Dangake) EnableDlgItem(page, 19728, 0);
        if (!doc->FixedPitch)
            for (int id : {19723, 19751, 19731, 19728}) EnableDlgItem(page, id, 0);
        ShowQuotes(page);
        return 1;
    }
    if (message == PAGE_COMMAND) {
        int id = CommandId(record);
        if (Clicked(record, {19708, 19709, 19723, 19727})) EnableLineColumn(page);
        if (id == 19724) {
            // The page text is refreshed on return whichever way the dialog was closed; after a
            // cancel it simply shows the same marks again.
            RunDialog(QuoteStringsDlgProc, 193, GetParent(page));
            ShowQuotes(page);
        } else if (id == 19753) {
            ShowLayoutPresetMenu(page, GetDlgItem(page, 19753));
        } else if (id >= 100 && id <= 104) {
            // Commands 100 to 104 load a preset and 200 to 204 register one, with the index
            // counted from the start of the range: 102 loads preset 2, and 203 registers the
            // present width and page length as preset 3.
            LayoutPreset preset = GetLayoutPreset(id - 100);
            SetDlgItemPrintf(page, 19750, "%d", preset.Width);
            SetDlgItemPrintf(page, 19752, "%d", preset.Lines);
        } else if (id >= 200 && id <= 204) {
            RegisterLayoutPreset(page, id - 200, 19750, 19752);
        }
        return 1;
    }
    if (message != PAGE_APPLY) return FormatTablePage(page, message, record, table, doc);
    TakeCopy(page, table, doc);
    Document& c = SettingsCopy;
    // Checked before anything is written back, so a refused apply leaves the document as it was.
    // The first failing field gets the focus: with a page length of 0 and a width of 19, the page
    // length is reported first. The checks do not ask whether a field is enabled.
    if (c.PageLine < 1 || c.PageLine > 999) return Refuse(page, 19752);
    if (c.Width < 20 || c.Width > 254) return Refuse(page, 19750);
    if (c.FormatWidth < 20 || c.FormatWidth > 254) return Refuse(page, 19751);
    // These settings decide where lines break, so a change in one of them requires the text to be
    // wrapped again.
    bool rewrap = c.Width != doc->Width || c.FormatWidth != doc->FormatWidth || c.MailText != doc->MailText ||
                  c.QuoteName != doc->QuoteName || c.NotFmtHdr != doc->NotFmtHdr;
    bool pages = c.PageLine != doc->PageLine || c.PrintPage != doc->PrintPage;
    // True when automatic formatting is switched on or off, or when it stays on and its width or
    // the mail option changes. With formatting off before and after, a new width of 60 instead of
    // 72 gives a rewrap but no reformat.
    bool reformat = c.MailTextNeedCr != doc->MailTextNeedCr ||
                    (c.MailTextNeedCr && (c.FormatWidth != doc->FormatWidth || c.MailText != doc->MailText));
    bool counting = c.LineScr != doc->LineScr || c.ColumnScr != doc->ColumnScr || c.ColumnTotal != doc->ColumnTotal;
    CopyBack(doc, rewrap);
    // The page length and the numbering inside the page also affect the outline, which the other
    // changes on this page leave valid.
    if (pages) {
        InvalidateDocument(doc);
        InvalidateOutline();
    }
    if (rewrap || reformat || counting) InvalidateDocument(doc);
    // A reformat counts as a change of the text, so the document is marked modified; a rewrap
    // alone does not do that.
    if (reformat) doc->Modified = 1;
    return 1;
}

namespace {

// One kind of document: its name in the list and which highlighting options can be used with it.
// The flags control the enabling of the check boxes, not their values.
struct TextKind {
    const char* Name;
    bool Keyword, String, Comment, Quote;
};
// The position in this array is the value stored in Language, and it is also the position in the
// list box. Reordering the rows would change the meaning of stored records, and a new row needs
// the limit of 10 in EnableByKind raised as well.
constexpr TextKind TEXT_KINDS[] = {
    {"一般テキスト", true, false, false, true}, {"Ｃ言語", true, true, true, false},
    {"アセンブラ", true, true, true, false},    {"ヘルプ", false, false, false, false},
    {"マクロ", true, true, true, false},        {"NIFTY LOG", true, false, false, true},
    {"INI ファイル", false, false, false, false}, {"PCVAN LOG", true, false, false, true},
    {"InternetMail", true, false, false, true}, {"Pascal", true, true, true, false},
};

// Without a selection CB_GETCURSEL answers a negative value, and then the options are all enabled.
// Kind 4 is the special case: it has keywords, but the choice of a keyword file stays disabled.
void EnableByKind(HWND page)
{
    int kind = int(SendDlgItemMessage(page, 24320, CB_GETCURSEL, 0, 0));
    TextKind k = kind >= 0 && kind < 10 ? TEXT_KINDS[kind] : TextKind{"", true, true, true, true};
    EnableDlgItem(page, 24303, k.Keyword);
    EnableDlgItem(page, 24304, k.String);
    EnableDlgItem(page, 24305, k.Comment);
    EnableDlgItem(page, 24319, k.Quote);
    EnableDlgItem(page, 24315, k.Keyword && kind != 4);
}

}  // namespace

// The keyword file and the document kind are lists filled by this page, and the table holds only
// their help texts. The page therefore selects the stored entries itself on load and reads them
// back itself on apply.
LRESULT PageFormatTextKind(HWND page, UINT message, void* record)
{
    Document* doc = PageDocument();
    if (!doc) return 0;
    const ControlBinding* table = PageFormat243Table;
    if (message == PAGE_INIT) {
        const char* files[] = {CommonSettings.KeyWordFile, CommonSettings.KeyWordFile2, CommonSettings.KeyWordFile3};
        for (int i = 0; i < 3; i++) {
            char line[96];
            // The label counts from 1 while the stored KeywordNum counts from 0, so record value 1
            // selects the entry beginning \"2:\". A long file name is cut to fit the 96-byte line.
            std::snprintf(line, sizeof line, "%d:%s", i + 1, files[i]);
            SendDlgItemMessage(page, 24315, CB_ADDSTRING, 0, LPARAM(line));
        }
        SendDlgItemMessage(page, 24315, CB_SETCURSEL, doc->KeywordNum, 0);
        for (const TextKind& k : TEXT_KINDS) SendDlgItemMessage(page, 24320, CB_ADDSTRING, 0, LPARAM(k.Name));
        SendDlgItemMessage(page, 24320, CB_SETCURSEL, doc->Language, 0);
        SubclassImeOffEdit(GetDlgItem(page, 24315));
        SubclassImeOffEdit(GetDlgItem(page, 24320));
        FormatTablePage(page, message, record, table, doc);
        EnableByKind(page);
        return 1;
    }
    if (message == PAGE_COMMAND && CommandId(record) == 24320) EnableByKind(page);
    if (message != PAGE_APPLY) return FormatTablePage(page, message, record, table, doc);
    TakeCopy(page, table, doc);
    Document& c = SettingsCopy;
    // Without a selection a list keeps the old value.
    LRESULT keyword = SendDlgItemMessage(page, 24315, CB_GETCURSEL, 0, 0);
    LRESULT kind = SendDlgItemMessage(page, 24320, CB_GETCURSEL, 0, 0);
    // Tested before the cast, because the negative answer for no selection would become 255 in a
    // uint8_t.
    if (keyword >= 0) c.KeywordNum = uint8_t(keyword);
    if (kind >= 0) c.Language = uint8_t(kind);
    bool language = c.Language != doc->Language;
    // The comment range is reset in the copy, so the new language and the reset reach the record
    // in the same write.
    if (language) {
        c.CommentDirtyFirst = 0;
        c.CommentDirtyLast = -1;
    }
    bool repaint = language || c.ColorKeyword != doc->ColorKeyword || c.ColorString != doc->ColorString ||
                   c.ColorComment != doc->ColorComment || c.KeywordNum != doc->KeywordNum || c.PrQuote != doc->PrQuote;
    *doc = c;
    if (repaint) InvalidateDocument(doc);
    // Called on each successful apply, not just after a repaint, and after the write so that it
    // finds the new settings in the document.
    LoadAllForCommentState(doc);
    return 1;
}

// The file names do not go through SettingsCopy: they are read from and written to the document's
// own buffers. An entry without a buffer is shown empty and skipped on apply. The input limit of
// 127 leaves room for the terminator in 128 bytes.
LRESULT PageFormatHelp(HWND page, UINT message, void* record)
{
    Document* doc = PageDocument();
    if (!doc) return 0;
    switch (message) {
    case PAGE_INIT:
        for (int i = 0; i < HELP_FILE_COUNT; i++) {
            SendDlgItemMessage(page, 24670 + i, EM_LIMITTEXT, 127, 0);
            SetDlgItemText(page, 24670 + i, doc->HelpFileName[i] ? doc->HelpFileName[i] : "");
        }
        return 1;
    case PAGE_APPLY:
        for (int i = 0; i < HELP_FILE_COUNT; i++) {
            char name[128] = "";
            GetDlgItemText(page, 24670 + i, name, sizeof name);
            if (doc->HelpFileName[i]) StrCopyNDbcs(doc->HelpFileName[i], name, 128);
        }
        return 1;
    case PAGE_COMMAND:
        if (CommandId(record) == 24611) RunFileManager();
        if (CommandId(record) == 24620) {
            // Opens the help file named in the field that has the focus, using the text as typed,
            // even before an apply. If the focus is outside the five name fields, or the field is
            // empty, nothing is opened.
            int id = GetDlgCtrlID(GetFocus());
            char file[128] = "";
            if (id >= 24670 && id <= 24674 && GetDlgItemText(page, id, file, sizeof file))
                WinHelp(FrameWindow, file, HELP_CONTENTS, 0);
        }
        return 1;
    case PAGE_HELP: GetFormatPageHelp(PageFormat246Table, static_cast<char*>(record)); return 1;
    }
    return 0;
}

LRESULT PageFormatSaveConversion(HWND page, UINT message, void* record)
{
    Document* doc = PageDocument();
    if (!doc) return 0;
    if (message != PAGE_APPLY) return FormatTablePage(page, message, record, PageFormat247Table, doc);
    TakeCopy(page, PageFormat247Table, doc);
    Document& c = SettingsCopy;
    // Saving writes the file with the conversions even when the text is
    // unchanged, while a conversion is due.
    bool turnedOn = (c.TabToSpace && c.TabToSpace != doc->TabToSpace) || (c.DelLastSp && !doc->DelLastSp) ||
                    (c.DelLastZsp && !doc->DelLastZsp) || (c.DelLastTab && !doc->DelLastTab);
    // Three outcomes. A conversion newly switched on, or TabToSpace changed to another conversion
    // (1 to 2), sets the mark. With no conversion left it is cleared. Otherwise it keeps its
    // value: switching off DelLastTab while DelLastSp stays on changes nothing here.
    if (turnedOn) c.ConvertOnSave = 1;
    else if (!c.TabToSpace && !c.DelLastSp && !c.DelLastZsp && !c.DelLastTab) c.ConvertOnSave = 0;
    *doc = c;
    return 1;
}

// The radio buttons need no checks, no follow-up on a click and no repaint, so the table answers
// suffice.
LRESULT PageFormatIme(HWND page, UINT message, void* record)
{
    Document* doc = PageDocument();
    return doc ? FormatTablePage(page, message, record, PageFormat248Table, doc) : 0;
}

namespace {

// The heading or bullet strings: shown escaped (TAB as \t, '\' as \\), and
// only a field edited since it was set is stored back.
void LoadStrings(HWND page, int first, char* const* strings)
{
    for (int i = 0; i < CAPTION_COUNT; i++) {
        char shown[CAPTION_SIZE] = "";
        // A missing string leaves the buffer empty and its field blank. The length limit below
        // applies to the escaped form, in which a tab takes two characters.
        if (strings[i]) EscapeTabsBackslashes(shown, sizeof shown, strings[i]);
        SendDlgItemMessage(page, first + i, EM_LIMITTEXT, CAPTION_SIZE - 1, 0);
        SetDlgItemText(page, first + i, shown);
        // Clears the mark after the text is set, so that later it stands for typing by the user
        // and not for this load.
        SendDlgItemMessage(page, first + i, EM_SETMODIFY, 0, 0);
    }
}

// Writes the edited fields straight into the given buffers and tells whether there were any.
// Unescaping cannot lengthen the text, as \"\\t\" shrinks from two characters to one, so the size
// of the typed text suffices. The answer reports editing, not a difference: retyping the same text
// also counts.
bool StoreEditedStrings(HWND page, int first, char* const* strings)
{
    bool edited = false;
    for (int i = 0; i < CAPTION_COUNT; i++) {
        if (!SendDlgItemMessage(page, first + i, EM_GETMODIFY, 0, 0) || !strings[i]) continue;
        char typed[CAPTION_SIZE] = "";
        GetDlgItemText(page, first + i, typed, sizeof typed);
        UnescapeTabsBackslashes(strings[i], CAPTION_SIZE, typed);
        // The mark is reset so that a second apply does not store the field and trigger a refresh
        // again.
        SendDlgItemMessage(page, first + i, EM_SETMODIFY, 0, 0);
        edited = true;
    }
    return edited;
}

}  // namespace

// Besides the usual messages this page colours its sample labels. On apply the check boxes travel
// through the copy, but the heading strings are stored directly into the document, and either kind
// of change refreshes the outline and the view. Wrapping is not affected.
LRESULT PageFormatHeadings(HWND page, UINT message, void* record)
{
    Document* doc = PageDocument();
    if (!doc) return 0;
    const ControlBinding* table = PageFormat249Table;
    if (message == WM_CTLCOLOR) {
        // Each label 24910..24919 is a sample of its heading colour.
        auto* m = static_cast<PageMessage*>(record);
        // The message is packed in the 16-bit way: the control in the low word of lParam, the kind
        // of control in the high word, and the device context in wParam. Controls other than the
        // ten sample labels answer 0 and keep their default colours.
        HWND control = HWND(LOWORD(m->lParam));
        int id = GetDlgCtrlID(control);
        if (HIWORD(m->lParam) != CTLCOLOR_STATIC || id < 24910 || id > 24919) return 0;
        COLORREF text = 0, back = 0;
        GetColorPairOfControl(id, &text, &back);
        HDC dc = HDC(m->wParam);
        SetTextColor(dc, text);
        SetBkColor(dc, back);
        // The hollow brush leaves the label's area unfilled; the background colour set above
        // appears behind the characters.
        return LRESULT(GetStockObject(HOLLOW_BRUSH));
    }
    if (message == PAGE_INIT) {
        FormatTablePage(page, message, record, table, doc);
        LoadStrings(page, 24900, doc->Caption);
        return 1;
    }
    if (message != PAGE_APPLY) return FormatTablePage(page, message, record, table, doc);
    TakeCopy(page, table, doc);
    Document& c = SettingsCopy;
    bool changed = c.PrintCaption != doc->PrintCaption || c.IgnoreSpCaption != doc->IgnoreSpCaption ||
                   c.CaptionNum != doc->CaptionNum || c.CaptionAlp != doc->CaptionAlp || c.CaptionDai != doc->CaptionDai;
    *doc = c;
    // Runs after the record is written because the strings belong to the document and not to the
    // table. The call stands on its own, not behind a test of changed, so edits are stored
    // whatever the check boxes did.
    if (StoreEditedStrings(page, 24900, doc->Caption)) changed = true;
    if (changed) {
        InvalidateOutline();
        InvalidateDocument(doc);
    }
    return 1;
}

// Settings for bulleted paragraphs. They influence where lines break, so a change in the options
// or in the strings rewraps the text. CopyBack does not fit here, because the strings have to be
// stored between writing the record and rewrapping.
LRESULT PageFormatBullets(HWND page, UINT message, void* record)
{
    Document* doc = PageDocument();
    if (!doc) return 0;
    const ControlBinding* table = PageFormat200Table;
    auto enable = [&] {
        // The main check must be both checked and enabled. A document can have the option stored
        // while the page has it disabled, and then the dependent fields must be off too.
        bool on = IsDlgButtonChecked(page, 20023) && IsWindowEnabled(GetDlgItem(page, 20023));
        for (int id = 20000; id <= 20009; id++) EnableDlgItem(page, id, on);
        for (int id : {20024, 20050, 20025, 20020, 20021, 20022}) EnableDlgItem(page, id, on);
    };
    if (message == PAGE_INIT) {
        FormatTablePage(page, message, record, table, doc);
        LoadStrings(page, 20000, doc->Article);
        // Has to precede the call of enable, which asks whether this check box is enabled.
        if (doc->Dangake || !doc->FixedPitch) EnableDlgItem(page, 20023, 0);
        enable();
        return 1;
    }
    if (message == PAGE_COMMAND && Clicked(record, {20023})) enable();
    if (message != PAGE_APPLY) return FormatTablePage(page, message, record, table, doc);
    TakeCopy(page, table, doc);
    Document& c = SettingsCopy;
    bool rewrap = c.ArticleFormat != doc->ArticleFormat || c.ArticleSpace != doc->ArticleSpace ||
                  c.RIndent != doc->RIndent || std::strcmp(c.StopIndent, doc->StopIndent) != 0 ||
                  c.ArticleNum != doc->ArticleNum || c.IgnoreSpArticle != doc->IgnoreSpArticle ||
                  c.ArticleAlpha != doc->ArticleAlpha;
    if (rewrap) RememberViewLines(doc);
    *doc = c;
    bool edited = StoreEditedStrings(page, 20000, doc->Article);
    // Whether a string was edited is known only after storing, so in that case the view lines are
    // recorded here. The text still has its old wrap until RewrapDocument runs. If an option
    // changed as well, they were recorded before the write and must not be recorded twice.
    if (edited && !rewrap) RememberViewLines(doc);
    if (rewrap || edited) {
        RewrapDocument(doc);
        RestoreViewLines(doc);
        InvalidateDocument(doc);
    }
    return 1;
}

// Every setting of this page affects line breaking, so any difference leads to a rewrap. The
// characters themselves belong to the common settings; the page shows them on load and leaves
// their editing to a dialog.
LRESULT PageFormatKinsoku(HWND page, UINT message, void* record)
{
    Document* doc = PageDocument();
    if (!doc) return 0;
    const ControlBinding* table = PageFormat289Table;
    auto enable = [&] {
        Follow(page, 28911, 28910);
        Follow(page, 28950, 28900);
        Follow(page, 28951, 28903);
    };
    if (message == PAGE_INIT) {
        FormatTablePage(page, message, record, table, doc);
        SetDlgItemPrintf(page, 28907, "行頭禁則文字:%s", CommonSettings.TopKinsoku);
        SetDlgItemPrintf(page, 28908, "行末禁則文字:%s", CommonSettings.BottomKinsoku);
        enable();
        return 1;
    }
    if (message == PAGE_COMMAND) {
        if (Clicked(record, {28900, 28903, 28910})) enable();
        // The dialog stores its characters on its own OK, so they remain changed even if this page
        // is never applied.
        if (CommandId(record) == 28909) RunDialog(KinsokuCharsDlgProc, 290, GetParent(page));
        return 1;
    }
    if (message != PAGE_APPLY) return FormatTablePage(page, message, record, table, doc);
    TakeCopy(page, table, doc);
    Document& c = SettingsCopy;
    // The counts must lie in 1 to 3 even when the option they belong to is off; 0 is refused, not
    // taken as a way to switch it off.
    if (c.cntTopKinsoku < 1 || c.cntTopKinsoku > 3) return Refuse(page, 28950);
    if (c.cntBottomKinsoku < 1 || c.cntBottomKinsoku > 3) return Refuse(page, 28951);
    bool rewrap = c.cntTopKinsoku != doc->cntTopKinsoku || c.cntBottomKinsoku != doc->cntBottomKinsoku ||
                  c.Wordwrap != doc->Wordwrap || c.WordwrapAll != doc->WordwrapAll || c.TopKinsoku != doc->TopKinsoku ||
                  c.BottomKinsoku != doc->BottomKinsoku || c.ReturnKinsoku != doc->ReturnKinsoku;
    CopyBack(doc, rewrap);
    if (rewrap) InvalidateDocument(doc);
    return 1;
}

LRESULT PageFormatDictionary(HWND page, UINT message, void* record)
{
    Document* doc = PageDocument();
    if (!doc) return 0;
    if (message == PAGE_INIT) {
        const char* files[] = {CommonSettings.DicFile1, CommonSettings.DicFile2, CommonSettings.DicFile3,
                               CommonSettings.DicFile4, CommonSettings.DicFile5};
        // The label shows the number and the file name; the ampersand makes the digit the access
        // key, as in \"(&1)\" followed by the name.
        for (int i = 0; i < 5; i++) SetDlgItemPrintf(page, 24201 + i, "(&%d)%s", i + 1, files[i]);
        FormatTablePage(page, message, record, PageFormat242Table, doc);
        bool available = IsDictionaryAvailable() != 0;
        // Done after the table load, so the boxes show their stored state even when disabled. A
        // dictionary can be chosen only if the dictionary function is available and a file name is
        // set for it.
        for (int i = 0; i < 5; i++) EnableDlgItem(page, 24201 + i, available && files[i][0]);
        if (!available) {
            EnableDlgItem(page, 24200, 0);
            SetDlgItemText(page, 24206, "辞書引きキットがインストールされていません");
        }
        return 1;
    }
    return FormatTablePage(page, message, record, PageFormat242Table, doc);
}

// Page S is the mode list of the mode store, hosted like the others.
LRESULT PageFormatModeSave(HWND page, UINT message, void* record)
{
    // The cast is used only where the record really is a PageMessage. For PAGE_HELP it is a text
    // buffer, which gets an empty string.
    auto* m = static_cast<PageMessage*>(record);
    switch (message) {
    case PAGE_INIT: return ModeListPageProc(page, WM_INITDIALOG, 0, 0);
    // Accepts the apply without storing anything. This page does not look up a document at all, so
    // it also works when none is open.
    case PAGE_APPLY: return 1;
    case PAGE_HELP: static_cast<char*>(record)[0] = 0; return 1;
    case PAGE_COMMAND: return ModeListPageProc(page, WM_COMMAND, m->wParam, m->lParam);
    }
    // Ordinary window messages are passed on with their own parameters. Those from WM_USER
    // upwards, and messages without a record, answer 0.
    return m && message < WM_USER ? ModeListPageProc(page, message, m->wParam, m->lParam) : 0;
}

// Edits the five common quote marks. They are written on OK and not before, so a cancel leaves
// them unchanged.
BOOL CALLBACK QuoteStringsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    char* quotes[] = {CommonSettings.Quote1, CommonSettings.Quote2, CommonSettings.Quote3, CommonSettings.Quote4,
                      CommonSettings.Quote5};
    switch (message) {
    case WM_INITDIALOG:
        SetProductCaption(dialog);
        for (int i = 0; i < 5; i++) {
            SendDlgItemMessage(dialog, 19300 + i, EM_LIMITTEXT, 2, 0);
            SetDlgItemText(dialog, 19300 + i, quotes[i]);
        }
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            for (int i = 0; i < 5; i++) {
                char text[8] = "";
                GetDlgItemText(dialog, 19300 + i, text, sizeof text);
                // The size 3 covers two bytes and the terminator, matching the input limit of 2
                // set when the dialog opens.
                StrCopyNDbcs(quotes[i], text, 3);
            }
            // Set before the dialog ends, so the caller finds the closing button recorded once the
            // dialog has returned.
            LastDialogCloseId = IDOK;
            EndDialog(dialog, 1);
        } else if (LOWORD(wParam) == IDCANCEL) {
            LastDialogCloseId = IDCANCEL;
            EndDialog(dialog, 2);
        } else if (LOWORD(wParam) == IDC_HELP_BUTTON) {
            OpenContextHelp(193);
        }
        return TRUE;
    }
    return FALSE;
}

// Edits the two common character lists for line breaking. The input limits are derived from the
// sizes of the target arrays, less one for the terminator, so enlarging an array enlarges its
// field as well. Documents are not rewrapped from here.
BOOL CALLBACK KinsokuCharsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        SetProductCaption(dialog);
        SendDlgItemMessage(dialog, 29000, EM_LIMITTEXT, sizeof CommonSettings.TopKinsoku - 1, 0);
        SendDlgItemMessage(dialog, 29001, EM_LIMITTEXT, sizeof CommonSettings.BottomKinsoku - 1, 0);
        SetDlgItemText(dialog, 29000, CommonSettings.TopKinsoku);
        SetDlgItemText(dialog, 29001, CommonSettings.BottomKinsoku);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            // One buffer serves both fields in turn: the first list is stored before the second is
            // read. The copies are bounded by the target sizes, not by that of this buffer.
            char text[256] = "";
            GetDlgItemText(dialog, 29000, text, sizeof text);
            StrCopyNDbcs(CommonSettings.TopKinsoku, text, sizeof CommonSettings.TopKinsoku);
            GetDlgItemText(dialog, 29001, text, sizeof text);
            StrCopyNDbcs(CommonSettings.BottomKinsoku, text, sizeof CommonSettings.BottomKinsoku);
            LastDialogCloseId = IDOK;
            EndDialog(dialog, 1);
        } else if (LOWORD(wParam) == IDCANCEL) {
            LastDialogCloseId = IDCANCEL;
            EndDialog(dialog, 2);
        } else if (LOWORD(wParam) == IDC_HELP_BUTTON) {
            OpenContextHelp(290);
        }
        return TRUE;
    }
    return FALSE;
}

// The colour page of the common settings and colour files.  The page keeps
// copies of all three schemes (colours and bold flags) of its own, so that
// switching schemes, picking colours and resetting change nothing in use
// until the settings are applied; Cancel leaves every scheme as it was.
#include "display/colorpage.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "display/colors.h"
#include "textstore/msgbox.h"
#include "textstore/profile.h"
#include "textstore/settings.h"
#include "textstore/trace.h"
#include "textstore/winutil.h"

#include "shell/services.h"

// Lets the user edit colours and bold flags on working copies and moves colour tables to and from
// files. InitPage fills the static Page state from the stored schemes and the colours in use; the
// dialog procedure then passes each notification to a helper that changes Page and redraws.
// Refresh brings the controls into line with the selected row and scheme, and RowColors supplies
// the colours for both the row list and the sample. Edits reach the rest of the program in Apply,
// which fills the stored tables and WorkColors/WorkBold before it calls SelectColorScheme. The
// file exchange works on the same copies, so imported colours also wait for Apply.
[[maybe_unused]] static const char Version[] = "@(#)colorpage.cpp version=1";

// The order here is the order of the list box, and the list index is used directly as the index
// into this table. A background item of -1 hides the background controls in Refresh and makes
// RowColors fall back to CI_TEXT_BACK. The last entry has a text item of -1, so it must never be
// used to index a colour table; the range checks against COLOR_PAGE_ROWS keep it out.
const ColorPageRow ColorPageRows[COLOR_PAGE_ROWS + 1] = {
    {"テキスト", CI_TEXT, CI_TEXT_BACK},
    {"ｽﾃｰﾀｽﾗｲﾝ", CI_STATUS, CI_STATUS_BACK},
    {"ルーラ", CI_RULER, CI_RULER_BACK},
    {"行番号", CI_NUM, CI_NUM_BACK},
    {"タブ", CI_TAB, -1},
    {"ｺﾝﾄﾛｰﾙｺｰﾄﾞ", CI_CONTROL, -1},
    {"全角スペース", CI_ZEN_SPACE, CI_ZEN_SPACE_BACK},
    {"改行(CR/LF)", CI_RETURN, -1},
    {"疑似改行", CI_PRETURN, -1},
    {"改行(LF)", CI_RETURN_LF, -1},
    {"改行(CR)", CI_RETURN_CR, -1},
    {"整形改行", CI_FRM_RETURN, -1},
    {"折り返し", CI_FOLD, -1},
    {"変更行ﾏｰｸ", CI_MODIFY, -1},
    {"変更行ﾏｰｸ済", CI_MODIFY2, -1},
    {"マーク行", CI_MARK, -1},
    {"区切り罫線", CI_NUM_LINE, -1},
    {"縦罫線", CI_VERT_RULE, -1},
    {"行間罫線", CI_LINE_RULE, -1},
    {"ｶｰｿﾙ行下線", CI_UNDERLINE, -1},
    {"検索文字列", CI_SEARCH, CI_SEARCH_BACK},
    {"選択文字列", CI_SELECT, CI_SELECT_BACK},
    {"[EOF],[終]", CI_EOF, CI_EOF_BACK},
    {"http://", CI_URL, CI_URL_BACK},
    {"引用符行", CI_QUOTE, CI_QUOTE_BACK},
    {"キーワード1", CI_WORD1, CI_WORD1_BACK},
    {"キーワード2", CI_WORD2, CI_WORD2_BACK},
    {"キーワード3", CI_WORD3, CI_WORD3_BACK},
    {"キーワード4", CI_WORD4, CI_WORD4_BACK},
    {"キーワード5", CI_WORD5, CI_WORD5_BACK},
    {"キーワード6", CI_WORD6, CI_WORD6_BACK},
    {"コメント", CI_COMMENT, CI_COMMENT_BACK},
    {"文字列", CI_STRING, CI_STRING_BACK},
    {"見出し１", CI_CAPTION1, CI_CAPTION1_BACK},
    {"見出し２", CI_CAPTION1 + 1, CI_CAPTION1_BACK + 1},
    {"見出し３", CI_CAPTION1 + 2, CI_CAPTION1_BACK + 2},
    {"見出し４", CI_CAPTION1 + 3, CI_CAPTION1_BACK + 3},
    {"見出し５", CI_CAPTION1 + 4, CI_CAPTION1_BACK + 4},
    {"見出し６", CI_CAPTION1 + 5, CI_CAPTION1_BACK + 5},
    {"見出し７", CI_CAPTION1 + 6, CI_CAPTION1_BACK + 6},
    {"見出し８", CI_CAPTION1 + 7, CI_CAPTION1_BACK + 7},
    {"見出し９", CI_CAPTION1 + 8, CI_CAPTION1_BACK + 8},
    {"見出し10", CI_CAPTION1 + 9, CI_CAPTION1_BACK + 9},
    {"見出し 数字", CI_CAPTION1 + 10, CI_CAPTION1_BACK + 10},
    {"見出し 英字", CI_CAPTION1 + 11, CI_CAPTION1_BACK + 11},
    {"見出し 第§", CI_CAPTION1 + 12, CI_CAPTION1_BACK + 12},
    {"常駐リスト", CI_TOOL_LIST, CI_TOOL_LIST_BACK},
    {"ツールチップ", CI_TOOLTIP, CI_TOOLTIP_BACK},
    {"辞書", CI_DICTIONARY, CI_DICTIONARY_BACK},
    {"", -1, -1},
};
// With Shift_JIS literals a row is 20 bytes of name plus two 16-bit items, 20 + 2 + 2 = 24. The
// check is skipped for the longer name field.
static_assert(!LiteralsAreShiftJis || sizeof(ColorPageRow) == 24);

namespace {

enum : int {
    IDC_ROWS = 23700,
    IDC_TEXT_COLORS = 23701,
    IDC_BACK_COLORS = 23702,
    IDC_SAMPLE = 23703,
    IDC_BACK_LABEL = 23704,
    IDC_RESET = 23705,
    IDC_TEXT_CUSTOM = 23706,
    IDC_BACK_CUSTOM = 23707,
    IDC_BOLD = 23708,
    IDC_BLOCK_COLOR = 23709,
    IDC_SCHEMES = 23710,
    IDC_IMPORT = 23711,
    IDC_EXPORT = 23712,
};

using ColorTable = std::array<COLORREF, COLOR_ITEM_COUNT>;
using BoldTable = std::array<uint8_t, COLOR_ITEM_COUNT>;

// One static instance serves the page, so its contents outlive the dialog: Row brings back the
// last selection, while InitPage reloads the colours and bold flags at each opening.
struct ColorPageState {
    int Row;                 // the selected row, kept for the next opening
    int Scheme;              // the scheme shown
    ColorTable Colors[COLOR_SCHEMES];
    BoldTable Bold[COLOR_SCHEMES];
    int Unit;                // height of one colour-list item
    // This and ChooserRow are set just before the colour chooser opens, because ColorChooserHook
    // receives no pointer to the page and reads them to build its caption.
    int ChooserControl;      // the custom button the chooser was opened for
    int ChooserRow;
    // Owned by the page. It is replaced at each WM_CTLCOLOR for the sample and deleted in
    // WM_DESTROY.
    HBRUSH SampleBrush;
    // 1 from InitPage until WM_DESTROY; Apply does nothing while it is 0.
    int Open;
};
ColorPageState Page;

HWND Item(HWND page, int id) { return GetDlgItem(page, id); }

// With no selection LB_GETCURSEL gives LB_ERR (-1), which becomes row 0 here, so callers can index
// ColorPageRows without a check of their own.
int SelectedRow(HWND page)
{
    int r = int(SendMessage(Item(page, IDC_ROWS), LB_GETCURSEL, 0, 0));
    return r >= 0 && r < COLOR_PAGE_ROWS ? r : 0;
}

// The text and background colours a row is drawn in (the name of the mark
// rows stands in white or black on the mark's own colour).
void RowColors(int row, COLORREF* text, COLORREF* back)
{
    const ColorPageRow& r = ColorPageRows[row];
    const ColorTable& c = Page.Colors[Page.Scheme];
    // These items are a single colour with no text of their own, so the item is used as the
    // background. Black is the one colour that gets white text; any other gets black.
    if (r.TextItem == CI_MODIFY || r.TextItem == CI_MODIFY2 || r.TextItem == CI_MARK) {
        *back = c[size_t(r.TextItem)];
        *text = *back == RGB(0, 0, 0) ? RGB(255, 255, 255) : RGB(0, 0, 0);
        return;
    }
    *back = c[size_t(r.BackItem >= 0 ? r.BackItem : CI_TEXT_BACK)];
    *text = c[size_t(r.TextItem)];
}

// Distance of a colour component from the middle value 127: 0 gives 127, 127 gives 0 and 255 gives
// 128.
int Distance(int v) { return v > 127 ? v - 127 : 127 - v; }

void DrawRow(const DRAWITEMSTRUCT* d)
{
    int row = int(d->itemID);
    if (row < 0 || row >= COLOR_PAGE_ROWS) return;
    COLORREF text, back;
    RowColors(row, &text, &back);
    HBRUSH brush = CreateSolidBrush(back);
    // The whole item is repainted whatever the requested action. That wipes any earlier selection
    // frame, which matters because InvertRect below toggles the pixels it finds.
    FillRect(d->hDC, &d->rcItem, brush);
    DeleteObject(brush);
    SetBkMode(d->hDC, TRANSPARENT);
    SetTextColor(d->hDC, text);
    const char* name = ColorPageRows[row].Name;
    TextOut(d->hDC, d->rcItem.left + 2, d->rcItem.top, name, int(strlen(name)));
    if (!(d->itemState & ODS_SELECTED)) return;
    RECT r = d->rcItem;
    // The strong frame is drawn when the request is about focus and the row has it; any other
    // drawing of a selected row gets the dotted focus rectangle.
    if ((d->itemAction & ODA_FOCUS) && (d->itemState & ODS_FOCUS)) {
        int far = Distance(GetRValue(back)) + Distance(GetGValue(back)) + Distance(GetBValue(back));
        // Inverting a colour near middle grey hardly changes it: 127,127,127 has the sum 0 and
        // would become 128,128,128, so it gets a white frame instead. Blue 0,0,255 has 127 + 127 +
        // 128 = 382 and is inverted.
        if (far > 39) {
            InvertRect(d->hDC, &r);
            // The second inversion restores the inside, so that just a border two pixels wide
            // stays inverted.
            InflateRect(&r, -2, -2);
            InvertRect(d->hDC, &r);
        } else {
            HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
            FrameRect(d->hDC, &r, white);
            DeleteObject(white);
        }
    } else {
        DrawFocusRect(d->hDC, &r);
    }
}

// Picks the palette entries that get a white selection frame instead of a black one. The choice
// goes by position in the palette, not by the colour stored there.
bool DarkBasicColor(int k) { return k == 0 || k == 1 || (k >= 8 && k <= 15); }

void DrawColorItem(const DRAWITEMSTRUCT* d)
{
    int k = int(d->itemID);
    if (k < 0 || k >= BASIC_COLOR_COUNT) return;
    RECT r = d->rcItem;
    HBRUSH brush = CreateSolidBrush(BasicColors[size_t(k)]);
    FillRect(d->hDC, &r, brush);
    DeleteObject(brush);
    bool selected = d->itemState & ODS_SELECTED;
    // An unselected item gets a frame in its own colour, which makes it invisible; a selected one
    // gets a contrasting frame, solid when it has just taken the focus and dotted otherwise.
    COLORREF frame = !selected ? BasicColors[size_t(k)] : DarkBasicColor(k) ? RGB(255, 255, 255) : RGB(0, 0, 0);
    bool solid = (d->itemAction & ODA_FOCUS) && (d->itemState & ODS_FOCUS);
    HPEN pen = CreatePen(selected && !solid ? PS_DOT : PS_SOLID, 1, frame);
    HGDIOBJ oldPen = SelectObject(d->hDC, pen);
    // The null brush keeps Rectangle from filling over the colour just painted.
    HGDIOBJ oldBrush = SelectObject(d->hDC, GetStockObject(NULL_BRUSH));
    InflateRect(&r, -1, -1);
    Rectangle(d->hDC, r.left, r.top, r.right, r.bottom);
    SelectObject(d->hDC, oldBrush);
    SelectObject(d->hDC, oldPen);
    DeleteObject(pen);
}

// Selects the first palette entry equal to the colour. A custom colour that is not in the palette
// leaves found at -1, and LB_SETCURSEL with -1 removes the selection.
void SelectBasic(HWND list, COLORREF colour)
{
    int found = -1;
    for (int k = 0; k < BASIC_COLOR_COUNT && found < 0; k++)
        if (BasicColors[size_t(k)] == colour) found = k;
    SendMessage(list, LB_SETCURSEL, WPARAM(found), 0);
}

// Must run after a change of row or scheme, since the controls hold no link to Page themselves. It
// reads the row from the list box and the colours from Page.Scheme, so that field has to be set
// first.
void Refresh(HWND page)
{
    int row = SelectedRow(page);
    Page.Row = row;
    const ColorPageRow& r = ColorPageRows[row];
    bool hasBack = r.BackItem >= 0;
    for (int id : {IDC_BACK_COLORS, IDC_BACK_LABEL, IDC_BACK_CUSTOM}) ShowWindow(Item(page, id), hasBack ? SW_SHOW : SW_HIDE);
    bool boldable = IsBoldableColorItem(r.TextItem);
    ShowWindow(Item(page, IDC_BOLD), boldable ? SW_SHOW : SW_HIDE);
    // The test of boldable comes first so that a row without a bold flag shows the box unchecked
    // without looking at its table entry.
    CheckDlgButton(page, IDC_BOLD, boldable && Page.Bold[Page.Scheme][size_t(r.TextItem)] ? BST_CHECKED : BST_UNCHECKED);
    SelectBasic(Item(page, IDC_TEXT_COLORS), Page.Colors[Page.Scheme][size_t(r.TextItem)]);
    if (hasBack) SelectBasic(Item(page, IDC_BACK_COLORS), Page.Colors[Page.Scheme][size_t(r.BackItem)]);
    InvalidateRect(Item(page, IDC_SAMPLE), nullptr, TRUE);
    InvalidateRect(Item(page, IDC_ROWS), nullptr, TRUE);
}

// Changes the page's copy of the shown scheme and redraws the sample and the row list. A row
// without a background item ignores a background colour, as -1 is no valid index.
void StoreColor(HWND page, bool back, COLORREF colour)
{
    const ColorPageRow& r = ColorPageRows[SelectedRow(page)];
    int item = back ? r.BackItem : r.TextItem;
    if (item < 0) return;
    Page.Colors[Page.Scheme][size_t(item)] = colour;
    InvalidateRect(Item(page, IDC_SAMPLE), nullptr, TRUE);
    InvalidateRect(Item(page, IDC_ROWS), nullptr, TRUE);
}

void Apply(HWND page)
{
    if (!Page.Open) return;
    int scheme = int(SendMessage(Item(page, IDC_SCHEMES), CB_GETCURSEL, 0, 0));
    if (scheme < 0 || scheme >= COLOR_SCHEMES) return;
    for (int s = 0; s < COLOR_SCHEMES; s++) {
        // The chosen scheme is left out because SelectColorScheme compares the work tables with
        // the colours in use to decide what to rebuild, and stores them itself when they differ.
        if (s == scheme) continue;
        if (COLORREF* c = SchemeColorTable(s)) std::memcpy(c, Page.Colors[s].data(), sizeof(COLORREF) * COLOR_ITEM_COUNT);
        if (uint8_t* b = SchemeBoldTable(s)) std::memcpy(b, Page.Bold[s].data(), COLOR_ITEM_COUNT);
    }
    WorkColors = Page.Colors[scheme];
    WorkBold = Page.Bold[scheme];
    uint8_t block = IsDlgButtonChecked(page, IDC_BLOCK_COLOR) == BST_CHECKED ? 1 : 0;
    // The block colour option is not part of the colour tables, so its change is passed on as
    // reload 1. With 0 and equal tables, SelectColorScheme would return without repainting the
    // documents.
    int blockChanged = block != CommonSettings.BlockColor;
    CommonSettings.BlockColor = block;
    SelectColorScheme(scheme, blockChanged ? 1 : 0);
}

void InitPage(HWND page)
{
    Page.Open = 1;
    // A stored scheme number beyond the last scheme falls back to the first, since it is used as
    // an index below.
    Page.Scheme = CommonSettings.ColorNum < COLOR_SCHEMES ? CommonSettings.ColorNum : 0;
    for (int s = 0; s < COLOR_SCHEMES; s++) {
        const COLORREF* c = SchemeColorTable(s);
        const uint8_t* b = SchemeBoldTable(s);
        // SchemeColorTable gives null while the scheme tables are not allocated; the copy then
        // starts from the colours in use.
        if (c) std::memcpy(Page.Colors[s].data(), c, sizeof(COLORREF) * COLOR_ITEM_COUNT);
        else Page.Colors[s] = CurrentColors;
        if (b) std::memcpy(Page.Bold[s].data(), b, COLOR_ITEM_COUNT);
        else Page.Bold[s] = BoldFlags;
    }
    // For the active scheme the colours in use take precedence over its stored table, so the page
    // opens with what is on screen.
    Page.Colors[Page.Scheme] = CurrentColors;
    Page.Bold[Page.Scheme] = BoldFlags;
    WorkColors = CurrentColors;
    WorkBold = BoldFlags;
    for (int id : {IDC_TEXT_COLORS, IDC_BACK_COLORS}) {
        HWND list = Item(page, id);
        RECT r;
        GetClientRect(list, &r);
        // The item height is chosen so that the whole palette fits into the list: a client height
        // of 165 with 20 colours gives 165 / 20 = 8 pixels. Very low lists get at least 2.
        Page.Unit = (r.bottom - r.top) / BASIC_COLOR_COUNT;
        if (Page.Unit < 2) Page.Unit = 2;
        SendMessage(list, LB_RESETCONTENT, 0, 0);
        SendMessage(list, LB_SETITEMHEIGHT, 0, Page.Unit);
        // The number stands where a string pointer would go, which relies on an owner-drawn list
        // that does not keep strings. Drawing goes by itemID, so items must be added in palette
        // order.
        for (int k = 0; k < BASIC_COLOR_COUNT; k++) SendMessage(list, LB_ADDSTRING, 0, LPARAM(k));
    }
    HWND rows = Item(page, IDC_ROWS);
    SendMessage(rows, LB_RESETCONTENT, 0, 0);
    RECT rr;
    GetClientRect(rows, &rr);
    // Half the client width for each column shows two columns side by side.
    SendMessage(rows, LB_SETCOLUMNWIDTH, WPARAM((rr.right - rr.left) / 2), 0);
    SendMessage(rows, LB_SETITEMHEIGHT, 0, SystemFontHeight > 0 ? SystemFontHeight : 16);
    for (int i = 0; i < COLOR_PAGE_ROWS; i++) SendMessage(rows, LB_ADDSTRING, 0, LPARAM(i));
    SendMessage(rows, LB_SETCURSEL, WPARAM(Page.Row), 0);
    CheckDlgButton(page, IDC_BLOCK_COLOR, CommonSettings.BlockColor ? BST_CHECKED : BST_UNCHECKED);
    HWND schemes = Item(page, IDC_SCHEMES);
    SendMessage(schemes, CB_RESETCONTENT, 0, 0);
    for (const char* n : {"1", "2", "3"}) SendMessage(schemes, CB_ADDSTRING, 0, LPARAM(n));
    SendMessage(schemes, CB_SETCURSEL, WPARAM(Page.Scheme), 0);
    Refresh(page);
}

}  // namespace

// Sets the chooser's caption when it opens, from the button and row noted in Page. For messages it
// does not handle it returns FALSE, which leaves them to the chooser.
UINT ColorChooserHook(HWND dialog, UINT message, WPARAM, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        char prefix[64];
        FormatBoxCaption("", prefix, sizeof prefix);
        // A row out of range gives an empty name, not a read past the table.
        const char* name = Page.ChooserRow >= 0 && Page.ChooserRow < COLOR_PAGE_ROWS ? ColorPageRows[Page.ChooserRow].Name : "";
        char caption[160];
        snprintf(caption, sizeof caption, Page.ChooserControl == IDC_BACK_CUSTOM ? "%s背景色の設定 (%s)" : "%s文字の色の設定 (%s)",
                 prefix, name);
        SetWindowText(dialog, caption);
        return TRUE;
    }
    case WM_USER + 3567:
    case WM_USER + 3568:
        // The 3-D library asks whether to restyle the chooser: it keeps its plain look.
        if (lParam) *reinterpret_cast<uint16_t*>(lParam) = 0;
        return TRUE;
    }
    return FALSE;
}

// The colour passed in is the chooser's starting colour. On Cancel or failure the result is 0 and
// the caller's colour stays unchanged.
int ChooseItemColor(HWND owner, COLORREF* colour)
{
    if (!colour) return 0;
    CHOOSECOLOR cc{};
    cc.lStructSize = sizeof cc;
    cc.hwndOwner = owner;
    cc.rgbResult = *colour;
    // The chooser works directly on the global CustomColors, which must have the sixteen entries
    // it expects. Custom colours changed there do not wait for Apply.
    cc.lpCustColors = CustomColors.data();
    cc.Flags = CC_RGBINIT | CC_FULLOPEN | CC_ENABLEHOOK;
    cc.lpfnHook = ColorChooserHook;
    if (!ChooseColor(&cc)) return 0;
    *colour = cc.rgbResult;
    return 1;
}

int ParseColorTriple(const char* text, COLORREF* colour)
{
    unsigned r, g, b;
    char rest;
    // The final %c catches anything after the third number: "255 0 127" converts 3 fields and is
    // accepted, "255 0 127 x" converts 4 and is refused. Trailing blanks are harmless, and "300 0
    // 0" fails the range test.
    if (!text || std::sscanf(text, "%u %u %u %c", &r, &g, &b, &rest) != 3 || r > 255 || g > 255 || b > 255) return 0;
    *colour = RGB(r, g, b);
    return 1;
}

int ExchangeColorTable(const char* path, COLORREF* colors, int import)
{
    Profile* p = ProfileOpen(path);
    if (!p) return 0;
    static const char SECTION[] = "COLORx";
    if (import) {
        for (int i = 0; i < COLOR_ITEM_COUNT; i++) {
            char value[64] = "";
            ProfileGetString(p, SECTION, ColorItemName(i), value, sizeof value);
            COLORREF c;
            // A missing or malformed value fails to parse, so the item keeps the colour it had
            // before the import. A partial file therefore changes just the items it names.
            if (ParseColorTriple(value, &c)) colors[i] = c;
        }
        ProfileClose(p);
        return 1;
    }
    for (int i = 0; i < COLOR_ITEM_COUNT; i++) {
        char value[32];
        snprintf(value, sizeof value, "%u %u %u", unsigned(GetRValue(colors[i])), unsigned(GetGValue(colors[i])),
                 unsigned(GetBValue(colors[i])));
        ProfileSetString(p, SECTION, ColorItemName(i), value);
    }
    return ProfileSave(p, path);
}

// Works on the page's copy of the scheme in the combo box, so an export writes edits that are not
// applied yet and an import takes effect only with Apply. Cancelling the file dialog changes
// nothing.
void ExchangeColorFile(HWND dialog, int import)
{
    int scheme = int(SendMessage(Item(dialog, IDC_SCHEMES), CB_GETCURSEL, 0, 0));
    if (scheme < 0 || scheme >= COLOR_SCHEMES) return;
    char title[64];
    snprintf(title, sizeof title, import ? "色設定ファイル 読み込み %d" : "色設定ファイル 書き込み %d", scheme + 1);
    char path[256];
    if (!BrowseForFile(dialog, GetProgramDirectory(), "VJCOL.INI", title, path,
                       "色設定ファイル\0VJCOL*.INI\0ﾌｧｲﾙ(*.*)\0*.*\0"))
        return;
    ExchangeColorTable(path, Page.Colors[scheme].data(), import);
    if (import) {
        InvalidateRect(Item(dialog, IDC_ROWS), nullptr, TRUE);
        InvalidateRect(Item(dialog, IDC_TEXT_COLORS), nullptr, TRUE);
        InvalidateRect(Item(dialog, IDC_BACK_COLORS), nullptr, TRUE);
    }
}

BOOL ColorPageDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        InitPage(page);
        return TRUE;
    case WM_DRAWITEM: {
        auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        if (!d) return FALSE;
        if (d->CtlID == IDC_ROWS) DrawRow(d);
        else if (d->CtlID == IDC_TEXT_COLORS || d->CtlID == IDC_BACK_COLORS) DrawColorItem(d);
        else return FALSE;
        return TRUE;
    }
    case WM_MEASUREITEM: {
        auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        if (!m) return FALSE;
        // For owner-drawn lists this message can arrive before WM_INITDIALOG, when Page.Unit may
        // still be 0, so a fallback height is given; InitPage sets the real height afterwards.
        if (m->CtlID == IDC_ROWS) m->itemHeight = UINT(SystemFontHeight > 0 ? SystemFontHeight : 16);
        else if (m->CtlID == IDC_TEXT_COLORS || m->CtlID == IDC_BACK_COLORS) m->itemHeight = UINT(Page.Unit > 0 ? Page.Unit : 4);
        else return FALSE;
        return TRUE;
    }
    case WM_CTLCOLOR: {
        // Other controls keep their default colours; just the sample is drawn in the colours of
        // the selected row.
        if (HWND(LOWORD(lParam)) != Item(page, IDC_SAMPLE)) return FALSE;
        COLORREF text, back;
        RowColors(SelectedRow(page), &text, &back);
        HDC dc = HDC(wParam);
        SetTextColor(dc, text);
        SetBkColor(dc, back);
        // The brush returned last time has to stay valid while the control is painted, so it is
        // deleted when the next one is made and not before returning. Without the deletion each
        // repaint would leak a brush.
        if (Page.SampleBrush) DeleteObject(Page.SampleBrush);
        Page.SampleBrush = CreateSolidBrush(back);
        // For this message a dialog procedure returns the background brush itself, not TRUE.
        return BOOL(uintptr_t(Page.SampleBrush));
    }
    case WM_DESTROY:
        if (Page.SampleBrush) DeleteObject(Page.SampleBrush);
        Page.SampleBrush = 0;
        Page.Open = 0;
        return FALSE;
    case WM_COMMAND: {
        int id = int(LOWORD(wParam));
        // The notification code comes in the high word of lParam and the control id in wParam, the
        // 16-bit layout of WM_COMMAND.
        int code = int(int16_t(HIWORD(lParam)));
        switch (id) {
        case IDC_ROWS:
            if (code == LBN_SELCHANGE) Refresh(page);
            return TRUE;
        case IDC_TEXT_COLORS:
        case IDC_BACK_COLORS:
            if (code == LBN_SELCHANGE) {
                int k = int(SendMessage(Item(page, id), LB_GETCURSEL, 0, 0));
                if (k >= 0 && k < BASIC_COLOR_COUNT) StoreColor(page, id == IDC_BACK_COLORS, BasicColors[size_t(k)]);
            }
            return TRUE;
        case IDC_SCHEMES:
            if (code == CBN_SELCHANGE) {
                int s = int(SendMessage(Item(page, IDC_SCHEMES), CB_GETCURSEL, 0, 0));
                // Page keeps a copy for each scheme, so edits to the scheme being left are still
                // there on switching back.
                if (s >= 0 && s < COLOR_SCHEMES) Page.Scheme = s;
                Refresh(page);
            }
            return TRUE;
        }
        if (code != BN_CLICKED) return FALSE;
        switch (id) {
        case IDC_TEXT_CUSTOM:
        case IDC_BACK_CUSTOM: {
            const ColorPageRow& r = ColorPageRows[SelectedRow(page)];
            int item = id == IDC_BACK_CUSTOM ? r.BackItem : r.TextItem;
            if (item < 0) return TRUE;
            // Both fields must be set before ChooseItemColor, whose hook reads them while the
            // chooser opens.
            Page.ChooserControl = id;
            Page.ChooserRow = SelectedRow(page);
            COLORREF colour = Page.Colors[Page.Scheme][size_t(item)];
            if (ChooseItemColor(page, &colour)) StoreColor(page, id == IDC_BACK_CUSTOM, colour);
            Refresh(page);
            return TRUE;
        }
        case IDC_BOLD: {
            // Refresh hides the bold box for rows that cannot be bold, so a click comes from a row
            // that has a flag.
            int item = ColorPageRows[SelectedRow(page)].TextItem;
            Page.Bold[Page.Scheme][size_t(item)] = IsDlgButtonChecked(page, IDC_BOLD) == BST_CHECKED ? 1 : 0;
            return TRUE;
        }
        case IDC_RESET:
            // Goes back to the colours as they were loaded, not to the built-in defaults. The bold
            // flags stay as set on the page.
            if (const COLORREF* loaded = SchemeLoadedColorTable(Page.Scheme))
                std::memcpy(Page.Colors[Page.Scheme].data(), loaded, sizeof(COLORREF) * COLOR_ITEM_COUNT);
            Refresh(page);
            return TRUE;
        case IDC_IMPORT:
        case IDC_EXPORT:
            ExchangeColorFile(page, id == IDC_IMPORT);
            if (id == IDC_IMPORT) Refresh(page);
            return TRUE;
        case IDOK:
            Apply(page);
            return TRUE;
        }
        return FALSE;
    }
    }
    return FALSE;
}

// The tool-bar button dialog (what a button shows: an icon or a text, its
// tooltip, and what it does) and the icon chooser.  The dialog works on the
// button buffers of the key-definition editor and copies them back on OK.
#include "editing/buttondlg.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/wstr.h"
#include "editing/keyset.rh"
#include "editing/buttondlg.rh"
#include "editing/buttonicon.h"
#include "editing/commands.h"
#include "editing/keyset.h"
#include "textstore/dialogrun.h"
#include "textstore/errorlog.h"
#include "textstore/scratch.h"
#include "textstore/winutil.h"

#include "macrohost/services.h"
#include "shell/services.h"

// Edits one tool-bar button and lets the user pick its icon. EditToolbarButton loads the caller's
// values into Button and the shared text buffers, runs ButtonDlgProc, and copies the results back
// after OK. While the dialog is open, a change of kind, command or icon name updates the visible
// fields and then the preview, and AcceptButton relies on that preview to judge an icon. The icon
// chooser is a second dialog with its own state in Chooser; it returns a file name with an
// optional index, which the first dialog puts into its icon field. Both states are single globals,
// so each dialog can run once at a time.
[[maybe_unused]] static const char Version[] = "@(#)buttondlg.cpp version=1";

namespace {

// EditToolbarButton fills Id and IsIcon before the dialog starts, and AcceptButton overwrites
// them, so they also carry the result. The preview icon is owned here: whoever replaces or drops
// it must destroy it and set it to 0.
struct ButtonDialogState {
    int Id;          // the button's id when the dialog opened
    int IsIcon;
    HICON Preview;   // the icon shown in 22708, 0 none
    HWND Focus;      // the control whose help the status bar shows
};
ButtonDialogState Button;

bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

void Show(HWND dialog, int id, bool show)
{
    if (HWND w = GetDlgItem(dialog, id)) ShowWindow(w, show ? SW_SHOW : SW_HIDE);
}

const HelpTextEntry BUTTON_HELP[] = {
    {28200, "割り当てたい機能の大まかな分類です"},
    {28201, "割り当てたい機能を選んでください"},
    {28202, "割り当てる機能は基本機能です"},
    {28205, "割り当てる機能はマクロです。　マクロを実行するキーを割り当てます"},
    {22700, "ツールバーにアイコンボタンを表示します"},
    {22701, "ツールバーに文字列ボタンを表示します"},
    {22702, "アイコンファイル名を入力してください　例1:test.ico 例2:abcd.dll,5"},
    {22703, "ツールチップ文字列を入力してください"},
    {22704, "表示する文字列を入力してください"},
    {22706, "何も機能を割り当てません"},
    {22705, "ファンクションキーを割り当てます"},
    {22707, "表示したいファンクションキー番号を選択してください"},
    {22709, "アイコンファイルからアイコンを参照します"},
    {1, "設定を終了します"},
    {2, "変更した内容を無効にして終了します"},
    {0, nullptr},
};

const char* ButtonHelpOf(HWND dialog, int id)
{
    // The text field takes a macro specification while the macro kind is checked, so its hint is
    // given here, ahead of the table.
    if (id == IDC_KEYSET_TEXT && Checked(dialog, IDC_KEYSET_KIND_MACRO))
        return "マクロファイル名,プロシージャ名を入力してください 例:TEST.MAC,main";
    return KeySetHelpText(BUTTON_HELP, id);
}

// Sets all four function buttons by hand, so that checking one clears the other three and
// TakeFunction finds a single choice.
void CheckFunction(HWND dialog, int id)
{
    for (int b : {IDC_KEYSET_KIND_COMMAND, IDC_KEYSET_KIND_MACRO, IDC_BUTTON_FUNCTION_KEY, IDC_BUTTON_NOTHING})
        CheckDlgButton(dialog, b, b == id ? BST_CHECKED : BST_UNCHECKED);
}

// Call this before ShowIconOrTextField and PreviewButtonIcon: it can switch the button from icon
// to text, and both of them read that choice.
void ShowButtonKindControls(HWND dialog)
{
    ShowKindControls(dialog, 1);
    bool functionKey = Checked(dialog, IDC_BUTTON_FUNCTION_KEY);
    Show(dialog, IDC_BUTTON_KEY_NUMBER, functionKey);
    if (functionKey) {
        // A function-key button shows its key's label: it is a text button.
        CheckDlgButton(dialog, IDC_BUTTON_ICON_KIND, BST_UNCHECKED);
        CheckDlgButton(dialog, IDC_BUTTON_TEXT_KIND, BST_CHECKED);
    }
    Show(dialog, IDC_BUTTON_ICON_KIND, !functionKey);
}

}  // namespace

void ShowIconOrTextField(HWND dialog)
{
    bool icon = Checked(dialog, IDC_BUTTON_ICON_KIND);
    Show(dialog, IDC_BUTTON_ICON_FILE, icon);
    Show(dialog, IDC_BUTTON_PREVIEW, icon);
    Show(dialog, IDC_BUTTON_LABEL, !icon);
    EnableDlgItem(dialog, IDC_BUTTON_BROWSE_ICON, icon);
}

// Rebuilds the preview from the current fields. If nothing can be loaded, Preview stays 0, which
// AcceptButton takes as a missing icon.
void PreviewButtonIcon(HWND dialog)
{
    HWND preview = GetDlgItem(dialog, IDC_BUTTON_PREVIEW);
    if (Button.Preview) {
        // The control lets go of the icon before it is destroyed, so it never paints a dead
        // handle.
        SendMessage(preview, STM_SETICON, 0, 0);
        DestroyIcon(Button.Preview);
        Button.Preview = 0;
    }
    if (!Checked(dialog, IDC_BUTTON_ICON_KIND) || Checked(dialog, IDC_BUTTON_FUNCTION_KEY)) return;
    char text[BUTTON_ICON_TEXT_SIZE] = "";
    GetDlgItemText(dialog, IDC_BUTTON_ICON_FILE, text, sizeof text);
    // A typed file name wins and is loaded with -1 in place of a command id. With the field empty,
    // the id of the selected command is passed instead.
    if (text[0]) {
        Button.Preview = LoadCommandIcon(text, nullptr, nullptr, -1);
    } else if (Checked(dialog, IDC_KEYSET_KIND_COMMAND)) {
        int row = SelectedCommandRow(dialog);
        if (row >= 0) Button.Preview = LoadCommandIcon("", nullptr, nullptr, CommandTable[row].Id);
    }
    if (Button.Preview) SendMessage(preview, STM_SETICON, WPARAM(Button.Preview), 0);
}

namespace {

// The choice of the function; false (with a beep and the focus moved) when
// it is not complete.
bool TakeFunction(HWND dialog, int* id, char* macro)
{
    // Cleared first, so that all choices but a macro return an empty macro text.
    macro[0] = 0;
    if (Checked(dialog, IDC_KEYSET_KIND_COMMAND)) {
        int row = SelectedCommandRow(dialog);
        if (row < 0) return false;
        *id = CommandTable[row].Id;
        return true;
    }
    if (Checked(dialog, IDC_KEYSET_KIND_MACRO)) {
        GetDlgItemText(dialog, IDC_KEYSET_TEXT, macro, 256);
        // An empty field and a registration that returns 0 are refused alike, and the focus goes
        // back to the field.
        uint16_t command = macro[0] ? RegisterMacroCommand(macro) : 0;
        if (!command) {
            MessageBeep(0);
            SetFocus(GetDlgItem(dialog, IDC_KEYSET_TEXT));
            return false;
        }
        *id = command;
        return true;
    }
    if (Checked(dialog, IDC_BUTTON_NOTHING)) {
        *id = -1;
        return true;
    }
    // With the other three kinds ruled out this is a function key. Entries 0 to 19 are keys 1 to
    // 20, so entry 4 gives id 5; entry 20, the search combo, has id 200.
    int entry = int(SendDlgItemMessage(dialog, IDC_BUTTON_KEY_NUMBER, CB_GETCURSEL, 0, 0));
    if (entry < 0 || entry > 20) return false;
    *id = entry == 20 ? 200 : entry + 1;
    return true;
}

bool AcceptButton(HWND dialog)
{
    bool icon = Checked(dialog, IDC_BUTTON_ICON_KIND);
    char label[BUTTON_ICON_TEXT_SIZE] = "";
    GetDlgItemText(dialog, IDC_BUTTON_LABEL, label, sizeof label);
    // The loaded preview is the test for a usable icon. It also passes with an empty file field
    // when the selected command supplied the icon.
    if (icon && !Button.Preview) {
        MessageBeep(0);
        SetFocus(GetDlgItem(dialog, IDC_BUTTON_ICON_FILE));
        return false;
    }
    // A text button needs a label, unless it has no function assigned.
    if (!icon && !label[0] && !Checked(dialog, IDC_BUTTON_NOTHING)) {
        MessageBeep(0);
        SetFocus(GetDlgItem(dialog, IDC_BUTTON_LABEL));
        return false;
    }
    int id = 0;
    char macro[256];
    // Comes before the first write to Button and the shared buffers, so a refusal here leaves them
    // as they were and the dialog stays open.
    if (!TakeFunction(dialog, &id, macro)) return false;
    Button.Id = id;
    StrCopyNDbcs(ButtonMacroText, macro, BUTTON_MACRO_SIZE);
    Button.IsIcon = icon ? 1 : 0;
    // Icon file and label share one buffer; IsIcon tells which of the two it holds.
    if (icon) GetDlgItemText(dialog, IDC_BUTTON_ICON_FILE, ButtonIconText, BUTTON_ICON_TEXT_SIZE);
    else StrCopyNDbcs(ButtonIconText, label, BUTTON_ICON_TEXT_SIZE);
    GetDlgItemText(dialog, IDC_BUTTON_TOOLTIP, ButtonToolTipText, 256);
    // Released here because the dialog is about to close. Setting the handle to 0 keeps WM_DESTROY
    // from destroying it again.
    if (Button.Preview) {
        SendDlgItemMessage(dialog, IDC_BUTTON_PREVIEW, STM_SETICON, 0, 0);
        DestroyIcon(Button.Preview);
        Button.Preview = 0;
    }
    return true;
}

BOOL ButtonDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        // An id of 0 means a new button, which gets the title for adding.
        if (Button.Id == 0) SetWindowText(dialog, "ツールバー設定（追加）");
        SetProductCaption(dialog);
        Button.Focus = 0;
        Button.Preview = 0;
        SetItemFixedFont(dialog, IDC_KEYSET_COMMANDS);
        CheckDlgButton(dialog, Button.IsIcon ? IDC_BUTTON_ICON_KIND : IDC_BUTTON_TEXT_KIND, BST_CHECKED);
        SendDlgItemMessage(dialog, IDC_BUTTON_ICON_FILE, EM_LIMITTEXT, 128, 0);
        SendDlgItemMessage(dialog, IDC_BUTTON_LABEL, EM_LIMITTEXT, 128, 0);
        SendDlgItemMessage(dialog, IDC_BUTTON_TOOLTIP, EM_LIMITTEXT, 64, 0);
        SetDlgItemText(dialog, Button.IsIcon ? IDC_BUTTON_ICON_FILE : IDC_BUTTON_LABEL, ButtonIconText);
        SetDlgItemText(dialog, IDC_BUTTON_TOOLTIP, ButtonToolTipText);
        HWND keys = GetDlgItem(dialog, IDC_BUTTON_KEY_NUMBER);
        // The order of these entries is the mapping TakeFunction uses: key n sits at index n - 1,
        // and the search combo added after the loop at index 20.
        for (int n = 1; n <= 20; n++) {
            char number[4];
            snprintf(number, sizeof number, "%d", n);
            SendMessage(keys, CB_ADDSTRING, 0, LPARAM(number));
        }
        SendMessage(keys, CB_ADDSTRING, 0, LPARAM("検索コンボ"));
        int id = Button.Id;
        // Only ids below the macro range are looked up in the command table. The next line also
        // holds back 1 to 20 and 200, which belong to the key-number list: id 5 passes -1 there
        // and selects entry 4 below.
        int row = id > 0 && id < FIRST_MACRO_COMMAND_ID ? CommandRowFromId(id) : -1;
        InitCategoryCombo(dialog, id > 20 && id != 200 ? row : -1, 0, nullptr);
        // 0xFFFF is -1 seen as an unsigned 16-bit value; both mean no function.
        if (id == -1 || id == 0xFFFF) {
            CheckFunction(dialog, IDC_BUTTON_NOTHING);
        } else if ((id >= 1 && id <= 20) || id == 200) {
            CheckFunction(dialog, IDC_BUTTON_FUNCTION_KEY);
            SendMessage(keys, CB_SETCURSEL, WPARAM(id == 200 ? 20 : id - 1), 0);
        } else if (id >= FIRST_MACRO_COMMAND_ID && id <= 6501) {
            CheckFunction(dialog, IDC_KEYSET_KIND_MACRO);
            SetDlgItemText(dialog, IDC_KEYSET_TEXT, MacroCommandSpec(unsigned(id)));
        } else {
            // Takes what is left, including the 0 of a new button.
            CheckFunction(dialog, IDC_KEYSET_KIND_COMMAND);
        }
        // These three depend on the checks set above and on one another: the function kind fixes
        // icon or text, that choice fixes the visible fields, and the preview reads them all.
        ShowButtonKindControls(dialog);
        ShowIconOrTextField(dialog);
        PreviewButtonIcon(dialog);
        SubclassImeOffEdit(GetDlgItem(dialog, IDC_KEYSET_CATEGORY));
        SubclassImeOffEdit(GetDlgItem(dialog, IDC_KEYSET_COMMANDS));
        if (!Checked(dialog, IDC_BUTTON_ICON_KIND)) {
            SetFocus(GetDlgItem(dialog, IDC_BUTTON_TEXT_KIND));
            // FALSE tells the dialog manager that the focus has been set here; TRUE would let it
            // move the focus to its default control.
            return FALSE;
        }
        return TRUE;
    }
    case WM_DIALOG_IDLE:
        ShowFocusHelp(dialog, &Button.Focus, ButtonHelpOf);
        return TRUE;
    case WM_COMMAND: {
        int id = int(LOWORD(wParam));
        int code = int(int16_t(HIWORD(lParam)));
        switch (id) {
        case IDC_KEYSET_CATEGORY:
            if (code == LBN_SELCHANGE) {
                OnCategoryChanged(dialog);
                PreviewButtonIcon(dialog);
            }
            return TRUE;
        case IDC_KEYSET_COMMANDS:
            if (code == LBN_SELCHANGE) {
                OnCommandSelected(dialog);
                PreviewButtonIcon(dialog);
            }
            return TRUE;
        case IDC_BUTTON_ICON_FILE:
            // Runs on each edit of the name, so the preview AcceptButton looks at matches the text
            // in the field.
            if (code == EN_CHANGE) PreviewButtonIcon(dialog);
            return TRUE;
        }
        if (code != BN_CLICKED) return FALSE;
        switch (id) {
        case IDC_BUTTON_ICON_KIND:
        case IDC_BUTTON_TEXT_KIND:
            ShowIconOrTextField(dialog);
            PreviewButtonIcon(dialog);
            return TRUE;
        case IDC_KEYSET_KIND_COMMAND:
        case IDC_KEYSET_KIND_MACRO:
        case IDC_BUTTON_FUNCTION_KEY:
        case IDC_BUTTON_NOTHING:
            CheckFunction(dialog, id);
            ShowButtonKindControls(dialog);
            ShowIconOrTextField(dialog);
            PreviewButtonIcon(dialog);
            return TRUE;
        case IDC_BUTTON_BROWSE_ICON: {
            char text[BUTTON_ICON_TEXT_SIZE] = "";
            GetDlgItemText(dialog, IDC_BUTTON_ICON_FILE, text, sizeof text);
            // The text goes in as the chooser's starting point and comes back changed after OK; a
            // cancelled chooser leaves the field alone.
            if (ChooseIconDialog(dialog, text)) SetDlgItemText(dialog, IDC_BUTTON_ICON_FILE, text);
            PreviewButtonIcon(dialog);
            return TRUE;
        }
        case IDC_KEYSET_BROWSE_MACRO:
            PickMacroIntoField(dialog, GetDlgItem(dialog, IDC_KEYSET_TEXT));
            return TRUE;
        case IDOK:
            // A refused entry keeps the dialog open, with the focus on the field to correct where
            // one was chosen.
            if (AcceptButton(dialog)) EndDialog(dialog, IDOK);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    }
    // Covers closing without OK, where the preview has not been released yet.
    case WM_DESTROY:
        if (Button.Preview) {
            DestroyIcon(Button.Preview);
            Button.Preview = 0;
        }
        return FALSE;
    }
    (void)lParam;
    return FALSE;
}

}  // namespace

// Returns 1 after OK and 0 otherwise, with the caller's values untouched in that case. The macro
// pointer may be null; the others may not, and the three shared buffers must already exist.
int EditToolbarButton(HWND owner, int* id, char* macro, char* text, char* tooltip, int* isIcon)
{
    if (!ButtonIconText || !ButtonToolTipText || !ButtonMacroText || !id || !text || !tooltip || !isIcon) return 0;
    StrCopyNDbcs(ButtonIconText, text, BUTTON_ICON_TEXT_SIZE);
    StrCopyNDbcs(ButtonToolTipText, tooltip, BUTTON_TOOLTIP_SIZE);
    // The old macro text is not taken from the caller: the dialog gets it from the id through
    // MacroCommandSpec.
    ButtonMacroText[0] = 0;
    Button.Id = *id;
    Button.IsIcon = *isIcon ? 1 : 0;
    // Switched off for the run of the dialog and on again right after it, before the result is
    // looked at, so cancelling restores it too.
    SetKeyBindingEdit(0);
    int result = RunDialog(ButtonDlgProc, IDD_TOOL_BUTTON, owner);
    SetKeyBindingEdit(1);
    if (result != IDOK) return 0;
    *id = Button.Id;
    // The three copies are limited to 256 bytes, so the caller's buffers must have that much room.
    if (macro) StrCopyNDbcs(macro, ButtonMacroText, 256);
    StrCopyNDbcs(text, ButtonIconText, 256);
    StrCopyNDbcs(tooltip, ButtonToolTipText, 256);
    *isIcon = Button.IsIcon;
    return 1;
}

// ---------------------------------------------------------------------------
// The icon chooser

namespace {

// Icons belongs to ChooseIconDialog, and its first Count entries are live handles to be destroyed.
// Text is the caller's buffer of BUTTON_ICON_TEXT_SIZE bytes, written on OK.
struct IconChooserState {
    HICON* Icons;    // ICON_TABLE_SIZE handles
    int Count;
    char* Text;      // in/out: file[,index]
};
IconChooserState Chooser;

// The file part of an icon text (up to the first ',', never splitting a
// double-byte character) and the index after it.
void SplitIconText(const char* text, char* file, int size, int* index)
{
    int n = 0;
    while (text[n] && text[n] != ',' && n < size - 1) {
        if (IsLeadByte(uint8_t(text[n])) && text[n + 1]) {
            // Stops before a double-byte character that no longer fits, so the name never ends in
            // half of one and room for the terminator remains.
            if (n + 2 > size - 1) break;
            file[n] = text[n];
            n++;
        }
        file[n] = text[n];
        n++;
    }
    file[n] = 0;
    *index = 0;
    const char* comma = std::strchr(text + n, ',');
    // Needs a digit right after the comma: "abcd.dll,5" gives abcd.dll and 5, while a name without
    // a comma, or with a sign after it, gives 0.
    if (comma && comma[1] >= '0' && comma[1] <= '9') *index = std::atoi(comma + 1);
}

// Runs on a refill, on WM_DESTROY and after the dialog. Resetting Count makes a repeated call do
// nothing.
void FreeChooserIcons()
{
    for (int i = 0; Chooser.Icons && i < Chooser.Count; i++) DestroyIcon(Chooser.Icons[i]);
    Chooser.Count = 0;
}

void FillIconList(HWND dialog)
{
    HWND list = GetDlgItem(dialog, IDC_CHOOSE_ICON_LIST);
    char text[BUTTON_ICON_TEXT_SIZE], file[BUTTON_ICON_TEXT_SIZE];
    int index = 0;
    GetDlgItemText(dialog, IDC_CHOOSE_ICON_FILE, text, sizeof text);
    SplitIconText(text, file, sizeof file, &index);
    // The list is emptied before the icons go, so no item is left that refers to a destroyed
    // handle.
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    FreeChooserIcons();
    // With the index 0xFFFFFFFF, ExtractIcon returns the number of icons in the file instead of a
    // handle, hence the cast to an integer below.
    HICON count = file[0] ? ExtractIcon(hInstance, file, 0xFFFFFFFFu) : 0;
    ShowWindow(list, SW_HIDE);
    // The table holds ICON_TABLE_SIZE icons, whatever count the file gives.
    int wanted = int(uintptr_t(count));
    if (wanted > ICON_TABLE_SIZE) wanted = ICON_TABLE_SIZE;
    for (int i = 0; Chooser.Icons && i < wanted; i++) {
        HICON icon = ExtractIcon(hInstance, file, UINT(i));
        // ExtractIcon returns 0 for no icon and 1 for a file that is not an icon source. Stopping
        // instead of skipping keeps list item i and Icons[i] in step, which the drawing depends
        // on.
        if (uintptr_t(icon) <= 1) break;
        Chooser.Icons[Chooser.Count++] = icon;
        SendMessage(list, LB_ADDSTRING, 0, LPARAM(i));
    }
    // An index beyond the icons found leaves the list without a selection.
    if (index < Chooser.Count) SendMessage(list, LB_SETCURSEL, WPARAM(index), 0);
    ShowWindow(list, SW_SHOW);
    SetFocus(list);
}

}  // namespace

// Fills the background in the selected or normal colour, then centres a 32-pixel icon across the
// item: in a column of 37 it starts (37 - 32) / 2 = 2 pixels from the left.
void DrawIconListItem(const DRAWITEMSTRUCT* d, const HICON* icons, int count)
{
    bool selected = d->itemState & ODS_SELECTED;
    HBRUSH brush = CreateSolidBrush(GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    FillRect(d->hDC, &d->rcItem, brush);
    DeleteObject(brush);
    int i = int(d->itemID);
    // An item without a matching icon keeps its plain background.
    if (icons && i >= 0 && i < count)
        DrawIcon(d->hDC, d->rcItem.left + (d->rcItem.right - d->rcItem.left - 32) / 2, d->rcItem.top + 3, icons[i]);
}

namespace {

BOOL ChooseIconProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        SetProductCaption(dialog);
        SetDlgItemText(dialog, IDC_CHOOSE_ICON_FILE, Chooser.Text);
        HWND list = GetDlgItem(dialog, IDC_CHOOSE_ICON_LIST);
        RECT r;
        GetWindowRect(list, &r);
        POINT at{r.left, r.top};
        ScreenToClient(dialog, &at);
        // Keeps the position, converted from screen to dialog coordinates, and sets the height to
        // one row of 63 pixels plus the horizontal scroll bar.
        SetWindowPos(list, 0, at.x, at.y, r.right - r.left, GetSystemMetrics(SM_CYHSCROLL) + 63, SWP_NOZORDER);
        SendMessage(list, LB_SETCOLUMNWIDTH, 37, 0);
        SendMessage(list, LB_SETITEMHEIGHT, 0, 63);
        FillIconList(dialog);
        // FillIconList has already put the focus on the list, and FALSE keeps it there.
        return FALSE;
    }
    case WM_MEASUREITEM: {
        auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        if (m && m->CtlID == IDC_CHOOSE_ICON_LIST) {
            // The same 37 and 63 as in the initialisation; change them together, or items and
            // columns no longer agree.
            m->itemWidth = 37;
            m->itemHeight = 63;
            return TRUE;
        }
        return FALSE;
    }
    case WM_DRAWITEM: {
        auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        // A negative item id comes from a list without items, where there is no icon to draw.
        if (!d || d->CtlID != IDC_CHOOSE_ICON_LIST || int(d->itemID) < 0) return FALSE;
        DrawIconListItem(d, Chooser.Icons, Chooser.Count);
        return TRUE;
    }
    case WM_COMMAND: {
        int id = int(LOWORD(wParam));
        int code = int(int16_t(HIWORD(lParam)));
        if (id == IDC_CHOOSE_ICON_LIST) {
            // The zero lParam yields the code BN_CLICKED, so the posted message passes the test
            // below and a double click acts like OK.
            if (code == LBN_DBLCLK) PostMessage(dialog, WM_COMMAND, IDOK, 0);
            return TRUE;
        }
        if (code != BN_CLICKED) return FALSE;
        switch (id) {
        case IDC_CHOOSE_ICON_BROWSE: {
            char text[BUTTON_ICON_TEXT_SIZE], file[BUTTON_ICON_TEXT_SIZE], directory[BUTTON_ICON_TEXT_SIZE];
            int index = 0;
            GetDlgItemText(dialog, IDC_CHOOSE_ICON_FILE, text, sizeof text);
            SplitIconText(text, file, sizeof file, &index);
            StrCopyN(directory, file, sizeof directory);
            char* slash = std::strrchr(directory, '/');
            const char* name = slash ? slash + 1 : file;
            if (slash) slash[1] = 0;
            else directory[0] = 0;
            char chosen[256];
            if (BrowseForFile(dialog, directory, name, "アイコンファイル", chosen,
                              "アイコンファイル(*.ico;*.dll;*.exe)\0*.ICO;*.DLL;*.EXE\0")) {
                SetDlgItemText(dialog, IDC_CHOOSE_ICON_FILE, chosen);
                FillIconList(dialog);
            }
            return TRUE;
        }
        case IDOK: {
            char text[BUTTON_ICON_TEXT_SIZE], file[BUTTON_ICON_TEXT_SIZE];
            int index = 0;
            GetDlgItemText(dialog, IDC_CHOOSE_ICON_FILE, text, sizeof text);
            SplitIconText(text, file, sizeof file, &index);
            // The list selection replaces whatever index the text field carried; only the file
            // part of the field is kept.
            int selected = int(SendDlgItemMessage(dialog, IDC_CHOOSE_ICON_LIST, LB_GETCURSEL, 0, 0));
            // Index 0 and no selection both store the bare file name, since SplitIconText reads a
            // missing index as 0. Item 3 of a.dll becomes "a.dll,3".
            if (selected > 0) snprintf(Chooser.Text, BUTTON_ICON_TEXT_SIZE, "%s,%d", file, selected);
            else StrCopyN(Chooser.Text, file, BUTTON_ICON_TEXT_SIZE);
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        case IDCANCEL:
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    }
    case WM_DESTROY:
        FreeChooserIcons();
        return FALSE;
    }
    return FALSE;
}

}  // namespace

// Returns 1 after OK with the choice written to text, and 0 on cancel, a null text or failed
// allocation. The buffer must hold BUTTON_ICON_TEXT_SIZE bytes.
int ChooseIconDialog(HWND owner, char* text)
{
    if (!text) return 0;
    Chooser.Icons = static_cast<HICON*>(calloc(ICON_TABLE_SIZE, sizeof(HICON)));
    if (!Chooser.Icons) {
        LOG_ERROR0();
        return 0;
    }
    Chooser.Count = 0;
    Chooser.Text = text;
    int result = RunDialog(ChooseIconProc, IDD_CHOOSE_ICON, owner);
    // The handles must go before the table that lists them. After a normal close WM_DESTROY has
    // emptied it already and this call finds nothing to do.
    FreeChooserIcons();
    free(Chooser.Icons);
    Chooser.Icons = nullptr;
    return result == IDOK ? 1 : 0;
}

// The settings hosts.  A host is modeless but behaves as modal: the frame is
// disabled from opening to closing and the main loop hands every message to
// SettingsDialogFilter first.  At most one host is open; it shows exactly
// one page, and leaving a page (for another page or by OK) applies it
// first.  A page that refuses stays shown.
#include "shell/settings/hosts.h"

#include <cstdio>
#include <cstring>

#include "editing/commands.h"
#include "editing/cmdids.h"
#include "editing/services.h"
#include "editing/keys.h"
#include "macrohost/engine.h"
#include "search/dictionary.h"
#include "shell/services.h"
#include "shell/startup.h"
#include "shell/messages.h"
#include "textstore/msgbox.h"
#include "shell/settings/pageengine.h"
#include "shell/settings/pages.h"
#include "textstore/dialogrun.h"
#include "textstore/modes.h"
#include "textstore/scratch.h"
#include "textstore/settings.h"
#include "textstore/winutil.h"

// Runs two list-and-page dialogs through one set of procedures, told apart only by PageTable.
// OpenHost picks the table and creates the host, InitHost fills the list, and ShowSettingsPage
// swaps the child dialog. SettingsPageProc turns window messages into calls of the shown row's
// procedure through CallPage, so PageTable, ShownPage and PageWindow must agree whenever a message
// arrives. An apply answer travels back in the page's DWL_USER. Closing is only requested here, by
// a message to the frame; the host's WM_DESTROY then clears the handles.
[[maybe_unused]] static const char Version[] = "@(#)hosts.cpp version=2";

// CloseHost writes IDOK or IDCANCEL here while the host window still exists.
int LastDialogCloseId = 0;

namespace {

// Posted by a page to its host after its OK was accepted: the host closes
// as by OK, without applying the page again.
constexpr WPARAM CLOSE_AFTER_APPLY = 7503;

// Row order is list order, and the remembered pages are row numbers. The letter before the bar
// must stay unique within a table, because OpenSettingsPageByName picks a row of an open host by
// typing that letter into the list.
const SettingsPageEntry COMMON_PAGES[] = {
    {"P|表示", 230, PageCommonDisplay},
    {"L|ツールバー", 288, PageCommonToolbar},
    {"U|常駐リスト", 299, PageCommonResidentList},
    {"E|編集", 231, PageCommonEdit},
    {"V|ｽｸﾛｰﾙ/移動", 254, PageCommonScrollMove},
    {"M|マウス", 239, PageCommonMouse},
    {"O|開く", 232, PageCommonOpen},
    {"B|バックアップ", 234, PageCommonBackup},
    {"H|ヘルプ", 236, PageCommonHelp},
    {"C|色", 237, PageCommonColor},
    {"D|開発/ｷｰﾜｰﾄﾞ", 238, PageCommonDevKeyword},
    {"T|短縮入力", 251, PageCommonAbbrev},
    {"Z|辞書", 253, PageCommonDictionary},
    {"I|IME/ｱｲｺﾝ", 252, PageCommonImeIcon},
    {"R|マクロ", 287, PageCommonMacro},
    {"N|次回起動時", 233, PageCommonNextStart},
    {"Y|システム", 286, PageCommonSystem},
    {"S|設定保存情報", 291, PageCommonProfileInfo},
    {"", 0, nullptr},
};

const SettingsPageEntry FORMAT_PAGES[] = {
    {"P|表示", 240, PageFormatDisplay},
    {"E|編集", 241, PageFormatEdit},
    {"L|行桁", 197, PageFormatLineColumn},
    {"T|テキスト", 243, PageFormatTextKind},
    {"H|ヘルプ", 246, PageFormatHelp},
    {"C|保存変換", 247, PageFormatSaveConversion},
    {"I|ＩＭＥ", 248, PageFormatIme},
    {"M|見出し", 249, PageFormatHeadings},
    {"A|箇条書き", 200, PageFormatBullets},
    {"K|禁則処理", 289, PageFormatKinsoku},
    {"Z|辞書", 242, PageFormatDictionary},
    {"S|設定の保存", 244, PageFormatModeSave},
    {"", 0, nullptr},
};

struct PageName {
    uint16_t DialogId;
    const char* Name;
};
// An id here needs a row in FORMAT_PAGES, or OpenSettingsPageByName returns 0 for its name.
const PageName FORMAT_NAMES[] = {
    {240, "IDD_MODEDISPLAY"}, {241, "IDD_MODEEDIT"},        {197, "IDD_MODELINE"},     {243, "IDD_MODELANGUAGE"},
    {246, "IDD_MODEHELP"},    {247, "IDD_MODESAVECHANGE"},  {248, "IDD_MODEIME"},      {249, "IDD_MODECAPTION"},
    {200, "IDD_MODEARTICLE"}, {289, "IDD_MODEKINSOKU"},     {242, "IDD_MODEDICTIONARY"}, {244, "IDD_MODEMODESAVE"},
};
const PageName COMMON_NAMES[] = {
    {230, "IDD_MODEALLSETDISPLAY"}, {288, "IDD_MODEALLTOOLBAR"}, {299, "IDD_MODEALLTOOLLIST"},
    {231, "IDD_MODEALLSETEDIT"},    {254, "IDD_MODEALLMOVE"},    {239, "IDD_MODEALLMOUSE"},
    {232, "IDD_MODEALLSETOPEN"},    {234, "IDD_MODEALLBACKUP"},  {236, "IDD_MODEALLHELP"},
    {237, "IDD_MODEALLCOLOR"},      {238, "IDD_MODEALLDEV"},     {251, "IDD_MODEALLSHORT"},
    {253, "IDD_MODEALLDICTIONARY"}, {252, "IDD_MODEALLIME"},     {287, "IDD_MODEALLMACRO"},
    {233, "IDD_MODEALLMISC"},       {286, "IDD_MODEALLSYSTEM"},  {291, "IDD_MODEALLPROFILE"},
};

HWND HostWindow = 0;
HWND PageWindow = 0;
const SettingsPageEntry* PageTable = nullptr;
// A row number, not a dialog id; it outlives the host, which therefore reopens on the same page.
int RememberedCommonPage = 0;
int RememberedFormatPage = 0;
int ShownPage = 0;
int FormatModeIndex = -1;
int SavedImeState = -1;  // -1: nothing saved
HWND LastFocusHost = 0;
HWND LastFocusPage = 0;

bool IsFormatHost() { return PageTable == FORMAT_PAGES; }
int& RememberedPage() { return IsFormatHost() ? RememberedFormatPage : RememberedCommonPage; }

int RowOf(const SettingsPageEntry* table, int dialogId)
{
    for (int i = 0; table[i].Procedure; i++)
        if (table[i].DialogId == dialogId) return i;
    return -1;
}

LRESULT CallPage(UINT message, void* record)
{
    if (!PageWindow || !PageTable || !PageTable[ShownPage].Procedure) return 0;
    return PageTable[ShownPage].Procedure(PageWindow, message, record);
}

Document* ActiveDocument() { return ActiveDocumentWindow ? DocumentFromWindow(ActiveDocumentWindow) : nullptr; }

void SaveAndCloseIme()
{
    // The result is taken as the state to go back to and reduced to 0 or 1, since -1 means nothing
    // saved.
    SavedImeState = SetDocumentImeOpen(ActiveDocument(), 0) ? 1 : 0;
}

void RestoreIme()
{
    if (SavedImeState < 0) return;
    SetDocumentImeOpen(ActiveDocument(), SavedImeState);
    // Forgetting the state makes a second restore do nothing, so the host's WM_DESTROY can call
    // this in either case.
    SavedImeState = -1;
}

// Asks the shown page to apply itself; its answer.
LRESULT ApplyShownPage()
{
    // Without a page nothing can refuse, so OK still closes the host.
    if (!PageWindow) return 1;
    // SendMessage returns only after the page has put its answer in DWL_USER, which is where the
    // next line finds it.
    SendMessage(PageWindow, WM_COMMAND, IDC_APPLY_PAGE, 0);
    return GetWindowLong(PageWindow, DWL_USER);
}

BOOL CALLBACK SettingsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

int ShowSettingsPage(HWND host, int index)
{
    if (PageWindow) {
        // Anything but 1 is a refusal: the page stays.
        if (ApplyShownPage() != 1) return 0;
        DestroyWindow(PageWindow);
        PageWindow = 0;
    }
    // Set before the window is created: WM_INITDIALOG arrives inside CreateDialogParam, and
    // CallPage finds the procedure by this row.
    ShownPage = index;
    HWND page = CreateDialogParam(hInstance, MAKEINTRESOURCE(PageTable[index].DialogId), host, SettingsPageProc, 0);
    if (page) ShowWindow(page, SW_SHOW);
    return 1;
}

void CloseHost(HWND host, int id)
{
    // The frame is enabled before its dialog goes; otherwise Windows could activate another
    // application's window when the host is destroyed.
    EnableWindow(FrameWindow, TRUE);
    // Posted, so the handler that asked for the close finishes while its windows still exist.
    PostMessage(FrameWindow, WM_DESTROY_DIALOG, WPARAM(host), 0);
    LastDialogCloseId = id;
}

BOOL CALLBACK SettingsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        // CreateDialogParam has not returned yet, so the handle is recorded here for PAGE_INIT to
        // reach the page.
        PageWindow = page;
        LastFocusPage = 0;
        SetWindowLong(page, DWL_USER, 1);
        CallPage(PAGE_INIT, nullptr);
        // FALSE keeps the dialog manager from moving the focus into the page, so it stays in the
        // list while the user steps through it.
        return FALSE;
    }
    if (page != PageWindow) return FALSE;
    HWND host = GetParent(page);
    switch (message) {
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        int code = HIWORD(lParam);
        if (id == IDOK) {
            // Enter pressed inside the page arrives here, because the filter runs IsDialogMessage
            // on the page. The page is applied once, and the host is told to close without a
            // second apply.
            if (CallPage(PAGE_APPLY, nullptr) == 1) PostMessage(host, WM_COMMAND, CLOSE_AFTER_APPLY, 0);
        } else if (id == IDCANCEL) {
            PostMessage(host, WM_COMMAND, IDCANCEL, 0);
        } else if (id == IDC_HELP_BUTTON) {
            OpenContextHelp(PageTable[ShownPage].DialogId);
        } else if (id == IDC_APPLY_PAGE) {
            SetWindowLong(page, DWL_USER, LONG(CallPage(PAGE_APPLY, nullptr)));
        } else if (code == CBN_SETFOCUS) {
            SaveAndCloseIme();
        } else if (code == CBN_KILLFOCUS) {
            RestoreIme();
        } else if (code == EN_SETFOCUS || code == EN_KILLFOCUS) {
            // The last two digits of the id decide: 1275 gives 75 and counts, 1290 gives 90 and
            // does not. Focus changes of other edits end in this branch too, so PAGE_COMMAND never
            // carries them.
            bool fileField = id % 100 >= 70 && id % 100 <= 89;
            if (fileField && CommonSettings.IMEOffFileDlg) {
                if (code == EN_SETFOCUS) SaveAndCloseIme();
                else RestoreIme();
            }
        } else {
            PageMessage record{wParam, lParam};
            CallPage(PAGE_COMMAND, &record);
        }
        return TRUE;
    }
    case WM_DIALOG_IDLE: {
        int id = GetNewFocusId(page, &LastFocusPage);
        if (id) {
            char buffer[PAGE_HELP_SIZE] = "";
            uint16_t word = uint16_t(id);
            // The buffer works both ways: its first two bytes carry the id in, and the help text
            // comes back over them.
            std::memcpy(buffer, &word, sizeof word);
            CallPage(PAGE_HELP, buffer);
            SetDlgItemText(host, IDC_STATUS_LINE, buffer);
        }
        return TRUE;
    }
    case WM_DESTROY:
        // PageWindow must still be set for this call, or CallPage would return before the page
        // procedure saw the message.
        CallPage(WM_DESTROY, nullptr);
        PageWindow = 0;
        return FALSE;
    }
    // The pseudo-messages 1524 to 1527 lie above WM_USER (1024). Stopping window messages from
    // there up keeps a private one from being taken for PAGE_APPLY or its neighbours.
    if (message >= WM_USER) return FALSE;
    PageMessage record{wParam, lParam};
    return BOOL(CallPage(message, &record));
}

void InitHost(HWND host)
{
    SetProductCaption(host);
    LastFocusHost = 0;
    HWND list = GetDlgItem(host, IDC_PAGE_LIST);
    SendMessage(list, WM_SETFONT, WPARAM(GetStockObject(SYSTEM_FIXED_FONT)), 0);
    // The list must not sort, because its index is used directly as the row in PageTable.
    for (int i = 0; PageTable[i].Procedure; i++) SendMessage(list, LB_ADDSTRING, 0, LPARAM(PageTable[i].Caption));
    if (IsFormatHost()) {
        ModeRecord* mode = FormatModeIndex >= 0 ? GetModeRecord(FormatModeIndex) : nullptr;
        if (mode) SetDlgItemPrintf(host, IDC_FORMAT_MODE_LINE, "[設定 %u]　[コメント %s]　[ファイル %s]",
                                   unsigned(FormatModeIndex + 1), mode->Comment, mode->File);
        else SetDlgItemText(host, IDC_FORMAT_MODE_LINE, "新規");
    }
    int index = RememberedPage();
    SendMessage(list, LB_SETCURSEL, WPARAM(index), 0);
    ShowSettingsPage(host, index);
    SubclassImeOffEdit(list);
    SetFocus(list);
}

BOOL CALLBACK SettingsHostDlgProc(HWND host, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        HostWindow = host;
        InitHost(host);
        return FALSE;
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        if (id == IDOK) {
            if (ApplyShownPage() == 1) CloseHost(host, IDOK);
        } else if (id == CLOSE_AFTER_APPLY) {
            CloseHost(host, IDOK);
        } else if (id == IDCANCEL) {
            CloseHost(host, IDCANCEL);
        } else if (id == IDC_PAGE_LIST) {
            if (HIWORD(lParam) != LBN_SELCHANGE) return TRUE;
            HWND list = GetDlgItem(host, IDC_PAGE_LIST);
            int selection = int(SendMessage(list, LB_GETCURSEL, 0, 0));
            int count = int(SendMessage(list, LB_GETCOUNT, 0, 0));
            if (selection < 0 || selection >= count || selection == ShownPage) return TRUE;
            RememberedPage() = selection;
            // A refusal leaves ShownPage alone, so the remembered row and the highlighted line
            // both go back to it. LB_SETCURSEL sends no LBN_SELCHANGE, so this branch is not
            // entered again.
            if (!ShowSettingsPage(host, selection)) {
                RememberedPage() = ShownPage;
                SendMessage(list, LB_SETCURSEL, WPARAM(ShownPage), 0);
            }
        } else if (PageWindow) {
            SendMessage(PageWindow, WM_COMMAND, wParam, lParam);
        }
        return TRUE;
    }
    case WM_DIALOG_IDLE:
        if (GetNewFocusId(host, &LastFocusHost))
            SetDlgItemText(host, IDC_STATUS_LINE,
                           IsFormatHost() ? "設定内容を次回起動時にも有効にするには「設定の保存」で保存して下さい"
                                          : "項目を選んでください");
        return TRUE;
    case WM_DESTROY:
        // A parent gets WM_DESTROY before its children, so the page is destroyed here first and
        // can still be called through PageWindow.
        if (PageWindow) DestroyWindow(PageWindow);
        PageWindow = 0;
        HostWindow = 0;
        RestoreIme();
        return FALSE;
    }
    return FALSE;
}

void OpenHost(const SettingsPageEntry* table, int dialogId)
{
    if (HostWindow) return;
    // Must precede creation, since InitHost runs inside CreateDialogParam and reads the table.
    PageTable = table;
    EnableWindow(FrameWindow, FALSE);
    HWND host = CreateDialogParam(hInstance, MAKEINTRESOURCE(dialogId), FrameWindow, SettingsHostDlgProc, 0);
    if (!host) {
        // WM_INITDIALOG may already have recorded a handle, which would block every later opening;
        // a frame left disabled would take no input.
        HostWindow = 0;
        EnableWindow(FrameWindow, TRUE);
        return;
    }
    ShowWindow(host, SW_SHOW);
}

// Climbs all parents because the focus can sit deeper than a direct child, as in the edit of a
// combo box. The window itself counts, and a null focus gives false.
bool IsChildOf(HWND parent, HWND w)
{
    for (; w; w = GetParent(w))
        if (w == parent) return true;
    return false;
}

bool TakenByDialog(HWND dialog, MSG* msg) { return dialog && IsDialogMessage(dialog, msg); }

}  // namespace

HWND SettingsHostWindow() { return HostWindow; }
HWND SettingsPageWindow() { return PageWindow; }
int IsSettingsDialogOpen() { return HostWindow ? 1 : 0; }

void SelectCommonPage(int dialogId)
{
    int row = RowOf(COMMON_PAGES, dialogId);
    if (row >= 0) RememberedCommonPage = row;
}

void SelectFormatPage(int dialogId)
{
    int row = RowOf(FORMAT_PAGES, dialogId);
    if (row >= 0) RememberedFormatPage = row;
}

void ModeSetAllWindow(Document*) { OpenHost(COMMON_PAGES, IDD_COMMON_HOST); }

void ModeSetFormat(Document* doc)
{
    if (!ActiveDocumentWindow || HostWindow) return;
    // Set only after the guard, so an open host keeps its own mode; -1 makes InitHost show the
    // line for a new one.
    FormatModeIndex = doc ? doc->StyleNo : -1;
    OpenHost(FORMAT_PAGES, IDD_FORMAT_HOST);
}

int SettingsDialogFilter(MSG* msg)
{
    if (!HostWindow) return 0;
    bool keyDown = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
    if (keyDown && IsHelpKey(unsigned(msg->wParam))) {
        if (PageWindow) PostMessage(PageWindow, WM_COMMAND, IDC_HELP_BUTTON, 0);
        return 1;
    }
    HWND focus = GetFocus();
    bool inPage = PageWindow && IsChildOf(PageWindow, focus);
    bool taken = false;
    if (msg->message == WM_SYSKEYDOWN && msg->wParam == 'C') {
        // The host's "分類(&C)" wins over any page mnemonic.
        SetFocus(GetDlgItem(HostWindow, IDC_PAGE_LIST));
        taken = true;
    } else if (msg->message == WM_SYSKEYDOWN && msg->wParam < 128 &&
               ((msg->wParam >= 'A' && msg->wParam <= 'Z') || (msg->wParam >= '0' && msg->wParam <= '9')) &&
               PageWindow) {
        if (!inPage) {
            SetFocus(PageWindow);
            // IsDialogMessage ignores a message whose window is outside the dialog, so the key is
            // readdressed to the page control that got the focus. Alt+letter typed in the list
            // thus reaches the page's mnemonics.
            msg->hwnd = GetFocus();
        }
        taken = TakenByDialog(PageWindow, msg);
    } else if (inPage) {
        taken = TakenByDialog(PageWindow, msg);
    } else {
        taken = TakenByDialog(HostWindow, msg) || TakenByDialog(PageWindow, msg);
    }
    if (!taken) return 0;
    // Both handles are read again, since handling the message may have replaced or destroyed a
    // window. The page goes second, so its help line stays when both write the status line.
    if (HostWindow) SendMessage(HostWindow, WM_DIALOG_IDLE, 0, 0);
    if (PageWindow) SendMessage(PageWindow, WM_DIALOG_IDLE, 0, 0);
    return 1;
}

int OpenSettingsPageByName(const char* name)
{
    int dialogId = -1;
    bool format = false;
    for (const PageName& n : FORMAT_NAMES)
        if (std::strcmp(n.Name, name) == 0) dialogId = n.DialogId, format = true;
    if (dialogId < 0)
        for (const PageName& n : COMMON_NAMES)
            if (std::strcmp(n.Name, name) == 0) dialogId = n.DialogId;
    if (dialogId < 0) return 0;
    const SettingsPageEntry* table = format ? FORMAT_PAGES : COMMON_PAGES;
    HWND popup = FrameWindow ? GetLastActivePopup(FrameWindow) : 0;
    // GetLastActivePopup gives the frame itself when no popup is open. Of the popups, only a host
    // already showing the wanted table may stay open.
    if (popup && popup != FrameWindow && !(popup == HostWindow && PageTable == table)) {
        BeepUnlessMuted();
        return 0;
    }
    int row = RowOf(table, dialogId);
    if (row < 0) return 0;
    if (HostWindow) {
        HWND list = GetDlgItem(HostWindow, IDC_PAGE_LIST);
        SetFocus(HostWindow);
        SetFocus(list);
        // A list box moves to the next item starting with a typed character: 'K' selects row 9 of
        // FORMAT_PAGES, and the normal selection path then applies the old page before showing the
        // new one.
        PostMessage(list, WM_CHAR, WPARAM(uint8_t(table[row].Caption[0])), 0);
        return 1;
    }
    if (format) {
        // Stored before the command runs, because InitHost reads the remembered row while the host
        // opens.
        RememberedFormatPage = row;
        if (!ActiveDocumentWindow) return 0;
        ExecuteInput(ActiveDocumentWindow, IDM_ModeSetFormat, INPUT_COMMAND);
    } else {
        RememberedCommonPage = row;
        ExecuteInput(ActiveDocumentWindow ? ActiveDocumentWindow : MdiClientWindow, IDM_ModeSetAllWindow, INPUT_COMMAND);
    }
    return 1;
}

// The file preview of the resident list: the start of a file shown in a
// modeless dialog (the file-preview template, with the decoder the Open
// dialog's preview uses) while the user moves through the list, and from
// where the file can be deleted.  A delete that fails even after the file
// was made writable puts the file's attributes back.
#include "search/lists/preview.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "editing/services.h"
#include "macrohost/host.h"
#include "macrohost/services.h"
#include "search/lists/toollist.h"
#include "shell/services.h"
#include "textstore/dialogrun.h"
#include "textstore/filepreview.h"
#include "textstore/msgbox.h"
#include "textstore/scratch.h"
#include "textstore/settings.h"
#include "textstore/winutil.h"

// Keeps one modeless dialog that shows the head of the file last passed to UpdatePreviewWindow.
// PreviewPath canonicalizes its argument and goes through the same function, which creates the
// dialog on first need, loads the text and writes the information line. The dialog procedure works
// on the shared Dialog and PreviewedPath, so its delete button acts on whatever path was loaded
// last. Size and position outlive the window in LastRect. The extension test and the list hook
// stand apart from the dialog and share only the settings with it.
[[maybe_unused]] static const char Version[] = "@(#)preview.cpp version=2";

namespace {

// Set by UpdatePreviewWindow after creation returns and cleared on WM_NCDESTROY, so the next
// preview can create the dialog again.
HWND Dialog = 0;
char PreviewedPath[PATH_BUFFER_SIZE] = "";
// Valid only once HaveRect is true; it outlives the dialog so that a new one opens in the same
// place.
RECT LastRect{};
bool HaveRect = false;
// Client height not taken up by the text field, measured once from the untouched template; -1
// means not yet measured.
int AreaAbove = -1;
int InitialWidth = 0;

}  // namespace

HWND FilePreviewWindow() { return Dialog; }

void FormatFileInfo(const char* path, char* out)
{
    out[0] = 0;
    find_t found{};
    // The mask admits read-only, hidden, system and archive files but leaves out _A_SUBDIR.
    if (!path || _dos_findfirst(path, _A_RDONLY | _A_HIDDEN | _A_SYSTEM | _A_ARCH, &found) != 0) return;
    _dos_findclose(&found);
    // DOS packing: years since 1980 from bit 9, the month in four bits, the day in five, and
    // seconds halved. A year field of 44 gives (44 + 80) % 100, printed as 24.
    unsigned date = found.wr_date, time = found.wr_time;
    unsigned a = unsigned(uint8_t(found.attrib));
    std::snprintf(out, 40, "%8ld %2u/%2u/%2u %02d:%02d:%02d %c%c%c%c", long(found.size), ((date >> 9) + 80) % 100,
                  (date >> 5) & 15, date & 31, int(time >> 11), int((time >> 5) & 63), int((time & 31) * 2),
                  a & _A_RDONLY ? 'R' : '-', a & _A_HIDDEN ? 'H' : '-', a & _A_SYSTEM ? 'S' : '-', a & _A_ARCH ? 'A' : '-');
}

HINSTANCE ShellOpenFile(const char* path, const char* parameters)
{
    // The desktop's opener takes the path as it is: a '/' stays a '/'.
    char copy[PATH_BUFFER_SIZE];
    std::snprintf(copy, sizeof copy, "%s", path ? path : "");
    return ShellExecute(FrameWindow, "open", copy, parameters, nullptr, SW_SHOWNORMAL);
}

// Both the extension and the list are wrapped in blanks and uppercased, so only whole words match:
// "b.txt" becomes " TXT ", which is found in " DOC TXT " but not in " TXTX ".
int IsExcludedExtension(const char* path)
{
    if (!CommonSettings.ExcludeExt[0] || !path) return 0;
    const char* slash = std::strrchr(path, '/');
    // The search starts at the last slash, so a dot in a directory name does not count as an
    // extension.
    const char* dot = std::strrchr(slash ? slash : path, '.');
    if (!dot || !dot[1]) return 0;
    char ext[PATH_BUFFER_SIZE], list[sizeof CommonSettings.ExcludeExt + 4];
    std::snprintf(ext, sizeof ext, " %s ", dot + 1);
    std::snprintf(list, sizeof list, " %s ", CommonSettings.ExcludeExt);
    for (char* p = ext; *p; p++) *p = char(std::toupper(uint8_t(*p)));
    for (char* p = list; *p; p++) *p = char(std::toupper(uint8_t(*p)));
    return std::strstr(list, ext) != nullptr;
}

int RunListHook(const char* path)
{
    int handled = 0;
    // A running macro that pumps messages keeps its @MacroReturnStatus.
    if (!AutoMacrosDisabled && !MacroRunning) {
        // Cleared before the run so that an older status is not read as this macro's answer, and
        // again afterwards so that the answer does not linger.
        MacroReturnStatus = 0;
        RunMacroWithArgument("VALIST.MAC,AutoDoubleClicked", path);
        handled = MacroReturnStatus != 0;
        MacroReturnStatus = 0;
    }
    if (!handled && IsExcludedExtension(path)) {
        ShellOpenFile(path, nullptr);
        handled = 1;
    }
    return handled;
}

// A hidden or minimized window is passed over, so LastRect keeps the last rectangle the user saw.
static void RememberRect()
{
    if (Dialog && IsWindowVisible(Dialog) && !IsIconic(Dialog)) {
        GetWindowRect(Dialog, &LastRect);
        HaveRect = true;
    }
}

static bool OwnedBy(const char* path)
{
    return FindDocumentByName(path) >= 0;
}

// Asks only while the box in the dialog is checked. A file that is open as a document is not
// deleted and ends in the failure message.
static void DeletePreviewed(HWND dialog)
{
    int answer = IDYES;
    if (IsDlgButtonChecked(dialog, IDC_PREVIEW_CONFIRM) == BST_CHECKED) {
        // A disabled frame means another window holds the input, so the last active popup becomes
        // the owner to disable. The preview is hidden just for that lookup and comes back without
        // being activated.
        HWND owner = FrameWindow;
        if (owner && !IsWindowEnabled(owner)) {
            ShowWindow(dialog, SW_HIDE);
            owner = GetLastActivePopup(FrameWindow);
            ShowWindow(dialog, SW_SHOWNA);
        }
        if (owner) EnableWindow(owner, FALSE);
        answer = MessageDialogPrintf("ファイルの削除", MD_YES | MD_NO | MD_HELP, 425, "%s\n削除します\nよろしいですか？",
                                     PreviewedPath);
        if (owner) EnableWindow(owner, TRUE);
    }
    if (answer != IDYES) return;
    bool deleted = false;
    if (!OwnedBy(PreviewedPath)) {
        deleted = ForceDeleteFile(PreviewedPath) == 0;
        if (!deleted) {
            // The old attributes are put back only if they could be read; otherwise the zero in
            // before would be written to the file.
            unsigned before = 0;
            bool known = _dos_getfileattr(PreviewedPath, &before) == 0;
            _dos_setfileattr(PreviewedPath, _A_ARCH);
            deleted = ForceDeleteFile(PreviewedPath) == 0;
            if (!deleted && known) _dos_setfileattr(PreviewedPath, before);
        }
    }
    if (!deleted) {
        MessageDialogPrintf("ファイルの削除", MD_OK | MD_HELP, 426, "%s", "削除できませんでした");
    } else {
        // PreviewedPath keeps the deleted name, but the hidden window stops UpdatePreviewWindow
        // from treating the same path as a repeat.
        ShowWindow(dialog, SW_HIDE);
        PostToolListRefresh(8);
    }
    if (CommonSettings.AlwaysWinPrint && ToolListBox()) SetFocus(ToolListBox());
}

static BOOL CALLBACK FilePreviewDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        CheckDlgButton(dialog, IDC_PREVIEW_CONFIRM, CommonSettings.QueryDelPreView ? BST_CHECKED : BST_UNCHECKED);
        RECT client, field;
        GetClientRect(dialog, &client);
        GetWindowRect(GetDlgItem(dialog, IDC_PREVIEW_TEXT), &field);
        // Must run before the remembered rectangle is applied, because a dialog already resized
        // would give wrong measures.
        if (AreaAbove < 0) {
            AreaAbove = client.bottom - (field.bottom - field.top);
            RECT r;
            GetWindowRect(dialog, &r);
            InitialWidth = r.right - r.left;
        }
        // The moves this causes are not recorded: Dialog is still 0 until creation returns, and
        // RememberRect then does nothing.
        if (HaveRect)
            SetWindowPos(dialog, 0, LastRect.left, LastRect.top, LastRect.right - LastRect.left,
                         LastRect.bottom - LastRect.top, SWP_NOZORDER | SWP_NOACTIVATE);
        return FALSE;
    }
    case WM_MOVE: RememberRect(); return FALSE;
    case WM_SIZE: {
        RememberRect();
        HWND field = GetDlgItem(dialog, IDC_PREVIEW_TEXT);
        RECT r;
        GetWindowRect(field, &r);
        // Only the height follows the window. With 40 above the field, a client height of 500
        // leaves 460; a window smaller than that area gives 0.
        int height = HIWORD(lParam) - AreaAbove;
        SetWindowPos(field, 0, 0, 0, r.right - r.left, height < 0 ? 0 : height, SWP_NOMOVE | SWP_NOZORDER);
        return FALSE;
    }
    case WM_NCDESTROY:
        // RememberRect reads Dialog, so it has to come before the handle is cleared.
        RememberRect();
        Dialog = 0;
        return FALSE;
    case WM_GETMINMAXINFO:
        // This message can arrive before WM_INITDIALOG, when the width is still 0 and must not
        // become the limit. Height stays free.
        if (InitialWidth > 0) reinterpret_cast<MINMAXINFO*>(lParam)->ptMaxTrackSize.x = InitialWidth;
        return FALSE;
    case WM_SETFOCUS: SetFocus(GetDlgItem(dialog, IDOK)); return FALSE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
        case IDCANCEL: ShowWindow(dialog, SW_HIDE); return TRUE;
        case IDC_PREVIEW_CONFIRM:
            CommonSettings.QueryDelPreView = IsDlgButtonChecked(dialog, IDC_PREVIEW_CONFIRM) == BST_CHECKED;
            return TRUE;
        case IDC_PREVIEW_DELETE: DeletePreviewed(dialog); return TRUE;
        case IDC_DIALOG_HELP: OpenContextHelp(IDD_FILE_PREVIEW); return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

void UpdatePreviewWindow(const char* path)
{
    if (!path || !CommonSettings.AutoPreView) {
        if (Dialog) ShowWindow(Dialog, SW_HIDE);
        return;
    }
    if (!Dialog) {
        Dialog = CreateModelessDialog(hInstance, MAKEINTRESOURCE(IDD_FILE_PREVIEW), FrameWindow, FilePreviewDlgProc, 0);
        if (!Dialog) return;
    }
    // The visibility test makes this a toggle: the same path hides a shown preview but loads again
    // into a hidden one.
    if (std::strcmp(path, PreviewedPath) == 0 && IsWindowVisible(Dialog)) {
        ShowWindow(Dialog, SW_HIDE);
        return;
    }
    ShowMousePointer(1);
    SetCursor(LoadCursor(0, IDC_WAIT));
    // Stored before loading, since the caption, the information line and a later delete all read
    // this copy.
    std::snprintf(PreviewedPath, sizeof PreviewedPath, "%s", path);
    // Held within 2 to 58: a setting of 1 loads 2, and 100 loads 58.
    int kb = CommonSettings.PVSizeA < 2 ? 2 : CommonSettings.PVSizeA > 58 ? 58 : CommonSettings.PVSizeA;
    if (LoadFilePreview(Dialog, PreviewedPath, kb)) {
        SetWindowText(Dialog, PreviewedPath);
        SetProductCaption(Dialog);
        ShowWindow(Dialog, SW_SHOWNA);
        char info[48];
        FormatFileInfo(PreviewedPath, info);
        SetDlgItemText(Dialog, IDC_PREVIEW_PATH, info);
    } else {
        ShowWindow(Dialog, SW_HIDE);
    }
    SetDocumentMouseCursor(CurrentDocument);
}

void PreviewPath(const char* path)
{
    uint8_t saved = CommonSettings.AutoPreView;
    // Lifted for this one call and restored below, so the user's setting is unchanged.
    CommonSettings.AutoPreView = 1;
    char copy[PATH_BUFFER_SIZE];
    if (path) std::snprintf(copy, sizeof copy, "%s", path);
    // copy is filled only for a non-null path, so path has to be tested first.
    UpdatePreviewWindow(path && copy[0] && CanonicalizePath(copy) == 0 ? copy : nullptr);
    CommonSettings.AutoPreView = saved;
}

// GetOpenFileName and GetSaveFileName: our own dialog with the file name
// field, the files of the current directory that match the chosen filter,
// the directory list, the filters, the drive (the one the layer has), the
// read-only box and the Help button; GetFileTitle; CommDlgExtendedError.
//
// The dialog works on a directory of its own (the initial directory, else
// the current one) and changes the process's current directory only when a
// file is chosen without OFN_NOCHANGEDIR.  A chosen path is refused with a
// message when it does not fit in 256 bytes (the system's path buffers) or in
// the caller's buffer (then FNERR_BUFFERTOOSMALL, with the size needed in the
// buffer's first two bytes, as the original).
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "commdlg/cdlg.h"
#include "kernel/kernelint.h"
#include "plat/kernel.h"
#include "user/dialogctl.h"
#include "user/dialogtemplate.h"

namespace plat::cdlg {

namespace {

// One code for all common dialogs: the others set it through SetError, and CommDlgExtendedError
// reads it. It stays until the next dialog call resets it.
DWORD lastError = 0;

// Counts the terminating zero, so the longest path accepted has 255 bytes.
constexpr size_t pathLimit = 256;

// The state of one dialog, on RunFileDialog's stack while the modal dialog runs. ofn is the
// caller's own record, and a chosen file is written straight into it.
struct FileDialog {
    OPENFILENAME* ofn;
    bool save;
    std::string dir;                         // no trailing '/' except the root
    // Description and pattern of each filter, in the order of the filter box, so a box selection
    // is an index into this.
    std::vector<std::pair<std::string, std::string>> filters;
    // The pattern in force, possibly several joined by ';'. It comes from a filter or from what
    // the user typed.
    std::string pattern;
    // The registered message with which a hook is asked whether the chosen name will do.
    UINT fileOkMessage;
    bool custom = false;                     // filters[0] is the caller's custom filter
};

// The filter list's entry for ofn's filter index: with a custom filter
// index 0 is the custom one and n the n-th pair; without, n is entry n-1.
size_t EntryOfIndex(const FileDialog& f, DWORD index)
{
    // Without a custom filter index 2 is entry 1; with one it is entry 2. An index out of range
    // falls back to entry 0, also when the list is empty, so callers check for that before using
    // it.
    size_t entry = f.custom ? index : (index ? index - 1 : 0);
    return entry < f.filters.size() ? entry : 0;
}

// The inverse of EntryOfIndex, for handing the selection back in nFilterIndex.
DWORD IndexOfEntry(const FileDialog& f, size_t entry) { return (DWORD)(f.custom ? entry : entry + 1); }

// A typed pattern becomes the custom filter's pattern when it fits.
void KeepCustomPattern(const FileDialog& f, const std::string& pattern)
{
    OPENFILENAME* ofn = f.ofn;
    if (!ofn->lpstrCustomFilter || ofn->nMaxCustFilter == 0) return;
    // A buffer with no terminator yields its full size here, and the check below then refuses it.
    size_t desc = strnlen(ofn->lpstrCustomFilter, ofn->nMaxCustFilter);
    // The buffer holds description, zero, pattern and two more zeros. "Src" with "*.c" needs 3 + 1
    // + 3 + 2 = 9 bytes: the pattern goes to offset 4 and the last zero to offset 8. What does not
    // fit leaves the buffer as it was.
    if (desc + 1 + pattern.size() + 2 > ofn->nMaxCustFilter) return;
    std::memcpy(ofn->lpstrCustomFilter + desc + 1, pattern.c_str(), pattern.size() + 1);
    ofn->lpstrCustomFilter[desc + 1 + pattern.size() + 1] = '\0';
}

// The dialog's paths are the program's (Shift-JIS): the disk is asked
// through the layer's names.
bool IsDir(const std::string& path)
{
    kern::Resolved r;
    // Resolve can succeed for a name that is not on the disk, so r.exists is asked as well before
    // the file mode is looked at.
    return kern::Resolve(path.c_str(), &r) == 0 && r.exists && S_ISDIR(r.st.st_mode);
}

bool Exists(const std::string& path)
{
    kern::Resolved r;
    return kern::Resolve(path.c_str(), &r) == 0 && r.exists;
}

bool HasWildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

// A typed name as a POSIX path: "c:/x" and "C:\x" mean "/x"; '\' is '/'.
std::string Join(const std::string& dir, std::string name)
{
    for (char& c : name) if (c == '\\') c = '/';
    // The drive goes before the test for a leading '/', so "c:/x" counts as absolute while "c:x"
    // is taken relative to dir.
    if (name.size() >= 2 && name[1] == ':' && std::isalpha((unsigned char)name[0])) name = name.substr(2);
    if (!name.empty() && name[0] == '/') return name;
    // The root already ends in '/', so it must not get a second one: "/" with "a" is "/a", "/work"
    // with "a" is "/work/a".
    return dir == "/" ? "/" + name : dir + "/" + name;
}

// When the layer cannot give a canonical name the path comes back as it is, and the caller's own
// checks decide about it.
std::string Canonical(const std::string& path)
{
    char out[1024];
    if (CanonicalName(path.c_str(), out, sizeof out) == 0) return out;
    return path;
}

// "/a/b" gives "/a", "/a" gives "/", and a name without any '/' gives ".".
std::string DirOf(const std::string& path)
{
    size_t s = path.rfind('/');
    if (s == std::string::npos) return ".";
    return s == 0 ? "/" : path.substr(0, s);
}

// The save dialog takes one name even if the caller sets the flag.
bool MultiSelect(const FileDialog& f) { return !f.save && (f.ofn->Flags & OFN_ALLOWMULTISELECT); }

// The folder as its one-line label can show it: whole when it fits,
// otherwise "..." and as many of its last components as fit, so that the
// folder's own name is seen.  ('/' is never the second byte of a Shift-JIS
// character.)
std::string FittedFolder(HWND label, const std::string& dir)
{
    RECT r{};
    GetClientRect(label, &r);
    HDC dc = GetDC(label);
    if (!dc) return dir;
    // A fresh device context has the default font, so the label's own is selected; the widths
    // would be wrong otherwise.
    HGDIOBJ old = SelectObject(dc, (HGDIOBJ)SendMessage(label, WM_GETFONT, 0, 0));
    auto width = [&](const std::string& s) {
        SIZE z{};
        GetTextExtentPoint(dc, s.data(), (int)s.size(), &z);
        return (int)z.cx;
    };
    std::string shown = dir;
    size_t cut = dir.rfind('/');
    if (width(dir) > r.right && cut != std::string::npos && cut > 0) {
        // Starts with the last component alone, which is shown even if it is too wide by itself.
        // The loop then adds one component at a time from the right: for "/home/work/src" first
        // ".../src", then ".../work/src" if that fits. It stops before the first component, where
        // the dots would stand for nothing.
        shown = "..." + dir.substr(cut);
        while (cut > 0) {
            size_t before = dir.rfind('/', cut - 1);
            if (before == std::string::npos || before == 0) break;
            std::string wider = "..." + dir.substr(before);
            if (width(wider) > r.right) break;
            shown = wider;
            cut = before;
        }
    }
    // The old font goes back in before the context is released, as the label still owns the
    // selected one.
    SelectObject(dc, old);
    ReleaseDC(label, dc);
    return shown;
}

// Rebuilds both lists and the folder label from f.dir and f.pattern; whoever changes either calls
// this afterwards. The name field is left to the caller.
void Fill(HWND dialog, FileDialog& f)
{
    SendDlgItemMessage(dialog, lst1, LB_RESETCONTENT, 0, 0);
    SendDlgItemMessage(dialog, lst2, LB_RESETCONTENT, 0, 0);
    std::string spec = f.dir + "/" + f.pattern;
    // Several patterns ("*.c;*.h") are listed one after the other.
    size_t start = 0;
    // With "*.c;*.h" the rounds start at 0 and 4, and the next start, 8, lies past the size 7 and
    // ends the loop. Empty pieces, as from a doubled ';', are skipped.
    while (start <= f.pattern.size()) {
        size_t end = f.pattern.find(';', start);
        if (end == std::string::npos) end = f.pattern.size();
        std::string one = f.pattern.substr(start, end - start);
        if (!one.empty()) {
            // For the root the directory part is left out, since "/" + "/" would give a doubled
            // slash.
            std::string s = (f.dir == "/" ? "" : f.dir) + "/" + one;
            SendDlgItemMessage(dialog, lst1, LB_DIR, DDL_READWRITE | DDL_READONLY | DDL_ARCHIVE, (LPARAM)s.c_str());
        }
        start = end + 1;
    }
    std::string all = (f.dir == "/" ? "" : f.dir) + "/*";
    // DDL_EXCLUSIVE keeps ordinary files out, so this list has only directories, each in square
    // brackets.
    SendDlgItemMessage(dialog, lst2, LB_DIR, DDL_DIRECTORY | DDL_EXCLUSIVE, (LPARAM)all.c_str());
    // The root has no parent to go to, so its "[..]" entry is taken out again.
    if (f.dir == "/") {
        LRESULT i = SendDlgItemMessage(dialog, lst2, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM) "[..]");
        if (i >= 0) SendDlgItemMessage(dialog, lst2, LB_DELETESTRING, (WPARAM)i, 0);
    }
    SetDlgItemText(dialog, stc1, FittedFolder(GetDlgItem(dialog, stc1), f.dir).c_str());
}

// The format must hold exactly one %s, for the name. The message box takes the dialog's caption,
// whatever title the caller gave it.
void ShowError(HWND dialog, const char* format, const std::string& name)
{
    char text[600];
    std::snprintf(text, sizeof text, format, name.c_str());
    char caption[128];
    GetWindowText(dialog, caption, sizeof caption);
    MessageBox(dialog, text, caption, MB_OK | MB_ICONEXCLAMATION);
}

// The dialogs that are up (nested ones too), so that DWL_USER stays the hook's.
std::map<HWND, FileDialog*>& Open()
{
    // Filled at WM_INITDIALOG and emptied at WM_NCDESTROY, so the pointers never outlast the
    // dialog they belong to.
    static std::map<HWND, FileDialog*> open;
    return open;
}

FileDialog* StateOf(HWND dialog)
{
    auto it = Open().find(dialog);
    return it == Open().end() ? nullptr : it->second;
}

UINT CallHook(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The hook is found through the registered state, so a dialog must be in Open() before its
    // hook can hear anything. Zero means not handled.
    FileDialog* f = StateOf(dialog);
    if (!f || !(f->ofn->Flags & OFN_ENABLEHOOK) || !f->ofn->lpfnHook) return 0;
    return f->ofn->lpfnHook(dialog, msg, wParam, lParam);
}

// Several names of the current directory: the result is the directory and
// the names, apart by blanks, as the original hands them back.
void AcceptSeveral(HWND dialog, FileDialog& f, const std::string& names)
{
    OPENFILENAME* ofn = f.ofn;
    std::string result = f.dir;
    size_t at = 0;
    while (at < names.size()) {
        size_t end = names.find(' ', at);
        if (end == std::string::npos) end = names.size();
        std::string one = names.substr(at, end - at);
        at = end + 1;
        if (one.empty()) continue;
        // The first missing name ends the attempt with the dialog still up. The caller's record is
        // untouched so far, because the result is built in a string first.
        if ((ofn->Flags & OFN_FILEMUSTEXIST) && !Exists(Join(f.dir, one))) {
            ShowError(dialog, "%s\nファイルが見つかりません。\n正しいファイル名を入力してください。", one);
            return;
        }
        result += ' ';
        result += one;
    }
    if (!ofn->lpstrFile || ofn->nMaxFile < result.size() + 1) {
        if (ofn->lpstrFile && ofn->nMaxFile >= 2) {
            // The size needed includes the terminator and is held to what two bytes can express.
            WORD need = (WORD)std::min<size_t>(result.size() + 1, 0xFFFF);
            std::memcpy(ofn->lpstrFile, &need, 2);
        }
        // Set just before the dialog closes as if cancelled; RunFileDialog then returns FALSE and
        // leaves the code for CommDlgExtendedError.
        lastError = FNERR_BUFFERTOOSMALL;
        EndDialog(dialog, 0);
        return;
    }
    std::strcpy(ofn->lpstrFile, result.c_str());
    // The first name follows the directory and one blank: in "/work a.c b.c" it is at 5 + 1 = 6.
    ofn->nFileOffset = (UINT)(f.dir.size() + 1);
    ofn->nFileExtension = 0;
    ofn->Flags &= ~(DWORD)(OFN_READONLY | OFN_EXTENSIONDIFFERENT);
    if (!(ofn->Flags & OFN_HIDEREADONLY) && IsDlgButtonChecked(dialog, chx1)) ofn->Flags |= OFN_READONLY;
    LRESULT i = SendDlgItemMessage(dialog, cmb1, CB_GETCURSEL, 0, 0);
    if (i >= 0) ofn->nFilterIndex = IndexOfEntry(f, (size_t)i);
    // Asked last, when the record is filled in and the hook can examine the result. A nonzero
    // answer keeps the dialog open.
    if ((ofn->Flags & OFN_ENABLEHOOK) && ofn->lpfnHook && ofn->lpfnHook(dialog, f.fileOkMessage, 0, (LPARAM)ofn)) return;
    if (!(ofn->Flags & OFN_NOCHANGEDIR) && _chdir(f.dir.c_str()) != 0) {
        // The files stay chosen; only the current directory stays as it was.
    }
    EndDialog(dialog, 1);
}

// The OK button: a pattern filters, a directory is entered, a file ends the
// dialog once the flags' checks pass.
void Accept(HWND dialog, FileDialog& f)
{
    char typed[pathLimit * 2];
    GetDlgItemText(dialog, edt1, typed, sizeof typed);
    std::string name = typed;
    while (!name.empty() && name.back() == ' ') name.pop_back();
    while (!name.empty() && name[0] == ' ') name.erase(0, 1);
    // Nothing but blanks: OK does nothing and the dialog stays.
    if (name.empty()) return;
    OPENFILENAME* ofn = f.ofn;
    std::string path = Join(f.dir, name);
    if (HasWildcard(name)) {
        std::string dir = DirOf(path);
        if (!IsDir(dir)) {
            ShowError(dialog, "%s\nパスが存在しません。\n正しいパスを入力してください。", name);
            return;
        }
        f.dir = Canonical(dir);
        f.pattern = path.substr(path.rfind('/') + 1);
        KeepCustomPattern(f, f.pattern);
        SetDlgItemText(dialog, edt1, f.pattern.c_str());
        Fill(dialog, f);
        return;
    }
    // In a multiple selection a blank separates names, so a name that itself holds a blank is
    // taken for several. With a '/' in it the text is treated as one path.
    if (MultiSelect(f) && name.find(' ') != std::string::npos && name.find('/') == std::string::npos) {
        AcceptSeveral(dialog, f, name);
        return;
    }
    path = Canonical(path);
    // A directory is entered instead of returned, and the field shows the pattern again in place
    // of its name.
    if (IsDir(path)) {
        f.dir = path;
        SetDlgItemText(dialog, edt1, f.pattern.c_str());
        Fill(dialog, f);
        return;
    }
    std::string file = path.substr(path.rfind('/') + 1);
    // "readme" with the default extension "txt" becomes "readme.txt", unless a file "readme" is
    // there, which is then what the user meant. A name with a dot anywhere is left alone.
    if (ofn->lpstrDefExt && *ofn->lpstrDefExt && file.find('.') == std::string::npos && !Exists(path)) {
        path += ".";
        path += ofn->lpstrDefExt;
        file = path.substr(path.rfind('/') + 1);
    }
    // Checked after the extension is added, which may be what makes the path too long.
    if (path.size() >= pathLimit) {
        ShowError(dialog, "%s\nパスが長すぎます。", name);
        return;
    }
    // A file that must exist needs its directory too; testing that first gives the message that
    // names the real trouble.
    if ((ofn->Flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !IsDir(DirOf(path))) {
        ShowError(dialog, "%s\nパスが存在しません。\n正しいパスを入力してください。", name);
        return;
    }
    // Asked for the final path, extension included, so the prompts below are about the file that
    // will really be returned.
    bool exists = Exists(path);
    if ((ofn->Flags & OFN_FILEMUSTEXIST) && !exists) {
        ShowError(dialog, "%s\nファイルが見つかりません。\n正しいファイル名を入力してください。", name);
        return;
    }
    // Answering No here or in the next prompt returns to the dialog, with the typed name still in
    // its field.
    if (f.save && exists && (ofn->Flags & OFN_OVERWRITEPROMPT)) {
        char text[600], caption[128];
        std::snprintf(text, sizeof text, "%s は既に存在します。\n上書きしますか?", path.c_str());
        GetWindowText(dialog, caption, sizeof caption);
        if (MessageBox(dialog, text, caption, MB_YESNO | MB_ICONEXCLAMATION) != IDYES) return;
    }
    if (!exists && (ofn->Flags & OFN_CREATEPROMPT)) {
        char text[600], caption[128];
        std::snprintf(text, sizeof text, "%s は存在しません。\n作成しますか?", path.c_str());
        GetWindowText(dialog, caption, sizeof caption);
        if (MessageBox(dialog, text, caption, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    }
    if (!ofn->lpstrFile || ofn->nMaxFile < path.size() + 1) {
        // Too small: the size needed goes into the buffer's first two bytes.
        if (ofn->lpstrFile && ofn->nMaxFile >= 2) {
            // No clamp is needed as in AcceptSeveral: the path was held below 256 bytes above.
            WORD need = (WORD)(path.size() + 1);
            std::memcpy(ofn->lpstrFile, &need, 2);
        }
        lastError = FNERR_BUFFERTOOSMALL;
        EndDialog(dialog, 0);
        return;
    }
    std::strcpy(ofn->lpstrFile, path.c_str());
    ofn->nFileOffset = (UINT)(path.rfind('/') + 1);
    size_t dot = file.rfind('.');
    // Offset of the text after the last dot: "/work/a.tar.gz" has its name at 6 and that dot at 5
    // within it, so "gz" is at 12. Without a dot it points at the terminator.
    ofn->nFileExtension = dot == std::string::npos ? (UINT)path.size() : (UINT)(ofn->nFileOffset + dot + 1);
    if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) {
        // A title too long for the buffer is cut, not refused. strncpy writes no terminator in
        // that case, so the next line puts one.
        std::strncpy(ofn->lpstrFileTitle, file.c_str(), ofn->nMaxFileTitle - 1);
        ofn->lpstrFileTitle[ofn->nMaxFileTitle - 1] = '\0';
    }
    // Both flags also come in from the caller, so they are cleared before being set from what
    // happened.
    ofn->Flags &= ~(DWORD)(OFN_READONLY | OFN_EXTENSIONDIFFERENT);
    if (!(ofn->Flags & OFN_HIDEREADONLY) && IsDlgButtonChecked(dialog, chx1)) ofn->Flags |= OFN_READONLY;
    // Compared without regard to case. A name with no extension at all does not set the flag.
    if (ofn->lpstrDefExt && dot != std::string::npos && strcasecmp(file.c_str() + dot + 1, ofn->lpstrDefExt) != 0)
        ofn->Flags |= OFN_EXTENSIONDIFFERENT;
    LRESULT i = SendDlgItemMessage(dialog, cmb1, CB_GETCURSEL, 0, 0);
    if (i >= 0) ofn->nFilterIndex = IndexOfEntry(f, (size_t)i);
    // A hook may refuse the name.
    if ((ofn->Flags & OFN_ENABLEHOOK) && ofn->lpfnHook && ofn->lpfnHook(dialog, f.fileOkMessage, 0, (LPARAM)ofn)) return;
    if (!(ofn->Flags & OFN_NOCHANGEDIR)) {
        if (_chdir(DirOf(path).c_str()) != 0) {
            // The file stays chosen; only the current directory stays as it was.
        }
    }
    EndDialog(dialog, 1);
}

BOOL FileDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_INITDIALOG) {
        FileDialog* f = (FileDialog*)lParam;
        // Comes before the hook call below, which needs the entry to find the hook.
        Open()[dialog] = f;
        OPENFILENAME* ofn = f->ofn;
        if (ofn->lpstrTitle) SetWindowText(dialog, ofn->lpstrTitle);
        for (auto& filter : f->filters) SendDlgItemMessage(dialog, cmb1, CB_ADDSTRING, 0, (LPARAM)filter.first.c_str());
        size_t index = EntryOfIndex(*f, ofn->nFilterIndex);
        // Without any filter the pattern "*.*" set by RunFileDialog stays in force.
        if (!f->filters.empty()) {
            SendDlgItemMessage(dialog, cmb1, CB_SETCURSEL, index, 0);
            f->pattern = f->filters[index].second;
        }
        SendDlgItemMessage(dialog, cmb2, CB_ADDSTRING, 0, (LPARAM) "c:");
        SendDlgItemMessage(dialog, cmb2, CB_SETCURSEL, 0, 0);
        if (ofn->Flags & OFN_HIDEREADONLY) ShowWindow(GetDlgItem(dialog, chx1), SW_HIDE);
        else CheckDlgButton(dialog, chx1, (ofn->Flags & OFN_READONLY) ? 1 : 0);
        if (!(ofn->Flags & OFN_SHOWHELP)) ShowWindow(GetDlgItem(dialog, pshHelp), SW_HIDE);
        std::string initial = ofn->lpstrFile ? std::string(ofn->lpstrFile, strnlen(ofn->lpstrFile, ofn->nMaxFile)) : "";
        // The suggested name if the caller gave one, else the pattern. RunFileDialog has already
        // moved an existing directory in front of the name into f->dir.
        SetDlgItemText(dialog, edt1, initial.empty() ? f->pattern.c_str() : initial.c_str());
        SendDlgItemMessage(dialog, edt1, EM_LIMITTEXT, pathLimit - 1, 0);
        Fill(dialog, *f);
        // The hook gets the caller's record in lParam. If it answers nonzero, the focus and
        // selection below are skipped and TRUE leaves the first focus to the dialog manager.
        if (CallHook(dialog, msg, wParam, (LPARAM)ofn)) return TRUE;
        SetFocus(GetDlgItem(dialog, edt1));
        // Selects the whole field, so that typing replaces the suggestion. FALSE then tells the
        // dialog manager that the focus is already placed.
        SendDlgItemMessage(dialog, edt1, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
        return FALSE;
    }
    FileDialog* f = StateOf(dialog);
    if (!f) return FALSE;
    // The last message of the window: the entry goes, so that a new window with the same handle
    // does not meet the old state.
    if (msg == WM_NCDESTROY) {
        Open().erase(dialog);
        return FALSE;
    }
    if (CallHook(dialog, msg, wParam, lParam)) return TRUE;
    if (msg != WM_COMMAND) return FALSE;
    int id = (int)LOWORD(wParam), code = (int16_t)HIWORD(lParam);
    switch (id) {
    case IDOK:
        // Enter in the directory list enters the directory.
        if (GetFocus() == GetDlgItem(dialog, lst2)) {
            // Sent as the double click the list itself would report, so one piece of code enters
            // directories and the hook sees it too.
            SendMessage(dialog, WM_COMMAND, lst2, MAKELPARAM(GetDlgItem(dialog, lst2), LBN_DBLCLK));
            return TRUE;
        }
        Accept(dialog, *f);
        return TRUE;
    case IDCANCEL:
        EndDialog(dialog, 0);
        return TRUE;
    case pshHelp:
        SendHelp(f->ofn->hwndOwner, dialog, f->ofn);
        return TRUE;
    case lst1:
    case lst2:
        // The hook hears of a new selection in either list.
        if (code == LBN_SELCHANGE) {
            static UINT selChanged = RegisterWindowMessage(LBSELCHSTRING);
            LRESULT sel = SendDlgItemMessage(dialog, id, LB_GETCURSEL, 0, 0);
            // Only a notice: the hook's answer is not looked at. A negative selection is reported
            // as "no items".
            CallHook(dialog, selChanged, (WPARAM)id, MAKELPARAM((WORD)sel, sel < 0 ? CD_LBSELNOITEMS : CD_LBSELCHANGE));
        }
        // The directory list leaves for the second switch, which handles its double click; the
        // rest here is for the file list.
        if (id == lst2) break;
        if (code == LBN_SELCHANGE && MultiSelect(*f)) {
            // Several chosen files stand in the name field apart by blanks.
            HWND list = GetDlgItem(dialog, lst1);
            // A negative count, the list's error answer, becomes an empty selection.
            int count = (int)SendMessage(list, LB_GETSELCOUNT, 0, 0);
            std::vector<int> picked((size_t)std::max(0, count));
            if (count > 0) SendMessage(list, LB_GETSELITEMS, (WPARAM)count, (LPARAM)picked.data());
            std::string names;
            for (int i : picked) {
                char name[pathLimit];
                // LB_GETTEXT knows nothing of the buffer's size, so the length is asked first and
                // a name that would not fit is left out.
                if (SendMessage(list, LB_GETTEXTLEN, (WPARAM)i, 0) >= (LRESULT)sizeof name) continue;
                SendMessage(list, LB_GETTEXT, (WPARAM)i, (LPARAM)name);
                if (!names.empty()) names += ' ';
                names += name;
            }
            SetDlgItemText(dialog, edt1, names.c_str());
            return TRUE;
        }
        if (code == LBN_SELCHANGE || code == LBN_DBLCLK) {
            char name[pathLimit];
            LRESULT i = SendDlgItemMessage(dialog, lst1, LB_GETCURSEL, 0, 0);
            if (i >= 0 && SendDlgItemMessage(dialog, lst1, LB_GETTEXTLEN, (WPARAM)i, 0) < (LRESULT)sizeof name) {
                SendDlgItemMessage(dialog, lst1, LB_GETTEXT, (WPARAM)i, (LPARAM)name);
                SetDlgItemText(dialog, edt1, name);
                // Accept reads the name field, so the name has to be put there first.
                if (code == LBN_DBLCLK) Accept(dialog, *f);
            }
        }
        return TRUE;
    default:
        break;
    }
    switch (id) {
    case lst2:
        if (code == LBN_DBLCLK) {
            char name[pathLimit];
            LRESULT i = SendDlgItemMessage(dialog, lst2, LB_GETCURSEL, 0, 0);
            if (i >= 0 && SendDlgItemMessage(dialog, lst2, LB_GETTEXTLEN, (WPARAM)i, 0) < (LRESULT)sizeof name) {
                SendDlgItemMessage(dialog, lst2, LB_GETTEXT, (WPARAM)i, (LPARAM)name);
                std::string sub = name;
                // "[src]" becomes "src". "[..]" becomes "..", which is joined to the directory
                // like any other name and then made canonical.
                if (sub.size() >= 2 && sub.front() == '[' && sub.back() == ']') sub = sub.substr(1, sub.size() - 2);
                std::string dir = Canonical(Join(f->dir, sub));
                // An unreachable or overlong directory is ignored, and the dialog stays where it
                // is.
                if (IsDir(dir) && dir.size() < pathLimit) {
                    f->dir = dir;
                    Fill(dialog, *f);
                }
            }
        }
        return TRUE;
    case cmb1:
        if (code == CBN_SELCHANGE) {
            LRESULT i = SendDlgItemMessage(dialog, cmb1, CB_GETCURSEL, 0, 0);
            if (i >= 0 && (size_t)i < f->filters.size()) {
                // Choosing a filter replaces whatever stands in the name field by the new pattern.
                f->pattern = f->filters[(size_t)i].second;
                SetDlgItemText(dialog, edt1, f->pattern.c_str());
                Fill(dialog, *f);
            }
        }
        return TRUE;
    default:
        return FALSE;
    }
}

// The dialog's template: the layout of the era's Open dialog.
std::vector<BYTE> FileTemplate(bool save, bool multi)
{
    // FileDialogProc finds the controls by the ids given here, so a caller's own template has to
    // use the same ones.
    TemplateWriter t;
    const DWORD child = WS_CHILD | WS_VISIBLE;
    t.Begin(DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 36, 24, 264, 134, save ? "名前を付けて保存" : "ファイルを開く");
    t.Item(0x82, nullptr, "ファイル名(&N):", stc3, child | SS_LEFT | WS_GROUP, 6, 6, 76, 9);
    t.Item(0x81, nullptr, "", edt1, child | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 6, 16, 90, 12);
    // Extended selection is set under the same condition as MultiSelect, which decides whether the
    // name field is read as several names.
    t.Item(0x83, nullptr, "", lst1, child | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_SORT | LBS_NOTIFY | (multi ? LBS_EXTENDEDSEL : 0), 6, 32, 90, 68);
    t.Item(0x82, nullptr, "ディレクトリ(&D):", -1 & 0xFFFF, child | SS_LEFT, 110, 6, 92, 9);
    // One line without wrapping, as FittedFolder assumes, and with '&' shown as it is, since it
    // can occur in a folder's name.
    t.Item(0x82, nullptr, "", stc1, child | SS_LEFTNOWORDWRAP | SS_NOPREFIX, 110, 18, 92, 9);
    t.Item(0x83, nullptr, "", lst2, child | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_SORT | LBS_NOTIFY, 110, 32, 92, 68);
    t.Item(0x82, nullptr, "ファイルの種類(&T):", stc2, child | SS_LEFT, 6, 104, 90, 9);
    t.Item(0x85, nullptr, "", cmb1, child | WS_BORDER | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST, 6, 114, 90, 60);
    t.Item(0x82, nullptr, "ドライブ(&V):", stc4, child | SS_LEFT, 110, 104, 92, 9);
    t.Item(0x85, nullptr, "", cmb2, child | WS_BORDER | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST, 110, 114, 92, 40);
    t.Item(0x80, nullptr, "OK", IDOK, child | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 208, 6, 50, 14);
    t.Item(0x80, nullptr, "ｷｬﾝｾﾙ", IDCANCEL, child | WS_TABSTOP | BS_PUSHBUTTON, 208, 24, 50, 14);
    t.Item(0x80, nullptr, "ﾍﾙﾌﾟ(&H)", pshHelp, child | WS_TABSTOP | BS_PUSHBUTTON, 208, 46, 50, 14);
    t.Item(0x80, nullptr, "読み取り専用(&R)", chx1, child | WS_TABSTOP | BS_AUTOCHECKBOX, 208, 68, 54, 12);
    return t.bytes;
}

// Behind both GetOpenFileName and GetSaveFileName: collects the filters, finds the starting
// directory and runs the dialog. TRUE only when a file was accepted; after FALSE, lastError tells
// a cancel (0) from a failure.
BOOL RunFileDialog(OPENFILENAME* ofn, bool save)
{
    lastError = 0;
    if (!ofn) {
        lastError = CDERR_INITIALIZATION;
        return FALSE;
    }
    if (ofn->lStructSize != sizeof(OPENFILENAME)) {
        lastError = CDERR_STRUCTSIZE;
        return FALSE;
    }
    FileDialog f{ofn, save, "", {}, "*.*", RegisterWindowMessage(FILEOKSTRING)};
    // The caller's custom filter ("description\0pattern\0") comes first.
    if (ofn->lpstrCustomFilter && ofn->nMaxCustFilter) {
        const char* c = ofn->lpstrCustomFilter;
        size_t desc = strnlen(c, ofn->nMaxCustFilter);
        // Guards the step past the description: if it fills the buffer there is no pattern to
        // read. An empty pattern is no custom filter either, and nFilterIndex then counts from the
        // first pair.
        if (desc + 1 < ofn->nMaxCustFilter) {
            std::string pattern(c + desc + 1, strnlen(c + desc + 1, ofn->nMaxCustFilter - desc - 1));
            if (!pattern.empty()) {
                f.filters.emplace_back(std::string(c, desc), pattern);
                f.custom = true;
            }
        }
    }
    // The filter list: pairs of strings, ended by an empty one.
    for (const char* p = ofn->lpstrFilter; p && *p;) {
        std::string description = p;
        p += description.size() + 1;
        // A description without a pattern after it ends the list and is dropped.
        if (!*p) break;
        std::string pattern = p;
        p += pattern.size() + 1;
        f.filters.emplace_back(description, pattern);
    }
    std::string start;
    // Joined to the root, so a relative initial directory counts from "/" and not from the current
    // one.
    if (ofn->lpstrInitialDir && *ofn->lpstrInitialDir) start = Canonical(Join("/", ofn->lpstrInitialDir));
    char cwd[1024];
    // A missing or wrong initial directory is no error: the current one serves instead, and the
    // root if even that cannot be had.
    if (start.empty() || !IsDir(start)) start = _getcwd(cwd, sizeof cwd) ? cwd : "/";
    // An initial name with a directory starts there.
    if (ofn->lpstrFile && *ofn->lpstrFile) {
        std::string initial(ofn->lpstrFile, strnlen(ofn->lpstrFile, ofn->nMaxFile));
        std::string full = Join(start, initial);
        if (initial.find('/') != std::string::npos && IsDir(DirOf(full))) {
            start = Canonical(DirOf(full));
            // The caller's buffer is cut down to the bare name here, before the dialog is up, so
            // the name field shows it without the directory. This stays so if the user cancels.
            std::strncpy(ofn->lpstrFile, full.substr(full.rfind('/') + 1).c_str(), ofn->nMaxFile);
            if (ofn->nMaxFile) ofn->lpstrFile[ofn->nMaxFile - 1] = '\0';
        }
    }
    f.dir = start;
    int result;
    if (ofn->Flags & OFN_ENABLETEMPLATE) {
        if (!FindResource(ofn->hInstance, ofn->lpTemplateName, RT_DIALOG)) {
            lastError = CDERR_FINDRESFAILURE;
            return FALSE;
        }
        result = DialogBoxParam(ofn->hInstance, ofn->lpTemplateName, ofn->hwndOwner, FileDialogProc, (LPARAM)&f);
    } else {
        // The caller brought no template, so the built-in one is used; its caption and file list
        // depend on the kind of dialog.
        std::vector<BYTE> t = FileTemplate(save, !save && (ofn->Flags & OFN_ALLOWMULTISELECT));
        result = dlg::RunTemplateModal(0, t.data(), t.size(), ofn->hwndOwner, FileDialogProc, (LPARAM)&f, MSGF_DIALOGBOX);
    }
    if (result == -1) {
        lastError = CDERR_DIALOGFAILURE;
        return FALSE;
    }
    // 0 stands for a cancel as well as for a buffer that was too small; in the second case Accept
    // has set lastError.
    return result == 1;
}

}  // namespace

void SetError(DWORD code) { lastError = code; }

void SendHelp(HWND owner, HWND dialog, const void* record)
{
    // The same string gives the same message number in every program, so an owner that registers
    // it recognises the message. Registered once, then kept. Without an owner nobody is told.
    static UINT help = RegisterWindowMessage(HELPMSGSTRING);
    if (owner) SendMessage(owner, help, (WPARAM)dialog, (LPARAM)record);
}

}  // namespace plat::cdlg

BOOL GetOpenFileName(OPENFILENAME* ofn) { return plat::cdlg::RunFileDialog(ofn, false); }

BOOL GetSaveFileName(OPENFILENAME* ofn) { return plat::cdlg::RunFileDialog(ofn, true); }

// Gives the part after the last '/', '\' or ':', extension included. "C:\work\a.txt" yields
// "a.txt" and 0. A null path or one ending in a separator gives -1.
int GetFileTitle(LPCSTR path, LPSTR title, WORD size)
{
    if (!path) return -1;
    const char* name = path;
    for (const char* p = path; *p; ++p) {
        if (*p == '/' || *p == '\\' || *p == ':') name = p + 1;
    }
    size_t n = std::strlen(name);
    if (n == 0) return -1;
    // Too little room, or no buffer: the answer is the size needed with the terminator, 6 for
    // "a.txt", and nothing is written. Callers can ask with a null title first.
    if (!title || size < n + 1) return (int)(n + 1);
    std::memcpy(title, name, n + 1);
    return 0;
}

// Reading does not clear the code, so asking twice gives the same answer.
DWORD CommDlgExtendedError() { return plat::cdlg::lastError; }

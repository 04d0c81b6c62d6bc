// DlgDirList, DlgDirSelect and their combo box forms: a dialog's list of the
// files of a directory, and the choice made in it.
//
// As on the original platform, DlgDirList makes the directory of the pattern
// current and leaves only the pattern in the caller's buffer.  Directories are
// listed as "[name]" and the drive as "[-c-]"; a selected directory comes back
// as "name/" (and the drive as "c:") with the result TRUE.  The selection is
// copied into at most 128 bytes, the original's size for it, never splitting
// a double-byte character.
#include <algorithm>
#include <cstring>
#include <string>
#include <unistd.h>

#include "user/dialogctl.h"

namespace {

constexpr size_t selectionLimit = 128;

int List(HWND dialog, LPSTR pathSpec, int listId, int staticId, UINT attributes, bool combo)
{
    std::string spec = pathSpec && *pathSpec ? pathSpec : "*.*";
    for (char& c : spec) if (c == '\\') c = '/';
    if (spec.size() >= 2 && spec[1] == ':') spec = spec.substr(2);
    size_t slash = spec.rfind('/');
    std::string pattern = slash == std::string::npos ? spec : spec.substr(slash + 1);
    if (slash != std::string::npos) {
        std::string dir = slash == 0 ? "/" : spec.substr(0, slash);
        if (_chdir(dir.c_str()) != 0) return FALSE;
    }
    if (pattern.empty()) pattern = "*.*";
    if (pathSpec) std::strcpy(pathSpec, pattern.c_str());   // never longer than what the caller gave
    if (listId) {
        HWND list = GetDlgItem(dialog, listId);
        if (!list) return FALSE;
        SendMessage(list, combo ? CB_RESETCONTENT : LB_RESETCONTENT, 0, 0);
        SendMessage(list, combo ? CB_DIR : LB_DIR, attributes & ~(UINT)DDL_POSTMSGS, (LPARAM)pattern.c_str());
    }
    if (staticId) {
        char cwd[512];
        if (_getcwd(cwd, sizeof cwd)) SetDlgItemText(dialog, staticId, cwd);
    }
    return TRUE;
}

BOOL Select(HWND dialog, LPSTR buffer, int listId, bool combo)
{
    if (!buffer) return FALSE;
    buffer[0] = '\0';
    HWND list = GetDlgItem(dialog, listId);
    if (!list) return FALSE;
    LRESULT i = SendMessage(list, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
    if (i < 0) return FALSE;
    LRESULT len = SendMessage(list, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, (WPARAM)i, 0);
    if (len < 0) return FALSE;
    std::string item((size_t)len + 1, '\0');
    SendMessage(list, combo ? CB_GETLBTEXT : LB_GETTEXT, (WPARAM)i, (LPARAM)item.data());
    item.resize(std::strlen(item.c_str()));
    BOOL isDir = FALSE;
    if (item.size() >= 5 && item.compare(0, 2, "[-") == 0 && item.compare(item.size() - 2, 2, "-]") == 0) {
        item = item.substr(2, item.size() - 4) + ":";
        isDir = TRUE;
    } else if (item.size() >= 2 && item.front() == '[' && item.back() == ']') {
        item = item.substr(1, item.size() - 2) + "/";
        isDir = TRUE;
    }
    size_t n = plat::dlg::CharStart(item, std::min(item.size(), selectionLimit - 1));
    std::memcpy(buffer, item.data(), n);
    buffer[n] = '\0';
    return isDir;
}

}  // namespace

int DlgDirList(HWND dialog, LPSTR pathSpec, int listId, int staticId, UINT attributes)
{
    return List(dialog, pathSpec, listId, staticId, attributes, false);
}

BOOL DlgDirSelect(HWND dialog, LPSTR buffer, int listId) { return Select(dialog, buffer, listId, false); }

int DlgDirListComboBox(HWND dialog, LPSTR pathSpec, int comboId, int staticId, UINT attributes)
{
    return List(dialog, pathSpec, comboId, staticId, attributes, true);
}

BOOL DlgDirSelectComboBox(HWND dialog, LPSTR buffer, int comboId) { return Select(dialog, buffer, comboId, true); }

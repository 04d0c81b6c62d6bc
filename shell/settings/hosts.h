// The two settings hosts: the modeless dialogs of the common (209) and the
// format (208) settings.  Each shows a list of pages and one page at a time,
// a child dialog driven by its page procedure through four pseudo-messages.
#pragma once

#include <cstdint>

#include "shell/services.h"
#include "textstore/document.h"
#include "win.h"
#include "shell/services.h"

// Pseudo-messages to a page procedure.
inline constexpr UINT PAGE_INIT = 1524;     // record: none
inline constexpr UINT PAGE_APPLY = 1525;    // result 1 accepted, anything else refused
inline constexpr UINT PAGE_HELP = 1526;     // record: a help buffer holding a control id
inline constexpr UINT PAGE_COMMAND = 1527;  // record: a PageMessage of the WM_COMMAND
inline constexpr int IDC_APPLY_PAGE = 7502;
inline constexpr int IDD_COMMON_HOST = 209;
inline constexpr int IDD_FORMAT_HOST = 208;
inline constexpr int IDC_PAGE_LIST = 20801;
inline constexpr int IDC_FORMAT_MODE_LINE = 20802;
inline constexpr int IDC_STATUS_LINE = 500;

// The record of a window message or of PAGE_COMMAND.
struct PageMessage {
    WPARAM wParam;
    LPARAM lParam;
};
using SettingsPageFn = LRESULT (*)(HWND page, UINT message, void* record);

struct SettingsPageEntry {
    const char* Caption;  // a letter, '|', the page name
    uint16_t DialogId;
    SettingsPageFn Procedure;  // null ends a table
};

// Offered every message of the main loop first; 1 when it was consumed.
int SettingsDialogFilter(MSG* msg);
// Makes the page with that template the remembered page of its host.
void SelectCommonPage(int dialogId);
void SelectFormatPage(int dialogId);
int IsSettingsDialogOpen();
// Opens the page of that "IDD_" name; 0 when it did nothing.
int OpenSettingsPageByName(const char* name);
// The host and the page shown, 0 when none.
HWND SettingsHostWindow();
HWND SettingsPageWindow();


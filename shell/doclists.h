// Document lists: the documents being edited, the recently edited ones, and
// the file history as [LastEdit] of VJW.INI.
#pragma once

#include <cstdint>

#include "shell/services.h"
#include "textstore/document.h"

struct Profile;

inline constexpr int IDD_FILE_LIST = 203;
inline constexpr int IDD_RECENT_LIST = 204;
inline constexpr int IDD_DOCUMENT_DETAILS = 221;
enum : int {
    IDC_FILELIST_LIST = 20300,
    IDC_FILELIST_HEADING = 20301,
    IDC_FILELIST_DETAILS = 20302,
    IDC_FILELIST_OPEN = 20303,
    IDC_FILELIST_CLOSE = 20304,
    IDC_RECENT_LIST = 20400,
    IDC_RECENT_OPEN = 20401,
    IDC_RECENT_PREVIEW = 20402,
    IDC_RECENT_SORT = 20403,
    IDC_DETAILS_PATH = 22100,
    IDC_DETAILS_TEXT = 22101,
};

// The check box "ソート(&S)" of the recent list; not saved.
extern uint16_t HistorySortByName;

// [LastEdit] of VJW.INI: the file history read at start and written at exit.
void LoadFileHistory(Profile* profile);
void SaveFileHistory(Profile* profile);
// The order of the recent list sorted by name: empty paths last, then by
// the name from the last '/', then by the whole path.
int CompareHistoryNames(const char* a, const char* b);

// The history of the user's outline strings: ten strings of at most 63
// bytes in one 700-byte block, most recent first, kept in [SEARCH] as
// ListUser1..ListUser10 (each written with a trailing ',', so that an empty
// string survives the file); and dialog 265, which asks for the strings.
#include "search/lists/listset.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "search/lists/outline.h"
#include "search/lists/outline.rh"
#include "shell/services.h"
#include "textstore/dialogrun.h"
#include "textstore/errorlog.h"
#include "textstore/profile.h"
#include "textstore/scratch.h"
#include "textstore/settings.h"
#include "textstore/winutil.h"

// Holds the recent outline strings in memory between loading and saving the profile, and runs the
// dialog in which one is picked or typed. Loading fills fixed slots of one block, OK in the dialog
// puts the new string at the front of the list, and saving writes the list in its current order.
// The chosen string itself goes to CommonSettings.ListUserString, where the outline code reads it.
[[maybe_unused]] static const char Version[] = "@(#)listset.cpp version=2";

inline constexpr int HISTORY_COUNT = 10;
inline constexpr int HISTORY_STRING = 70;
inline constexpr int HISTORY_TEXT = 63;

// Null means not loaded. Freeing clears this pointer but not those in History, which point into
// the block, so Block must be tested before History is used.
static char* Block = nullptr;
static char* History[HISTORY_COUNT];

char* const* ListUserHistory() { return Block ? History : nullptr; }

int LoadListSettings(Profile* profile)
{
    // Lets the settings be loaded again without leaking the earlier block.
    FreeListSettings();
    Block = static_cast<char*>(std::calloc(1, HISTORY_COUNT * HISTORY_STRING));
    if (!Block) {
        LOG_ERROR0();
        return 0;
    }
    for (int i = 0; i < HISTORY_COUNT; i++) {
        History[i] = Block + i * HISTORY_STRING;
        char key[16];
        std::snprintf(key, sizeof key, "ListUser%u", unsigned(i + 1));
        ProfileGetString(profile, "SEARCH", key, History[i], HISTORY_TEXT + 1);
        size_t n = std::strlen(History[i]);
        // Removes one comma, the one added on saving: "a," is stored as "a,," and comes back as
        // "a,". A value without a trailing comma is kept as it is, and the test of n keeps an
        // empty value from indexing before the slot.
        if (n && History[i][n - 1] == ',') History[i][n - 1] = 0;
    }
    return 1;
}

void SaveListSettings(Profile* profile)
{
    if (!Block) return;
    for (int i = 0; i < HISTORY_COUNT; i++) {
        // A full slot holds 69 characters; with the comma and the NUL that makes 71 bytes of the
        // 72.
        char key[16], value[HISTORY_STRING + 2];
        std::snprintf(key, sizeof key, "ListUser%u", unsigned(i + 1));
        std::snprintf(value, sizeof value, "%s,", History[i]);
        ProfileSetString(profile, "SEARCH", key, value);
    }
}

void FreeListSettings()
{
    std::free(Block);
    Block = nullptr;
    FreeResidentLineTable();
}

static BOOL CALLBACK ListUserInputDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    HWND combo = GetDlgItem(dialog, IDC_LIST_USER_COMBO);
    switch (message) {
    case WM_INITDIALOG: {
        SetProductCaption(dialog);
        SendMessage(combo, CB_SETEXTENDEDUI, TRUE, 0);
        SendMessage(combo, CB_LIMITTEXT, HISTORY_TEXT, 0);
        if (Block) {
            ComboAddStrings(combo, History, HISTORY_COUNT);
            // Selects the most recent string, so that OK pressed at once uses it again.
            SendMessage(combo, CB_SETCURSEL, 0, 0);
        }
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            char text[HISTORY_TEXT + 1] = "";
            GetWindowText(combo, text, sizeof text);
            std::snprintf(CommonSettings.ListUserString, sizeof CommonSettings.ListUserString, "%s", text);
            // Without a history block the string still takes effect through CommonSettings; it is
            // just not remembered.
            if (Block) StringListPushFront(History, HISTORY_COUNT, text, 1);
            LastDialogCloseId = IDOK;
            EndDialog(dialog, 1);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            LastDialogCloseId = IDCANCEL;
            EndDialog(dialog, 2);
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

int AskListUserString() { return RunDialog(ListUserInputDlgProc, IDD_LIST_USER_INPUT, FrameWindow); }

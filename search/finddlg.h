// The find dialog, incremental search and the search commands; the parts
// of the dialog that the replace dialog shares.
#pragma once

#include <cstdint>

#include "search/searchset.h"
#include "textstore/document.h"
#include "win.h"

enum : int {
    IDD_FIND = 205,
    IDC_FIND_TEXT = 20500,
    IDC_FIND_CASE = 20501,
    IDC_FIND_WORD = 20502,
    IDC_FIND_UP = 20503,
    IDC_FIND_STOP_MARK = 20504,
    IDC_FIND_SAME1 = 20505,
    IDC_FIND_RESTORE = 20511,
    IDC_FIND_INCREMENTAL = 20512,
    IDC_FIND_AIMAI = 20513,
    IDC_FIND_GRAB = 20530,
};

// One check box bound to an option; a table ends with a 0 id.
struct OptionCheckBox {
    uint16_t Id;
    int16_t* Option;
};

void CheckBoxesFromOptions(HWND dialog, const OptionCheckBox* table);
void OptionsFromCheckBoxes(HWND dialog, const OptionCheckBox* table);
// The history in a combo box; with an initial text the first entry is
// selected and a non-empty initial text shown instead.
void FillFindCombo(HWND dialog, int id, char* const* history, int count, const char* initial);
void EnableFindControls(HWND dialog);
// Appends the character at the grab position of the cursor's line, in
// pattern form, to the control's text; -1 starts at the cursor.
void GrabFromText(HWND dialog, int id, int16_t* position);
void IncrementalSearchBegin();
void IncrementalSearchStep(const char* text);
BOOL FindDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The options the restore check box keeps until a find or replace dialog
// opens again: the find dialog puts back five, the replace dialog seven.
void SaveOptionsForRestore(int withReplaceOptions);
void RestoreSavedOptions(int withReplaceOptions);

// The selection of a one-line character selection in pattern form as the
// next dialog's initial text; 0 when there is none or it is too long.
int InitialTextFromSelection(Document* doc);

// The text of a key-macro argument with blanks and commas written as \x20
// and \x2C, so that the recorded line splits where it was joined.
void EscapeForKeyMacro(char* out, int size, const char* text);
inline constexpr int KEY_MACRO_LINE_SIZE = 600;
// "SearchString B,C,-,pattern": direction, Case, Word and the pattern.
void FormatSearchKeyMacroLine(char* line, int size, int up, const char* pattern);
// The fields of a recorded line after the command's name, split at commas,
// blanks and tabs; how many there were.
int SplitKeyMacroLine(const char* line, char fields[][FIND_STRING_SIZE * 4], int count);
// Puts back the blanks, commas and tabs that a recorded argument escaped.
void UnescapeKeyMacroArgument(char* text);

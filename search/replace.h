// Replace: the replace dialog, the confirmation, replace-all in steps
// driven by the dialog's idle message, and multi-pair runs.
#pragma once

#include <cstdint>

#include "textstore/document.h"
#include "search/services.h"
#include "win.h"

enum : int {
    IDD_REPLACE = 207,
    IDC_REPLACE_TEXT = 20705,
    IDC_REPLACE_GO_BACK = 20706,
    IDC_REPLACE_FROM_TOP = 20710,
    IDD_REPLACE_CONFIRM = 211,
    IDC_CONFIRM_NEXT = 21100,
    IDC_CONFIRM_ALL = 21101,
    IDC_CONFIRM_REPLACE = 21102,
    IDC_CONFIRM_COUNT = 21103,
    IDC_CONFIRM_WHAT = 21104,
    IDD_REPLACE_PROGRESS = 212,
    IDC_PROGRESS_COUNT = 21200,
    IDC_PROGRESS_FAST = 21201,
};

inline constexpr int REPLACEMENT_SIZE = 65;

// 1 while the replace confirmation waits for the user; written by the
// replace commands.
extern int16_t ConfirmDialogOpen;
// Replacements of the current run (@ReplaceCount).
extern int32_t ReplaceCount;
// The confirmation presses "全置換(&A)" by itself.
extern int16_t ReplaceAllAtOnce;

// The first search, the confirmation and replace-all, with the last find
// string and the last replacement string.
void RunReplace(Document* doc);
// Repeats the last replacement (the repeat command after a replacement).
void RepeatLastReplacement(Document* doc);
// Whether the last run ended before its end because a replacement could
// not be made (the user was told why): what was replaced stays.
bool ReplaceRunStopped();
// The count of the last run as the status message, pending or shown at
// once: "N 個置換しました", or that the run stopped after N.
void ReportReplaceCount(bool now);
// 0 added; 1 refused.  Both null: every pair is removed (1).
int16_t AddMultiReplacePair(const char* find, const char* replacement);
// Mode 1 replaces all without asking, 2 only searches, others confirm; 1
// when the document cannot be edited or the run stopped before its end.
// The set is empty afterwards.
int16_t RunMultiReplace(int16_t mode);

BOOL ReplaceDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL ReplaceConfirmProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL ReplaceProgressProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// One step of replace-all: 1 more to do, 0 finished.
int16_t ReplaceAllStep(HWND dialog, int16_t* markStop);

// "ReplaceString C,-,find" 0x01 "replacement", the arguments written as the
// replay reads them back.
void FormatReplaceKeyMacroLine(char* line, int size, const char* find, const char* replacement);

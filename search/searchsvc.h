// Search services: the options for macros, searching and replacing with
// given strings, the tool-bar search box and the memo commands.
#pragma once

#include <cstdint>

#include "textstore/document.h"
#include "win.h"

// An operation on the active document window's document: makes it current
// (null when there is none) and, at the end, brings the window up to date.
Document* BeginSearchOperation();
void EndSearchOperation();

// Option access: with set non-zero the option becomes the value; the
// option's value.
int16_t FindOptionSame1(int16_t set, int16_t value);
int16_t FindOptionAimai(int16_t set, int16_t value);
int16_t FindOptionWord(int16_t set, int16_t value);
int16_t FindOptionCase(int16_t set, int16_t value);
int16_t FindOptionFromTop(int16_t set, int16_t value);
int16_t FindOptionGoBack(int16_t set, int16_t value);
int16_t FindOptionStopMark(int16_t set, int16_t value);
int16_t FindOptionIncremental(int16_t set, int16_t value);

int16_t SearchStringForMacro(const char* text, int16_t down);
// 1 when the document cannot be edited or the run stopped before its end
// (a replacement could not be made), else 0.
int16_t ReplaceStringForMacro(const char* find, const char* replacement, int16_t mode);
void AddFindHistory(const char* text);

int16_t SearchToolBarText(const char* text, int16_t down);
void FillFindHistoryCombo(HWND combo);
// Reloads the find history into the tool bar's search box, if there is one.
void RefreshToolBarSearchCombo();

// Mode 0 down, 1 up, 2 delete.
void SearchMemo(Document* doc, int mode);

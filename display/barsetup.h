// The tool-bar settings dialog (dialog 226) and the writer of the
// [ToolBar] sections of the key-definition file.
#pragma once

#include "display/bardefs.h"
#include "win.h"

// The dialog's list: copies of every definition with a row marker (ids
// -16 for [ToolBar] .. -13 for [ToolBar4]) before each row's first one,
// ended by an entry whose Id is 0.  Exists while ToolBarSet runs.
inline constexpr int TOOLBAR_WORK_SIZE = 1000;
extern ToolBarDefItem* ToolBarWorkList;
bool IsRowMarker(int id);
int BuildToolBarWorkList();
// Makes the list the live definitions and the tool bar anew; an empty row
// ends the rows.
void ApplyToolBarWorkList();

// Edits one entry in the button dialog; 1 when it changed.  With a list,
// the list is refilled or repainted.
int EditToolBarDefItem(HWND dialog, HWND list, ToolBarDefItem* entry);

// One definition line (CR LF included) into out: its length, 0 for a
// definition that is not written (neither label nor icon), -1 when it does
// not fit.
int FormatToolBarLine(char* out, int size, const ToolBarDefItem& d);
// Rewrites the [ToolBar] .. [ToolBar4] sections of the key file from defs
// and the row starts, keeping every other line: 1 written; 0 and nothing
// written when there is no key file, it cannot be read, the result would
// pass what the reader opens, or the write fails.
int WriteToolBarDefinitionsFrom(const ToolBarDefItem* defs, const int16_t* rowStarts);
int WriteToolBarDefinitions();

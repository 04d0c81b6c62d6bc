// Open commands: the command handlers.
#pragma once

#include "textstore/document.h"
#include "win.h"

void FileEditKeyFile(Document* doc);
void FileNew(Document* doc);
void FileOpen(Document* doc);
void FileOpen2(Document* doc);
void FileOpenVJ(Document* doc);
void FileOpenCommon(Document* doc);

// The system's file dialog of a kind (0 Open, 1 Save As, 2 append, 3 append
// the selection, 4 Save As without memos); directory: in the initial
// directory, out the chosen path (PATH_SIZE bytes).  1 chosen, 100 chosen
// read-only, 0 cancelled; both codes are set to 0.
int CommonFileDialog(HWND owner, char* directory, const char* file, int kind, int* code1, int* code2);
// A DOS error's text (0: the last error) as the pending status message,
// with a beep.
void ShowDosErrorStatus(unsigned error);

// Replays a recorded "FileOpen ..." line of a key macro.
void ReplayFileOpen(Document* doc, const char* line);

// Key list and function list: every binding (dialog 225, VJWKEY.TXT) and
// every command with its keys and places (dialog 260, VJWFUNC.TXT).
#pragma once

#include "textstore/document.h"

void ListEdit(Document* doc);
void ListKey(Document* doc);
// Runs ListEdit with the command of that English name (exact case) chosen.
void ShowFunctionListFor(const char* name);
// Writes lines, each with CR LF, to path (created or emptied); lines past
// 63,487 bytes are left out after the first that passes that size.  0 when
// the file cannot be created.
int WriteListFile(const char* path, const char* const* lines, int count);
